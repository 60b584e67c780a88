/*
 * Checks how the processor saves and restores its parameters as a blob of four magic bytes, a
 * little-endian 32-bit text length, UTF-8 XML and a terminating zero. Helpers build such blobs by
 * hand with any magic or length field, pull the text back out of a saved blob, and count parameter
 * changes announced to the host. The tests pin the exact blob of a fresh processor and carry
 * values between processors. Damaged and hostile blobs must leave values, notifications and the
 * saved text as they were. Missing, unknown, out-of-range and non-numeric children follow stated
 * rules, and a randomised test checks that whatever a damaged blob leaves saves and restores to
 * itself.
 */
#include "EngineTestHelpers.h"

#include <limits>
#include <optional>

using namespace engine_test;

namespace
{
// The trailing space is part of the text the fresh processor is expected to write, byte for byte.
const juce::String xmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

// Default values, alphabetical by id, in the order a fresh save is expected to list them; changing
// a default or that order breaks the exact-blob test.
const juce::String freshParameters = "<PARAMETERS>"
                                     "<PARAM id=\"bass\" value=\"4.0\"/>"
                                     "<PARAM id=\"crush\" value=\"0.0\"/>"
                                     "<PARAM id=\"drive\" value=\"8.0\"/>"
                                     "<PARAM id=\"highGain\" value=\"0.0\"/>"
                                     "<PARAM id=\"mid\" value=\"1.5\"/>"
                                     "<PARAM id=\"mix\" value=\"100.0\"/>"
                                     "<PARAM id=\"noise\" value=\"0.0\"/>"
                                     "<PARAM id=\"output\" value=\"0.0\"/>"
                                     "<PARAM id=\"saturation\" value=\"65.0\"/>"
                                     "<PARAM id=\"treble\" value=\"-4.0\"/>"
                                     "<PARAM id=\"wobble\" value=\"0.0\"/>"
                                     "</PARAMETERS>";

// Lowest byte first, whatever the machine's byte order: 50 becomes the bytes 32 00 00 00 in hex.
void appendLittleEndian (juce::MemoryBlock& block, juce::uint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        const auto byte = (char) ((value >> shift) & 0xffu);
        block.append (&byte, 1);
    }
}

// The blob layout built by hand: magic, text length, text, terminating zero.
juce::MemoryBlock makeBlob (const juce::String& text, std::optional<juce::uint32> lengthField = {},
                            const char* magic = "VC2!")
{
    juce::MemoryBlock blob;
    blob.append (magic, 4);
    // The length counts UTF-8 bytes, not characters.
    const auto utf8 = text.toStdString();
    // An explicit lengthField lets a case state any length while the full text is still appended
    // after it.
    appendLittleEndian (blob, lengthField.value_or ((juce::uint32) utf8.size()));
    blob.append (utf8.data(), utf8.size());
    // One zero byte terminates the text.
    blob.append ("", 1);
    return blob;
}

juce::String stateWith (const juce::String& children, const juce::String& root = "PARAMETERS")
{
    return xmlDeclaration + "<" + root + ">" + children + "</" + root + ">";
}

juce::String savedText (SkorvelVSTAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    // Skips the 8 header bytes and the final zero, leaving size - 9 bytes of text; this relies on
    // the saved blob having the layout makeBlob builds.
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}

void restore (SkorvelVSTAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

// Counts every change announced to the host.
struct ChangeCounter : juce::AudioProcessorListener
{
    int changes = 0;
    // Only parameter changes are counted; other change callbacks are ignored.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};
} // namespace

TEST (SavedState, FreshProcessorWritesTheExactBlob)
{
    SkorvelVSTAudioProcessor processor;
    juce::MemoryBlock blob;
    // Stale bytes go in first, so an exact match shows getStateInformation replaces the block's
    // contents rather than appending to them.
    blob.append ("stale contents", 14);
    processor.getStateInformation (blob);

    const auto expected = makeBlob (xmlDeclaration + freshParameters);
    // Sizes are compared with ASSERT first, so the byte comparison only runs on blocks of equal
    // size.
    ASSERT_EQ (blob.getSize(), expected.getSize());
    EXPECT_EQ (blob, expected) << blob.toString();
}

TEST (SavedState, RoundTripCarriesEveryValueToAnotherProcessor)
{
    SkorvelVSTAudioProcessor source;
    source.applyPreset (7);
    // Drive is changed after the preset, so the round trip must carry an edited value and not only
    // the preset's.
    setParameter (source, "drive", 20.0f);

    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    SkorvelVSTAudioProcessor target;
    restore (target, blob);

    // "08 - Marolles" with the drive changed afterwards.
    const std::array<float, 11> expected { 20, 68, -8, 5, -5, 0, 0, 60, 35, 75, 85 };
    // Each restored value is checked against expected at the same index and labelled with
    // parameterIds[i].
    const auto restored = rawValues (target);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (restored[i], expected[i], 1.0e-4f) << parameterIds[i];
}

TEST (SavedState, MalformedBlobsChangeNothingAndNotifyNobody)
{
    const auto valid = makeBlob (stateWith ("<PARAM id=\"drive\" value=\"30.0\"/>"));
    const auto validText = stateWith ("<PARAM id=\"drive\" value=\"30.0\"/>");

    // An entity that names itself sends the framework's parser into endless recursion.
    const auto selfReferencingEntity = "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY xa \"&xxa;\">]>"
                                       "<PARAMETERS><PARAM id=\"drive\" value=\"&xa;\"/></PARAMETERS>";

    // 200000 opening tags that are never closed: depth alone must not break the restore.
    const auto deepNesting = xmlDeclaration + "<PARAMETERS>" + juce::String::repeatedString ("<a>", 200000);

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
        int size; // wholeBlob: the blob's own size
        // When set, a null pointer is passed in place of the blob's data, with size as given.
        bool nullData;
    };

    // Sentinel meaning "pass the blob's real size"; INT_MIN cannot collide with the negative sizes
    // some cases use.
    constexpr int wholeBlob = std::numeric_limits<int>::min();

    // Magic and length field only, with no text after them.
    const auto shortBlob = juce::MemoryBlock (valid.getData(), 8);
    // "five bytes" cuts inside the length field, while "truncated text" cuts the text at 60 bytes
    // with a correct length field. "text cut by its length field" keeps the full text but declares
    // 50 bytes; after the 39-byte declaration, 50 ends inside the root tag.
    const Case cases[] {
        { "empty", {}, 0, false },
        { "null data, size 0", {}, 0, true },
        { "null data, size 100", {}, 100, true },
        { "null data, negative size", {}, -5, true },
        { "negative size", valid, -1, false },
        { "header only", shortBlob, 8, false },
        { "five bytes", valid, 5, false },
        { "wrong magic", makeBlob (validText, {}, "VC2?"), wholeBlob, false },
        { "length 0", makeBlob (validText, 0u), wholeBlob, false },
        { "length with the top bit set", makeBlob (validText, 0x80000000u), wholeBlob, false },
        { "length -1", makeBlob (validText, 0xffffffffu), wholeBlob, false },
        { "truncated text", makeBlob (validText.substring (0, 60)), wholeBlob, false },
        { "text cut by its length field", makeBlob (validText, 50u), wholeBlob, false },
        { "not XML", makeBlob ("drive=30"), wholeBlob, false },
        { "root PARAMETER", makeBlob (stateWith ("<PARAM id=\"drive\" value=\"30.0\"/>", "PARAMETER")), wholeBlob, false },
        { "root FOO", makeBlob (stateWith ("<PARAM id=\"drive\" value=\"30.0\"/>", "FOO")), wholeBlob, false },
        { "self-referencing entity", makeBlob (selfReferencingEntity), wholeBlob, false },
        { "200000 nested elements", makeBlob (deepNesting), wholeBlob, false },
        // The framework allocates a binary attribute's stated size before decoding it.
        { "binary attribute of 2 GB in four characters",
          makeBlob (stateWith ("<PARAM id=\"drive\" value=\"30.0\" base64:x=\"2000000000.AAAA\"/>")), wholeBlob, false },
        { "binary attribute of negative size",
          makeBlob (stateWith ("<PARAM id=\"drive\" value=\"30.0\" base64:x=\"-1.AAAA\"/>")), wholeBlob, false },
        // The framework's parser never gets past text that follows a processing instruction.
        { "text after a processing instruction",
          makeBlob (stateWith ("<PARAM id=\"drive\" value=\"30.0\"/><?x?>text")), wholeBlob, false },
    };

    for (const auto& c : cases)
    {
        SkorvelVSTAudioProcessor processor;
        // Drive and mix start away from their defaults, so a restore that fell back to defaults
        // would show.
        setParameter (processor, "drive", 12.0f);
        setParameter (processor, "mix", 40.0f);
        const auto before = rawValues (processor);
        // The saved text is compared as well, since a restore could keep the values but still
        // replace the stored tree.
        const auto textBefore = savedText (processor);

        ChangeCounter counter;
        // The listener is attached only around setStateInformation, so the setParameter calls
        // above are not counted.
        processor.addListener (&counter);
        processor.setStateInformation (c.nullData ? nullptr : c.blob.getData(),
                                       c.size == wholeBlob ? (int) c.blob.getSize() : c.size);
        processor.removeListener (&counter);

        EXPECT_EQ (rawValues (processor), before) << c.what;
        EXPECT_EQ (counter.changes, 0) << c.what;
        EXPECT_EQ (savedText (processor), textBefore) << c.what;
    }

    // The valid blob that the cases above spoil is itself accepted.
    SkorvelVSTAudioProcessor processor;
    // Shows that the rejections come from the damage and not from the blob the cases start from.
    restore (processor, valid);
    EXPECT_FLOAT_EQ (rawValue (processor, "drive"), 30.0f);
}

TEST (SavedState, LengthFieldBeyondTheDataAndTrailingBytesAreAccepted)
{
    const auto text = stateWith ("<PARAM id=\"drive\" value=\"30.0\"/>");

    // The length field claims 100000 bytes, far more than follow, and the restore must still read
    // the XML.
    auto longField = makeBlob (text, 100000u);
    auto trailing = makeBlob (text);
    // 24 extra bytes after the terminating zero must not stop the restore.
    trailing.append ("JUCEPrivateData and more", 24);

    for (const auto* blob : { &longField, &trailing })
    {
        SkorvelVSTAudioProcessor processor;
        restore (processor, *blob);
        EXPECT_FLOAT_EQ (rawValue (processor, "drive"), 30.0f);
    }
}

TEST (SavedState, RestoreRulesForMissingUnknownAndOutOfRangeChildren)
{
    SkorvelVSTAudioProcessor processor;
    // Wobble and drive are moved away from their defaults, so "kept" and "default" can be told
    // apart below.
    setParameter (processor, "wobble", 33.0f);
    setParameter (processor, "drive", 20.0f);

    // Lower-case root accepted; drive has no value, mix is out of range, wobble is missing, and two
    // children name no parameter (their values, however odd, are kept as they came).
    juce::String children;
    // Eight parameters are restored to 1.0; drive, mix and wobble get their own cases.
    for (const auto* id : { "bass", "crush", "highGain", "mid", "noise", "output", "saturation", "treble" })
        children << "<PARAM id=\"" << id << "\" value=\"1.0\"/>";
    children << "<PARAM id=\"drive\"/><PARAM id=\"mix\" value=\"99999\"/><PARAM id=\"legacy\" value=\"1e39\" extra=\"x\"/>"
             << "<PARAM id=\"older\" value=\"nan\"/>";

    restore (processor, makeBlob (stateWith (children, "parameters")));

    EXPECT_FLOAT_EQ (rawValue (processor, "drive"), 8.0f);    // default
    EXPECT_FLOAT_EQ (rawValue (processor, "mix"), 100.0f);    // range end
    EXPECT_FLOAT_EQ (rawValue (processor, "wobble"), 33.0f);  // kept
    EXPECT_FLOAT_EQ (rawValue (processor, "output"), 1.0f);
    EXPECT_FLOAT_EQ (rawValue (processor, "highGain"), 1.0f);

    // The restored order stays, the unknown child comes back, and wobble is appended with its value.
    const auto text = savedText (processor);
    EXPECT_TRUE (text.contains ("<PARAM id=\"legacy\" value=\"1e39\" extra=\"x\"/><PARAM id=\"older\" value=\"nan\"/>"
                                "<PARAM id=\"wobble\" value=\"33.0\"/></parameters>"))
        << text;
    // The root keeps the lower-case spelling it was restored with.
    EXPECT_TRUE (text.startsWith (xmlDeclaration + "<parameters><PARAM id=\"bass\" value=\"1.0\"/>")) << text;
}

TEST (SavedState, DriveValueOfNinetyNineIsHeldAtTheRangeEnd)
{
    SkorvelVSTAudioProcessor processor;
    // 99 lies beyond drive's top of 36, so it is held at 36 rather than refused.
    restore (processor, makeBlob (stateWith ("<PARAM id=\"drive\" value=\"99\"/>")));
    EXPECT_FLOAT_EQ (rawValue (processor, "drive"), 36.0f);
}

TEST (SavedState, NonNumericValuesNeverLeaveAParameterNonFiniteOrOutOfRange)
{
    struct Case
    {
        const char* id;
        const char* value;
        // Value set before the restore, so a value left in place would differ from expected.
        float before;
        float expected;
    };

    // NaN counts as a missing value (the default); infinities and numbers beyond a float are held
    // at the range ends like any other out-of-range number; text without digits reads as 0.
    for (const auto& c : { Case { "drive", "nan", 20.0f, 8.0f },      Case { "drive", "-NaN", 20.0f, 8.0f },
                           Case { "drive", "inf", 20.0f, 36.0f },     Case { "drive", "-inf", 20.0f, 0.0f },
                           Case { "drive", "1e39", 20.0f, 36.0f },    Case { "output", "-1e300", 0.0f, -24.0f },
                           Case { "highGain", "nan", 1.0f, 0.0f },    Case { "highGain", "inf", 0.0f, 1.0f },
                           Case { "mid", "abc", 5.0f, 0.0f },         Case { "treble", "", 5.0f, 0.0f } })
    {
        SkorvelVSTAudioProcessor processor;
        setParameter (processor, c.id, c.before);
        restore (processor, makeBlob (stateWith (juce::String ("<PARAM id=\"") + c.id + "\" value=\"" + c.value + "\"/>")));

        const auto value = rawValue (processor, c.id);
        EXPECT_FLOAT_EQ (value, c.expected) << c.id << "=" << c.value;

        // getValue is the normalised value, checked to be finite and within 0 to 1 on top of the
        // raw value.
        auto* parameter = processor.parameters.getParameter (c.id);
        EXPECT_TRUE (std::isfinite (parameter->getValue())) << c.id << "=" << c.value;
        EXPECT_GE (parameter->getValue(), 0.0f);
        EXPECT_LE (parameter->getValue(), 1.0f);
    }
}

TEST (SavedState, RandomlyDamagedStatesHoldWhatTheirNextSaveRestores)
{
    // A state with every kind of child, damaged as a flipped byte, a careless edit or a crafted file
    // would damage it.
    SkorvelVSTAudioProcessor source;
    source.applyPreset (5);
    auto intact = savedText (source).toStdString();
    // Adds an unknown PARAM child and a nested non-PARAM element, so damage can also fall on
    // children that are kept but never read.
    intact.insert (intact.find ("</PARAMETERS>"), "<PARAM id=\"legacy\" value=\"1e39\" extra=\"x\"/><X a=\"1\"><Y b=\"2\"/></X>");

    // Fragments that disturb parsing: stray quotes, tags and equals signs, bytes outside valid
    // UTF-8, character references, binary attributes, comments, CDATA, a processing instruction
    // and a duplicate drive child.
    const char* insertions[] { "\"", "<", "/>", "=", " id=\"mid\"", " value=\"3\"", "\xb1", "\xc1\xa4", "\xed\xa0\x80",
                               "&#0;", "&#55296;", " base64:value=\"3.AAAA\"", "99999999999.", "<!-- c -->",
                               "<![CDATA[x]]>", "<?pi x?>", "<PARAM id=\"drive\" value=\"7\"/>", "e", "-" };
    // A fixed seed makes the 2000 attempts the same on every run.
    juce::Random random (1234);

    for (int attempt = 0; attempt < 2000; ++attempt)
    {
        auto text = intact;

        // One to four edits per attempt.
        for (auto edits = 1 + random.nextInt (4); --edits >= 0;)
        {
            // The reset below keeps the text at two bytes or more, so nextInt always gets a
            // positive range and at is a valid index.
            const auto at = (size_t) random.nextInt ((int) text.size());

            switch (random.nextInt (4))
            {
                // Overwrites one byte with a value from 1 to 255, never zero.
                case 0:  text[at] = (char) (1 + random.nextInt (255)); break;
                // Erases 0 to 7 bytes; erase stops at the end of the text.
                case 1:  text.erase (at, (size_t) random.nextInt (8)); break;
                case 2:  text.insert (at, insertions[random.nextInt ((int) std::size (insertions))]); break;
                // Copies up to 39 bytes from a random point of the text; substr stops at the end.
                default: text.insert (at, text.substr ((size_t) random.nextInt ((int) text.size()), (size_t) random.nextInt (40))); break;
            }

            if (text.size() < 2)
                text = intact;
        }

        SkorvelVSTAudioProcessor restored;
        // The target starts on a random preset, so values the damaged blob does not set come from
        // a varying start.
        restored.applyPreset (random.nextInt (restored.getNumPresets()));
        // The text goes through juce::String and back to UTF-8 in makeBlob, so the processor
        // receives what that conversion makes of invalid sequences, not necessarily the raw edits.
        restore (restored, makeBlob (juce::String::fromUTF8 (text.data(), (int) text.size())));

        juce::MemoryBlock saved;
        restored.getStateInformation (saved);

        SkorvelVSTAudioProcessor reopened;
        reopened.applyPreset (random.nextInt (reopened.getNumPresets()));
        // A second processor on another random preset restores the saved blob; equal values and a
        // byte-identical second save show the saved state alone decides the result.
        restore (reopened, saved);

        juce::MemoryBlock savedAgain;
        reopened.getStateInformation (savedAgain);

        EXPECT_EQ (rawValues (reopened), rawValues (restored)) << text;
        EXPECT_EQ (savedAgain, saved) << text;

        // The saved text must always parse, and each known id must appear exactly once among the
        // root's children, whatever duplicates or deletions the damage made.
        const auto xml = juce::parseXML (savedText (restored));
        ASSERT_NE (xml, nullptr) << text;

        for (const auto* id : parameterIds)
        {
            auto children = 0;

            for (const auto* child : xml->getChildIterator())
                children += child->getStringAttribute ("id") == id ? 1 : 0;

            EXPECT_EQ (children, 1) << id << " in " << text;
        }
    }
}
