#include "engine/SkorvelVSTAudioProcessor.h"

void SkorvelVSTAudioProcessor::prepareToPlay (double sampleRate, int)
{
    lastSampleRate = sampleRate;
}

// Audio passes through unchanged until the processing chain is in place.
void SkorvelVSTAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}
