#include "engine/SkorvelVSTAudioProcessor.h"

void SkorvelVSTAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    const auto state = parameters.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

void SkorvelVSTAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml != nullptr && xml->hasTagName (parameters.state.getType()))
        parameters.replaceState (juce::ValueTree::fromXml (*xml));
}
