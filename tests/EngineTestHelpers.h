#pragma once

#include <gtest/gtest.h>

#include "engine/SkorvelVSTAudioProcessor.h"

#include <array>
#include <cmath>
#include <utility>

namespace engine_test
{
inline constexpr std::array<const char*, 11> parameterIds { "drive", "saturation", "bass", "mid", "treble", "output",
                                                            "highGain", "crush", "noise", "wobble", "mix" };

// Sets a parameter in its own unit, as a host or an attachment would.
inline void setParameter (SkorvelVSTAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float rawValue (const SkorvelVSTAudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

inline std::array<float, 11> rawValues (const SkorvelVSTAudioProcessor& processor)
{
    std::array<float, 11> values {};

    for (size_t i = 0; i < parameterIds.size(); ++i)
        values[i] = rawValue (processor, parameterIds[i]);

    return values;
}

// Every stage flat or off: drive 0 dB, no boost, no saturation, flat tone, no crush, noise or wobble,
// 0 dB output, fully wet.
inline void setNeutral (SkorvelVSTAudioProcessor& processor)
{
    const std::pair<const char*, float> neutral[] { { "drive", 0.0f }, { "saturation", 0.0f }, { "bass", 0.0f },
                                                    { "mid", 0.0f },   { "treble", 0.0f },     { "output", 0.0f },
                                                    { "highGain", 0.0f }, { "crush", 0.0f },  { "noise", 0.0f },
                                                    { "wobble", 0.0f }, { "mix", 100.0f } };

    for (const auto& [id, value] : neutral)
        setParameter (processor, id, value);
}

// Fills every channel with a sine of the given frequency, each channel a little out of phase.
inline void fillSine (juce::AudioBuffer<float>& buffer, double sampleRate, double frequencyHz, float amplitude,
                      int firstSample = 0)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequencyHz
                                                                   * (double) (firstSample + i) / sampleRate
                                                                   + 0.3 * ch));
}

// Fills every channel with uniform noise of the given peak amplitude.
inline void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float amplitude)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * amplitude);
}

inline void process (SkorvelVSTAudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}
} // namespace engine_test
