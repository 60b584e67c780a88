#include "engine/SkorvelVSTAudioProcessor.h"

#include <cmath>
#include <limits>

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!" read as a little-endian integer
constexpr int stateHeaderBytes = 8;

// A saved state holds about a dozen elements. The framework's parser, tree builder and destructors
// recurse once per nesting level (some 300 bytes of stack each), so a cap on the number of tags keeps
// a hostile blob from exhausting even a 1 MB thread stack of whichever thread restores it.
constexpr int maxStateTags = 1024;

const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };
const juce::Identifier parameterType { "PARAM" };

// The framework's reading of the blob's header and text, with a null pointer refused first.
juce::String readStateText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= stateHeaderBytes || juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return {};

    const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (textLength <= 0)
        return {};

    return juce::String::fromUTF8 (static_cast<const char*> (data) + stateHeaderBytes,
                                   juce::jmin (sizeInBytes - stateHeaderBytes, textLength));
}

bool isSafeToParse (const juce::String& text)
{
    // A document type may declare entities, and the framework expands a self-referencing one without
    // end. No state this processor writes has one.
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return false;

    auto tags = 0;

    for (auto c = text.getCharPointer(); ! c.isEmpty();)
        if (c.getAndAdvance() == '<' && ++tags > maxStateTags)
            return false;

    return true;
}

// The parameters' ranges clamp any number, but a NaN passes through them and would reach the host and
// the audio as the parameter's value: it counts as a missing value (the parameter's default). Numbers
// beyond a float's range are held at its largest value so that the range clamps them as usual.
// Children that name no parameter are kept as they came.
void dropUnusableValues (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters)
{
    constexpr auto largestFloat = (double) std::numeric_limits<float>::max();

    for (auto child : state)
    {
        if (! child.hasProperty (valueProperty) || parameters.getParameter (child[idProperty].toString()) == nullptr)
            continue;

        const auto value = (double) child.getProperty (valueProperty);

        if (std::isnan (value))
            child.removeProperty (valueProperty, nullptr);
        else if (std::abs (value) > largestFloat)
            child.setProperty (valueProperty, std::copysign (largestFloat, value), nullptr);
    }
}

// A parameter that the restored tree lacks keeps its present value. Left alone, the framework would
// give it a child without a value, which sends it back to its default.
void keepMissingParameters (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters,
                            const juce::Array<juce::AudioProcessorParameter*>& all)
{
    juce::StringArray missing;

    for (auto* parameter : all)
        if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter))
            if (! state.getChildWithProperty (idProperty, withId->paramID).isValid())
                missing.add (withId->paramID);

    missing.sort (false);

    for (const auto& id : missing)
        state.appendChild (juce::ValueTree (parameterType,
                                            { { idProperty, id },
                                              { valueProperty, (double) parameters.getRawParameterValue (id)->load() } }),
                           nullptr);
}
} // namespace

void SkorvelVSTAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    const auto state = parameters.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

void SkorvelVSTAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto text = readStateText (data, sizeInBytes);

    if (text.isEmpty() || ! isSafeToParse (text))
        return;

    const auto xml = juce::parseXML (text);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    auto state = juce::ValueTree::fromXml (*xml);
    dropUnusableValues (state, parameters);
    keepMissingParameters (state, parameters, getParameters());
    parameters.replaceState (state);
}
