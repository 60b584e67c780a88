#include "EngineTestHelpers.h"

#include <cstdint>
#include <cstring>
#include <limits>

using namespace engine_test;

namespace
{
// FNV-1a over the bits of every output sample and meter level.
struct Fingerprint
{
    std::uint64_t value = 14695981039346656037ull;

    void add (float sample)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &sample, sizeof bits);

        for (int byte = 0; byte < 4; ++byte)
        {
            value ^= (bits >> (8 * byte)) & 0xffu;
            value *= 1099511628211ull;
        }
    }
};

void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float amplitude)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * amplitude);
}

// Every preset in turn on one processor, so that glides, tone rebuilds, crush, noise and wobble all run,
// in blocks of uneven sizes and one mono block.
std::uint64_t fingerprintAllPresets (double sampleRate)
{
    SkorvelVSTAudioProcessor processor;
    processor.noiseRandom.setSeed (7);
    processor.prepareToPlay (sampleRate, 512);

    juce::Random input (99);
    Fingerprint fingerprint;

    for (int index = 0; index < processor.getNumPresets(); ++index)
    {
        processor.applyPreset (index);

        for (const auto& [channels, samples] : { std::pair { 2, 173 }, std::pair { 2, 512 }, std::pair { 1, 64 },
                                                std::pair { 2, 1000 } })
        {
            juce::AudioBuffer<float> buffer (channels, samples);
            fillNoise (buffer, input, 0.9f);
            process (processor, buffer);

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < samples; ++i)
                    fingerprint.add (buffer.getSample (ch, i));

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

    for (const auto& [rate, bits] : expected)
        EXPECT_EQ (fingerprintAllPresets (rate), bits) << rate << " Hz";
}
