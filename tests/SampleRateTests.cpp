/*
 * Checks how the processor copes with the rate it is prepared at. A hash of every output bit
 * across all presets pins the common rates to recorded values. A snapshot of everything processing
 * could move shows that unusable or missing preparations hand audio back untouched and leave the
 * engine's state where it was. A sweep of odd rates checks that every preset stays finite and
 * bounded. Per-band cases check that a tone band whose corner reaches half the rate leaves the
 * signal unchanged.
 */
#include "EngineTestHelpers.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

using namespace engine_test;

namespace
{
// FNV-1a over the bits of every output sample and meter level.
struct Fingerprint
{
    // The 64-bit FNV-1a offset basis; each add folds the four bytes of one float into this running
    // value.
    std::uint64_t value = 14695981039346656037ull;

    void add (float sample)
    {
        std::uint32_t bits;
        // memcpy reads the float's bit pattern without type punning, so NaNs and signed zeros hash
        // by their exact bits rather than by value.
        std::memcpy (&bits, &sample, sizeof bits);

        // Bytes go in lowest first, each XORed in and then multiplied by the FNV prime; swapping
        // those two steps would give a different hash and break every recorded value.
        for (int byte = 0; byte < 4; ++byte)
        {
            value ^= (bits >> (8 * byte)) & 0xffu;
            value *= 1099511628211ull;
        }
    }
};

// Every preset in turn on one processor, so that glides, tone rebuilds, crush, noise and wobble all run,
// in blocks of uneven sizes and one mono block.
std::uint64_t fingerprintAllPresets (double sampleRate)
{
    SkorvelVSTAudioProcessor processor;
    // Fixed seeds for the noise generator and the input make the hash repeat from run to run; any
    // other seed changes every expected value.
    processor.noiseRandom.setSeed (7);
    processor.prepareToPlay (sampleRate, 512);

    juce::Random input (99);
    Fingerprint fingerprint;

    // Presets run back to back on one processor, so each starts from the smoother, filter, delay
    // and LFO state the previous one left; changing the order changes the hash.
    for (int index = 0; index < processor.getNumPresets(); ++index)
    {
        processor.applyPreset (index);

        // 173 is an odd size, 512 matches the prepared block size, the 64-sample block takes the
        // one-channel path, and 1000 is larger than the 512 passed to prepareToPlay.
        for (const auto& [channels, samples] : { std::pair { 2, 173 }, std::pair { 2, 512 }, std::pair { 1, 64 },
                                                std::pair { 2, 1000 } })
        {
            juce::AudioBuffer<float> buffer (channels, samples);
            fillNoise (buffer, input, 0.9f);
            process (processor, buffer);

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < samples; ++i)
                    fingerprint.add (buffer.getSample (ch, i));

            // The meter levels join the hash after each block, so a change in metering alone is
            // caught even when the audio bits match.
            fingerprint.add (processor.outputPeak.load());
            fingerprint.add (processor.trashPeak.load());
        }
    }

    return fingerprint.value;
}
} // namespace

TEST (SampleRates, CommonRatesGiveTheSameBitsAsBefore)
{
    // Taken from the chain before the guards for unusable rates went in: at the rates hosts really use,
    // those guards must change nothing.
    const std::pair<double, std::uint64_t> expected[] {
        { 44100.0, 5262638938485402812ull },
        { 48000.0, 9161247453682905046ull },
        { 96000.0, 6072673297798161611ull },
    };

    // Each rate builds its own processor, so the three hashes do not depend on the order they are
    // checked in.
    for (const auto& [rate, bits] : expected)
        EXPECT_EQ (fingerprintAllPresets (rate), bits) << rate << " Hz";
}

namespace
{
// Everything a processed block would move, read without moving it.
struct EngineSnapshot
{
    // Current values of all eight smoothers; a block that ticked any one of them would show here.
    std::array<float, 8> smoothers;
    double lfoPhase;
    // Any noise draw advances the seed, so an equal seed shows no noise sample was made.
    juce::int64 noiseSeed;
    float outputPeak, trashPeak, lastBass, lastMid, lastTreble;
    double lastSampleRate;

    explicit EngineSnapshot (const SkorvelVSTAudioProcessor& p)
        : smoothers { p.smoothedDrive.getCurrentValue(),  p.smoothedBoost.getCurrentValue(),
                      p.smoothedSaturation.getCurrentValue(), p.smoothedOutput.getCurrentValue(),
                      p.smoothedCrush.getCurrentValue(), p.smoothedNoise.getCurrentValue(),
                      p.smoothedWobble.getCurrentValue(), p.smoothedMix.getCurrentValue() },
          lfoPhase (p.lfoPhase),
          noiseSeed (p.noiseRandom.getSeed()),
          outputPeak (p.outputPeak.load()),
          trashPeak (p.trashPeak.load()),
          lastBass (p.lastBass),
          lastMid (p.lastMid),
          lastTreble (p.lastTreble),
          lastSampleRate (p.lastSampleRate)
    {
    }

    // std::tie builds a tuple of references, so == compares the members in order with their own
    // ==; floats compare exactly, and a NaN member would make two snapshots unequal.
    auto tied() const
    {
        return std::tie (smoothers, lfoPhase, noiseSeed, outputPeak, trashPeak, lastBass, lastMid, lastTreble,
                         lastSampleRate);
    }

    bool operator== (const EngineSnapshot& other) const { return tied() == other.tied(); }
};

constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<double>::infinity();
} // namespace

TEST (SampleRates, UnpreparedProcessorHandsAudioBackAndMovesNothing)
{
    // A host may process before activating, or activate with a rate it never set; the preset with noise
    // and wobble would show any stage that ran.
    const struct
    {
        const char* what;
        // Rates passed to prepareToPlay in turn; an empty list means the processor is never
        // prepared.
        std::vector<double> preparations;
    } cases[] {
        { "never prepared", {} },
        { "zero", { 0.0 } },
        { "negative", { -44100.0 } },
        { "not a number", { notANumber } },
        { "infinite", { infinity, -infinity } },
        { "beyond any interface", { 1.0e12 } },
        { "prepared, then zero", { 48000.0, 0.0 } },
        { "prepared, then not a number", { 48000.0, notANumber } },
    };

    for (const auto& c : cases)
    {
        SkorvelVSTAudioProcessor processor;
        processor.applyPreset (1);
        // The meters start above zero so that a release step, which scales them down even when
        // nothing else runs, would show in the snapshot.
        processor.outputPeak = 0.5f;
        processor.trashPeak = 0.25f;

        for (const auto rate : c.preparations)
            processor.prepareToPlay (rate, 512);

        // Taken after the bad preparations, so only what processing itself moves is compared.
        const EngineSnapshot before (processor);
        juce::Random random (3);

        // A stereo block and then a mono block, so both layouts must pass audio through untouched.
        for (const auto channels : { 2, 1 })
        {
            juce::AudioBuffer<float> buffer (channels, 300);
            fillNoise (buffer, random, 0.9f);
            // process works in place, so the untouched input is copied first for the comparison.
            const auto input = buffer;
            process (processor, buffer);

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i)) << c.what;
        }

        EXPECT_TRUE (EngineSnapshot (processor) == before) << c.what;

        // A usable preparation afterwards brings the whole chain back.
        processor.prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> buffer (2, 64);
        fillNoise (buffer, random, 0.9f);
        const auto input = buffer;
        process (processor, buffer);
        // Only the last sample of channel 0 is compared; with the chain running again it must
        // differ from the input.
        EXPECT_NE (buffer.getSample (0, 63), input.getSample (0, 63)) << c.what;
    }
}

TEST (SampleRates, EveryPresetStaysFiniteAndBoundedAtUnusualRates)
{
    // Around the rates where a band's corner meets half the rate (240, 1700 and 8400 Hz), the telephone
    // and speech rates, and the highest rates interfaces offer.
    const double rates[] { 1.0,    100.0,   239.0,   240.0,    241.0,    1000.0,   1699.0,   1700.0,
                           1701.0, 8000.0,  8300.0,  8399.99,  8400.0,   8400.001, 8401.0,   8450.0,
                           11025.0, 22050.0, 176400.0, 192000.0, 352800.0, 384000.0, 705600.0, 768000.0 };

    for (const auto rate : rates)
    {
        // The preset count is written out as 23 here rather than taken from getNumPresets.
        for (int index = 0; index < 23; ++index)
        {
            SkorvelVSTAudioProcessor processor;
            processor.applyPreset (index);
            processor.prepareToPlay (rate, 512);

            // A tenth of a second of full-scale noise, then as much silence; never fewer than 16384 samples.
            const auto samples = std::max (16384, (int) (rate * 0.1));
            juce::Random random (5);
            auto allFinite = true;
            auto worst = 0.0f;

            // Blocks of 512 cover twice the noise length, so ringing and delay tails after the
            // input stops are checked too; at 1 Hz, 16384 samples of noise and 16384 of silence
            // make 64 blocks.
            for (int start = 0; start < 2 * samples; start += 512)
            {
                juce::AudioBuffer<float> buffer (2, 512);
                // start moves in steps of 512, so the switch to silence happens at the first block
                // that starts at or beyond samples.
                fillNoise (buffer, random, start < samples ? 1.0f : 0.0f);
                process (processor, buffer);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                    {
                        const auto out = buffer.getSample (ch, i);
                        // Once any sample is not finite, allFinite stays false for the rest of the
                        // run.
                        allFinite = allFinite && std::isfinite (out);
                        worst = std::max (worst, std::abs (out));
                    }
            }

            // index + 1 names presets counting from one.
            EXPECT_TRUE (allFinite) << rate << " Hz, preset " << index + 1;
            EXPECT_LT (worst, 4.0f) << rate << " Hz, preset " << index + 1;
        }
    }
}

TEST (SampleRates, BandWithItsCornerAtOrAboveHalfTheRatePassesTheSignalUnchanged)
{
    // The edges follow from the corners: treble's 4200 Hz is half of 8400, so 8400 passes and 8500
    // does not; the mid's 850 Hz is half of 1700, and the bass's 120 Hz is half of 240.
    const struct
    {
        double rate;
        const char* band;
        double cornerHz;
        bool passes;
    } cases[] {
        { 8000.0, "treble", 4200.0, true }, { 8400.0, "treble", 4200.0, true }, { 8500.0, "treble", 4200.0, false },
        { 8000.0, "mid", 850.0, false },    { 1700.0, "mid", 850.0, true },     { 1000.0, "mid", 850.0, true },
        { 8000.0, "bass", 120.0, false },   { 1000.0, "bass", 120.0, false },   { 240.0, "bass", 120.0, true },
        { 100.0, "bass", 120.0, true },
    };

    for (const auto& c : cases)
    {
        SkorvelVSTAudioProcessor processor;
        // Every other stage is neutral, so the boosted band is the only thing that could change
        // the signal.
        setNeutral (processor);
        setParameter (processor, c.band, 12.0f);
        processor.prepareToPlay (c.rate, 512);

        juce::AudioBuffer<float> buffer (2, 512);
        // The test tone sits at the corner, capped at 0.4 of the rate so it stays below half the
        // rate: bass at 240 Hz uses 120 Hz, and at 100 Hz min(120, 40) gives 40 Hz.
        fillSine (buffer, c.rate, std::min (c.cornerHz, c.rate * 0.4), 0.5f);
        const auto input = buffer;
        process (processor, buffer);

        auto difference = 0.0f;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            difference = std::max (difference, std::abs (buffer.getSample (0, i) - input.getSample (0, i)));

        // Only channel 0 is measured; a band that drops out must stay within 1e-5, and an active
        // band must move some sample by more than 0.05.
        if (c.passes)
            EXPECT_LT (difference, 1.0e-5f) << c.band << " at " << c.rate << " Hz";
        else
            EXPECT_GT (difference, 0.05f) << c.band << " at " << c.rate << " Hz";
    }
}
