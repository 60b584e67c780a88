#include <benchmark/benchmark.h>

#include "engine/SkorvelVSTAudioProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

// Cost of the signal chain in nanoseconds per stereo frame at 48 kHz, next to a floor kernel: the
// one tanh and three biquad steps per channel sample that the chain cannot avoid.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int warmUpBlocks = 20; // longer than every glide, so "settled" really is settled

juce::AudioBuffer<float> makeNoise()
{
    juce::AudioBuffer<float> noise (2, blockSize);
    juce::Random random (42);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            noise.setSample (ch, i, random.nextFloat() - 0.5f);

    return noise;
}

void reportPerFrame (benchmark::State& state)
{
    // Seconds per frame, shown with an SI prefix ("n" for nanoseconds).
    state.counters["per_frame"] = benchmark::Counter ((double) blockSize,
                                                      benchmark::Counter::kIsIterationInvariantRate
                                                          | benchmark::Counter::kInvert);
}

void setParameter (SkorvelVSTAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void runChain (benchmark::State& state, std::initializer_list<std::pair<const char*, float>> settings,
               bool moveToneEveryBlock)
{
    SkorvelVSTAudioProcessor processor;

    for (const auto& [id, value] : settings)
        setParameter (processor, id, value);

    processor.prepareToPlay (sampleRate, blockSize);

    const auto input = makeNoise();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < warmUpBlocks; ++block)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
    }

    auto toneUp = false;

    for (auto _ : state)
    {
        if (moveToneEveryBlock)
        {
            toneUp = ! toneUp;
            setParameter (processor, "bass", toneUp ? 4.1f : 4.0f);
            setParameter (processor, "treble", toneUp ? -3.9f : -4.0f);
        }

        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportPerFrame (state);
}

void defaultSettings (benchmark::State& state)
{
    runChain (state, {}, false);
}

void everyStageActive (benchmark::State& state)
{
    runChain (state, { { "crush", 40.0f }, { "noise", 30.0f }, { "wobble", 70.0f }, { "highGain", 1.0f }, { "mix", 80.0f } },
              false);
}

void toneMovingEveryBlock (benchmark::State& state)
{
    runChain (state, { { "crush", 40.0f }, { "noise", 30.0f }, { "wobble", 70.0f }, { "highGain", 1.0f }, { "mix", 80.0f } },
              true);
}

void floorKernel (benchmark::State& state)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    const std::array<Coefficients::Ptr, 3> bands { Coefficients::makeLowShelf (sampleRate, 120.0f, 0.707f, 1.6f),
                                                   Coefficients::makePeakFilter (sampleRate, 850.0f, 0.8f, 1.2f),
                                                   Coefficients::makeHighShelf (sampleRate, 4200.0f, 0.707f, 0.6f) };

    std::array<std::array<juce::dsp::IIR::Filter<float>, 3>, 2> filters;

    for (auto& channel : filters)
        for (size_t band = 0; band < bands.size(); ++band)
        {
            channel[band].coefficients = bands[band];
            channel[band].reset();
        }

    const auto input = makeNoise();
    juce::AudioBuffer<float> buffer (2, blockSize);
    // The saturator's argument scale with every stage active (drive gain 10 times curve factor 6.85):
    // the cost of tanh depends on where its argument falls.
    auto drive = 68.5f;
    benchmark::DoNotOptimize (drive);

    for (auto _ : state)
    {
        juce::ScopedNoDenormals noDenormals; // as the chain has
        buffer.makeCopyOf (input, true);
        auto* const* channels = buffer.getArrayOfWritePointers();

        for (int i = 0; i < blockSize; ++i)
            for (size_t ch = 0; ch < 2; ++ch)
            {
                auto& sample = channels[ch][i];
                auto y = std::tanh (sample * drive);

                for (auto& filter : filters[ch])
                    y = filter.processSample (y);

                sample = y;
            }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportPerFrame (state);
}
} // namespace

// The fastest repetition is the one least disturbed by other work on the machine.
double fastest (const std::vector<double>& runs)
{
    return *std::min_element (runs.begin(), runs.end());
}

BENCHMARK (defaultSettings)->ComputeStatistics ("min", fastest);
BENCHMARK (everyStageActive)->ComputeStatistics ("min", fastest);
BENCHMARK (toneMovingEveryBlock)->ComputeStatistics ("min", fastest);
BENCHMARK (floorKernel)->ComputeStatistics ("min", fastest);

// The parameter tree needs the framework's message manager, once for the whole run.
int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
