#include "engine/SkorvelVSTAudioProcessor.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!" read as a little-endian integer
constexpr int stateHeaderBytes = 8;

// A saved state holds about a dozen elements. The framework's parser, tree builder and destructors
// recurse once per nesting level (some 300 bytes of stack each), so a cap on the number of tags keeps
// a hostile blob from exhausting even a 1 MB thread stack of whichever thread restores it.
constexpr int maxStateTags = 1024;

// The states this processor writes are about half a kilobyte. The framework's XML writer looks up
// each attribute among those already written, so an element with thousands of attributes would make
// every later save take seconds; a text this far beyond anything written is damaged.
constexpr int maxStateTextBytes = 16 * 1024;

const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };
const juce::Identifier parameterType { "PARAM" };

// The length of the well-formed UTF-8 sequence at the start of the bytes, or 0 if there is none. The
// second byte's range rules out overlong forms, surrogates and code points beyond U+10FFFF.
size_t wellFormedSequenceLength (const juce::uint8* bytes, size_t available)
{
    const auto lead = bytes[0];

    if (lead < 0x80)
        return 1;

    const size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;

    if (lead < 0xc2 || lead > 0xf4 || length > available)
        return 0;

    const auto low = lead == 0xe0 ? 0xa0 : lead == 0xf0 ? 0x90 : 0x80;
    const auto high = lead == 0xed ? 0x9f : lead == 0xf4 ? 0x8f : 0xbf;

    if (bytes[1] < low || bytes[1] > high)
        return 0;

    for (size_t i = 2; i < length; ++i)
        if (bytes[i] < 0x80 || bytes[i] > 0xbf)
            return 0;

    return length;
}

// The framework holds text that is not UTF-8 as it came but writes it character by character, so a
// damaged byte would be saved as another character than the one read. Each byte that starts no
// well-formed sequence reads as the replacement character instead, as a text editor shows it.
juce::String readUtf8 (const char* text, size_t bytes)
{
    juce::MemoryOutputStream utf8 (bytes);

    for (size_t i = 0; i < bytes;)
    {
        const auto length = wellFormedSequenceLength (reinterpret_cast<const juce::uint8*> (text + i), bytes - i);

        if (length == 0)
            utf8.write ("\xef\xbf\xbd", 3);
        else
            utf8.write (text + i, length);

        i += juce::jmax (length, (size_t) 1);
    }

    return utf8.toUTF8();
}

// The framework's reading of the blob's header and text, with a null pointer refused first.
juce::String readStateText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= stateHeaderBytes || juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return {};

    const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (textLength <= 0)
        return {};

    // A zero byte ends the text before its stated length.
    const auto* text = static_cast<const char*> (data) + stateHeaderBytes;
    const auto available = (size_t) juce::jmin (sizeInBytes - stateHeaderBytes, textLength);
    const auto* end = static_cast<const char*> (std::memchr (text, 0, available));
    const auto bytes = end != nullptr ? (size_t) (end - text) : available;

    return bytes <= (size_t) maxStateTextBytes ? readUtf8 (text, bytes) : juce::String();
}

bool isSafeToParse (const juce::String& text)
{
    // A document type may declare entities, and the framework expands a self-referencing one without
    // end. No state this processor writes has one.
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return false;

    // Text after a processing instruction inside an element sends the framework's parser into an endless
    // loop. The only one a state of this processor has is its declaration, at the start.
    const auto start = (int) (text.getCharPointer().findEndOfWhitespace() - text.getCharPointer());

    if (text.indexOf (start + 1, "<?") >= 0)
        return false;

    auto tags = 0;

    for (auto c = text.getCharPointer(); ! c.isEmpty();)
        if (c.getAndAdvance() == '<' && ++tags > maxStateTags)
            return false;

    return true;
}

// The framework decodes an attribute named "base64:..." into a block of the size written before its dot,
// and allocates that size first: a size its text cannot back is damage, not data.
bool hasUnbackedBinary (const juce::XmlElement& element)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto& text = element.getAttributeValue (i);

        if (element.getAttributeName (i).startsWith ("base64:")
            && ! juce::isPositiveAndNotGreaterThan (text.upToFirstOccurrenceOf (".", false, false).getLargeIntValue(),
                                                    (juce::int64) text.getNumBytesAsUTF8()))
            return true;
    }

    for (const auto* child : element.getChildIterator())
        if (hasUnbackedBinary (*child))
            return true;

    return false;
}

bool namesParameter (const juce::ValueTree& child, const juce::AudioProcessorValueTreeState& parameters)
{
    return parameters.getParameter (child[idProperty].toString()) != nullptr;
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
        if (! child.hasProperty (valueProperty) || ! namesParameter (child, parameters))
            continue;

        const auto value = (double) child.getProperty (valueProperty);

        if (std::isnan (value))
            child.removeProperty (valueProperty, nullptr);
        else if (std::abs (value) > largestFloat)
            child.setProperty (valueProperty, std::copysign (largestFloat, value), nullptr);
    }
}

// A repeated attribute is seen first by the framework's lookups but last by its writer: only the first
// is kept, in every element.
void keepFirstOfEachAttribute (juce::ValueTree element)
{
    juce::NamedValueSet first;

    for (int i = 0; i < element.getNumProperties(); ++i)
        if (const auto name = element.getPropertyName (i); ! first.contains (name))
            first.set (name, element[name]);

    if (first.size() < element.getNumProperties())
    {
        element.removeAllProperties (nullptr);

        for (int i = 0; i < first.size(); ++i)
            element.setProperty (first.getName (i), first.getValueAt (i), nullptr);
    }

    for (auto child : element)
        keepFirstOfEachAttribute (child);
}

// The framework gives a parameter the value of the last child naming it and saves them all; the
// earlier ones would only be stale copies in every later save.
void keepOneChildPerParameter (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters)
{
    juce::StringArray named;

    for (auto i = state.getNumChildren(); --i >= 0;)
    {
        const auto child = state.getChild (i);

        if (! namesParameter (child, parameters))
            continue;

        if (const auto id = child[idProperty].toString(); named.contains (id))
            state.removeChild (i, nullptr);
        else
            named.add (id);
    }
}

juce::StringArray idsOf (const juce::Array<juce::AudioProcessorParameter*>& all)
{
    juce::StringArray ids;

    for (auto* parameter : all)
        if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter))
            ids.add (withId->paramID);

    return ids;
}

// The value a parameter holds, in its own unit, as the framework writes it into the tree.
juce::var heldValue (const juce::AudioProcessorValueTreeState& parameters, const juce::String& id)
{
    return (double) parameters.getRawParameterValue (id)->load();
}

// A parameter that the restored tree lacks keeps its present value. Left alone, the framework would
// give it a child without a value, which sends it back to its default.
void keepMissingParameters (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters,
                            const juce::Array<juce::AudioProcessorParameter*>& all)
{
    juce::StringArray missing;

    for (const auto& id : idsOf (all))
        if (! state.getChildWithProperty (idProperty, id).isValid())
            missing.add (id);

    missing.sort (false);

    for (const auto& id : missing)
        state.appendChild (juce::ValueTree (parameterType, { { idProperty, id }, { valueProperty, heldValue (parameters, id) } }),
                           nullptr);
}

// A restored text the parameter's range brought into range or onto its step would otherwise stay in the
// tree until the value next changes: every save carries the values the parameters hold.
void writeHeldValues (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters,
                      const juce::Array<juce::AudioProcessorParameter*>& all)
{
    for (const auto& id : idsOf (all))
        state.getChildWithProperty (idProperty, id).setProperty (valueProperty, heldValue (parameters, id), nullptr);
}
} // namespace

void SkorvelVSTAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    auto state = parameters.copyState();
    writeHeldValues (state, parameters, getParameters());

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

void SkorvelVSTAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto text = readStateText (data, sizeInBytes);

    if (text.isEmpty() || ! isSafeToParse (text))
        return;

    const auto xml = juce::parseXML (text);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()) || hasUnbackedBinary (*xml))
        return;

    auto state = juce::ValueTree::fromXml (*xml);
    keepFirstOfEachAttribute (state);
    dropUnusableValues (state, parameters);
    keepOneChildPerParameter (state, parameters);
    keepMissingParameters (state, parameters, getParameters());
    parameters.replaceState (state);
}
