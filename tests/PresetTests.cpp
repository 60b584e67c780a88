/*
 * Checks the factory presets against a hand-written table of 23 rows: each preset's name, the
 * eleven plain values it stores, the change notifications the host receives, how out-of-range
 * indices are handled, and whether audio stays sane through every preset. A HostRecorder is
 * attached with addListener just before applyPreset and removed right after, so it only captures
 * the traffic from that one call. The stress test builds a fresh processor for every preset, rate
 * and block size, so no state carries over between configurations.
 */
#include "EngineTestHelpers.h"

#include <algorithm>
#include <limits>
#include <vector>

using namespace engine_test;

namespace
{
// One row per preset; the row's position is the index passed to applyPreset and getPresetName.
struct ExpectedPreset
{
    const char* name;
    // Compared position by position against rawValues, so the order must match that sequence
    // exactly.
    std::array<float, 11> values; // drive .. mix in parameter order, highGain as 0 or 1
};

// The factory table as the product defines it.
const ExpectedPreset expectedPresets[] {
    { "01 - Default", { 8, 65, 4, 1.5f, -4, 0, 0, 0, 0, 0, 100 } },
    { "02 - Gare du Midi", { 32, 96, 5, -3, 7, -6, 1, 55, 30, 35, 100 } },
    { "03 - Gare du Nord", { 25, 78, 3.5f, 2, 4, -4, 1, 40, 20, 25, 100 } },
    { "04 - Saint-Gilles", { 14, 65, 3, 2.5f, -4, -1, 0, 15, 12, 65, 90 } },
    { "05 - Ixelles", { 16, 70, -1, 4, 3.5f, -2, 0, 0, 5, 8, 100 } },
    { "06 - Molenbeek", { 28, 90, 6, 3, 2, -5, 1, 35, 15, 0, 100 } },
    { "07 - Schaerbeek", { 18, 75, -6, 6.5f, -3, 0, 0, 25, 22, 45, 95 } },
    { "08 - Marolles", { 15, 68, -8, 5, -5, 0, 0, 60, 35, 75, 85 } },
    { "09 - Anderlecht", { 22, 85, 7, -2, 1, -4, 0, 10, 18, 20, 100 } },
    { "10 - Uccle", { 6, 30, 1, 0, 1, 1, 0, 0, 0, 5, 50 } },
    { "11 - City of Brussels", { 20, 80, 3, 1, -2, -3, 1, 20, 15, 10, 100 } },
    { "12 - Auderghem", { 8, 40, 2, -1, 2, 0, 0, 0, 3, 5, 85 } },
    { "13 - Berchem-Sainte-Agathe", { 10, 45, 1, 0, 1, 0, 0, 2, 4, 6, 90 } },
    { "14 - Etterbeek", { 14, 60, 0, 3, -2, -2, 0, 5, 10, 4, 95 } },
    { "15 - Evere", { 26, 85, 4, -2, 3, -4, 1, 30, 25, 15, 100 } },
    { "16 - Forest", { 18, 70, 5, 1, -3, -3, 1, 18, 14, 20, 95 } },
    { "17 - Ganshoren", { 6, 35, 1, 0, 0, 0, 0, 0, 2, 3, 80 } },
    { "18 - Jette", { 12, 55, 2, 2, 1, -1, 0, 8, 8, 10, 90 } },
    { "19 - Koekelberg", { 9, 42, 3, -1, 2, -1, 0, 3, 5, 8, 88 } },
    { "20 - Saint-Josse-ten-Noode", { 30, 90, 6, 3, -5, -6, 1, 50, 35, 25, 100 } },
    { "21 - Watermael-Boitsfort", { 5, 30, 2, 0, 3, 1, 0, 0, 1, 2, 75 } },
    { "22 - Woluwe-Saint-Lambert", { 7, 38, -1, 1, 4, 1, 0, 0, 2, 3, 80 } },
    { "23 - Woluwe-Saint-Pierre", { 6, 36, -2, 1, 5, 2, 0, 0, 1, 2, 78 } },
};

// Records every value change announced to the host, and any gesture.
struct HostRecorder : juce::AudioProcessorListener
{
    // Keeps duplicates and order, so a parameter announced twice, or out of order, fails the
    // exact-sequence comparison below.
    std::vector<int> changedIndices;
    // Begin and end both add one, so a single gesture would count as two; the test only needs
    // zero.
    int gestures = 0;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changedIndices.push_back (index); }
    // Whole-processor changes are ignored; only per-parameter announcements matter here.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }
};
} // namespace

// Walks from index 22 down to 0, so the loop finishes on the default preset that the final check
// relies on.
TEST (Presets, ApplyingEachPresetStoresExactlyItsTableValues)
{
    SkorvelVSTAudioProcessor processor;
    // Both the instance count and the static table must match the 23 expected rows before they are
    // indexed.
    ASSERT_EQ (processor.getNumPresets(), 23);
    ASSERT_EQ (SkorvelVSTAudioProcessor::getPresets().size(), std::size (expectedPresets));

    // Backwards, so that every preset changes something from the one before.
    for (int index = 22; index >= 0; --index)
    {
        const auto& expected = expectedPresets[index];
        EXPECT_EQ (processor.getPresetName (index), expected.name);
        EXPECT_STREQ (SkorvelVSTAudioProcessor::getPresets()[(size_t) index].name, expected.name);

        processor.applyPreset (index);
        const auto stored = rawValues (processor);

        // The 1e-4 tolerance absorbs rounding from the plain-to-normalised conversion, such as 1.5
        // on the -12..12 range.
        for (size_t i = 0; i < stored.size(); ++i)
            EXPECT_NEAR (stored[i], expected.values[i], 1.0e-4f) << expected.name << " " << parameterIds[i];
    }

    // Preset 1 is the defaults: the normalised values are the defaults the host was given.
    for (auto* parameter : processor.getParameters())
        EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1.0e-6f) << parameter->getName (20);
}

// Index 7 is "08 - Marolles". Compared with the defaults it leaves output at 0 and highGain at 0,
// yet indices 5 and 6 must still appear. Each parameter is therefore announced once, in order,
// even when its value does not change, and no gesture is wrapped around the change.
TEST (Presets, HostHearsElevenPlainChangesInParameterOrder)
{
    SkorvelVSTAudioProcessor processor;
    HostRecorder host;
    processor.addListener (&host);
    processor.applyPreset (7);
    processor.removeListener (&host);

    EXPECT_EQ (host.changedIndices, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));
    EXPECT_EQ (host.gestures, 0);
}

TEST (Presets, IndicesOutsideTheTableChangeNothingAndNotifyNobody)
{
    SkorvelVSTAudioProcessor processor;
    // Moving drive away from its default means that a silent reset to preset 1 would also be
    // caught.
    setParameter (processor, "drive", 21.0f);
    const auto before = rawValues (processor);

    // -1 and 23 sit just outside the table; 1000 and the int minimum cover far-off values on both
    // sides.
    for (const auto index : { -1, 23, 1000, std::numeric_limits<int>::min() })
    {
        HostRecorder host;
        processor.addListener (&host);
        processor.applyPreset (index);
        processor.removeListener (&host);

        EXPECT_TRUE (host.changedIndices.empty()) << index;
        EXPECT_EQ (rawValues (processor), before) << index;
        // An unknown index yields an empty name rather than a name from some other row.
        EXPECT_EQ (processor.getPresetName (index), juce::String()) << index;
    }
}

// Runs 23 × 3 × 4 = 276 configurations, each with its own processor and therefore its own state.
TEST (Presets, EveryPresetStaysFiniteAndBoundedAtEveryRateAndBlockSize)
{
    // Noise at full scale, then silence, through every preset; a block larger than prepared included.
    juce::Random random (1234);

    for (int index = 0; index < 23; ++index)
    {
        for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        {
            for (const auto blockSize : { 1, 17, 512, 2048 })
            {
                SkorvelVSTAudioProcessor processor;
                processor.applyPreset (index);
                // Prepared for 512 samples, although the 2048-sample case then sends larger
                // blocks.
                processor.prepareToPlay (rate, 512);

                // At 48 kHz this is 4800 noise samples followed by 4800 silent ones. Blocks step
                // by blockSize, so at 44.1 kHz with 2048-sample blocks the loop starts blocks at
                // 0, 2048, …, 8192 and runs past the 8820-sample end.
                const auto samples = (int) (rate * 0.1);
                auto worst = 0.0f;

                for (int start = 0; start < 2 * samples; start += blockSize)
                {
                    juce::AudioBuffer<float> buffer (2, blockSize);

                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < blockSize; ++i)
                            buffer.setSample (ch, i, start < samples ? random.nextFloat() * 2.0f - 1.0f : 0.0f);

                    process (processor, buffer);

                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < blockSize; ++i)
                        {
                            const auto out = buffer.getSample (ch, i);
                            // ASSERT stops at the first non-finite sample instead of flooding the
                            // log.
                            ASSERT_TRUE (std::isfinite (out)) << expectedPresets[index].name << " " << rate << " " << blockSize;
                            worst = std::max (worst, std::abs (out));
                        }
                }

                // The saturator is normalised and the trim stays at or below +2 dB: nothing can swell far.
                EXPECT_LT (worst, 4.0f) << expectedPresets[index].name << " " << rate << " " << blockSize;
                // The lower bound shows each preset passes signal, including "10 - Uccle" with mix
                // at 50.
                EXPECT_GT (worst, 0.05f) << expectedPresets[index].name << " " << rate << " " << blockSize;
                // Read once per configuration, after the final block, which is silent.
                EXPECT_LE (processor.outputPeak.load(), 1.2f);
            }
        }
    }
}
