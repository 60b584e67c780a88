/*
 * Tests the processor's host-facing behaviour: fixed queries, the program interface, bus layouts,
 * member values after construction and after releaseResources, the parameter layout, how
 * normalised input maps to stored values, value text, and rejection of NaN from a host. makeLayout
 * builds bus layouts for the layout checks. rawValue reads a parameter's plain stored value, and
 * setNormalised pushes a normalised value the way a host would. LastAnnounced records what a
 * parameter tells its listeners. It lets the NaN test check that listeners were told the old value
 * and not the bad one.
 */
#include <gtest/gtest.h>

#include "EngineTestHelpers.h"

#include <cmath>
#include <limits>

namespace
{
using Set = juce::AudioChannelSet;

// The vectors are copied into the layout; an empty vector gives that side no bus at all, which the
// "no input bus" case uses.
juce::AudioProcessor::BusesLayout makeLayout (std::vector<Set> inputs, std::vector<Set> outputs)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.addArray (inputs.data(), (int) inputs.size());
    layout.outputBuses.addArray (outputs.data(), (int) outputs.size());
    return layout;
}

// Start, end and defaultValue are in plain units; the test converts the default to a normalised
// value itself.
struct ParameterExpectation
{
    const char* id;
    const char* name;
    const char* label;
    float start;
    float end;
    float defaultValue;
};

// Worked out from the parameter table by hand: identifiers, names, units, ranges and defaults.
const ParameterExpectation expectedParameters[] {
    { "drive",      "Drive",           "dB", 0.0f,   36.0f,  8.0f },
    { "saturation", "Saturation",      "%",  0.0f,   100.0f, 65.0f },
    { "bass",       "Bass",            "dB", -12.0f, 12.0f,  4.0f },
    { "mid",        "Mid",             "dB", -12.0f, 12.0f,  1.5f },
    { "treble",     "Treble",          "dB", -12.0f, 12.0f,  -4.0f },
    { "output",     "Output",          "dB", -24.0f, 12.0f,  0.0f },
    { "highGain",   "High Input Gain", "",   0.0f,   1.0f,   0.0f },
    { "crush",      "Crush",           "%",  0.0f,   100.0f, 0.0f },
    { "noise",      "Noise",           "%",  0.0f,   100.0f, 0.0f },
    { "wobble",     "Wobble",          "%",  0.0f,   100.0f, 0.0f },
    { "mix",        "Dry/Wet",         "%",  0.0f,   100.0f, 100.0f },
};

// Dereferenced without a check, so id must be one of the layout's identifiers.
float rawValue (SkorvelVSTAudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

// setValueNotifyingHost takes a normalised value; the tests also feed it values below 0, above 1,
// infinite and NaN.
void setNormalised (SkorvelVSTAudioProcessor& processor, const char* id, float normalised)
{
    processor.parameters.getParameter (id)->setValueNotifyingHost (normalised);
}

constexpr auto infinity = std::numeric_limits<float>::infinity();

// Remembers the last value announced to a parameter's listeners, as an attached control does.
struct LastAnnounced final : juce::AudioProcessorParameter::Listener
{
    // newValue is normalised, so after a NaN attempt this holds whatever value the parameter
    // announced.
    void parameterValueChanged (int, float newValue) override { value = newValue; }
    void parameterGestureChanged (int, bool) override {}

    // -1 is outside 0..1, so it survives only if no announcement arrives at all.
    float value = -1.0f;
};
} // namespace

TEST (Processor, FixedQueries)
{
    SkorvelVSTAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Skorvel VST");
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);

    // The program interface has a single slot: switching is ignored, renaming is ignored, and
    // every name is empty. The presets are reached through applyPreset instead.
    EXPECT_EQ (processor.getNumPrograms(), 1);
    processor.setCurrentProgram (7);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.changeProgramName (0, "renamed");
    EXPECT_EQ (processor.getProgramName (0), juce::String());
    EXPECT_EQ (processor.getProgramName (3), juce::String());
}

TEST (Processor, BusesAreOneStereoInputAndOneStereoOutput)
{
    SkorvelVSTAudioProcessor processor;

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabled());
    EXPECT_FALSE (processor.canAddBus (true));
    EXPECT_FALSE (processor.canAddBus (false));
    EXPECT_FALSE (processor.canRemoveBus (true));
    EXPECT_FALSE (processor.canRemoveBus (false));
}

// Only matching mono/mono or stereo/stereo is accepted. "discrete 2" has two channels but is
// refused, so the check compares channel sets rather than channel counts.
TEST (Processor, BusLayoutTable)
{
    const struct
    {
        const char* what;
        juce::AudioProcessor::BusesLayout layout;
        bool supported;
    } cases[] {
        { "mono to mono", makeLayout ({ Set::mono() }, { Set::mono() }), true },
        { "stereo to stereo", makeLayout ({ Set::stereo() }, { Set::stereo() }), true },
        { "mono to stereo", makeLayout ({ Set::mono() }, { Set::stereo() }), false },
        { "stereo to mono", makeLayout ({ Set::stereo() }, { Set::mono() }), false },
        { "disabled input, stereo output", makeLayout ({ Set::disabled() }, { Set::stereo() }), false },
        { "no input bus, stereo output", makeLayout ({}, { Set::stereo() }), false },
        { "stereo input, disabled output", makeLayout ({ Set::stereo() }, { Set::disabled() }), false },
        { "both disabled", makeLayout ({ Set::disabled() }, { Set::disabled() }), false },
        { "5.1 on both sides", makeLayout ({ Set::create5point1() }, { Set::create5point1() }), false },
        { "LCR on both sides", makeLayout ({ Set::createLCR() }, { Set::createLCR() }), false },
        { "discrete 2 on both sides", makeLayout ({ Set::discreteChannels (2) }, { Set::discreteChannels (2) }), false },
    };

    SkorvelVSTAudioProcessor processor;

    for (const auto& c : cases)
    {
        EXPECT_EQ (processor.isBusesLayoutSupported (c.layout), c.supported) << c.what;
        // The virtual query and the framework's public check must agree for every case.
        EXPECT_EQ (processor.checkBusesLayoutSupported (c.layout), c.supported) << c.what;
    }
}

TEST (Processor, RefusedLayoutLeavesTheProcessorUsable)
{
    SkorvelVSTAudioProcessor processor;

    // A refused layout must leave the current stereo configuration in place.
    EXPECT_FALSE (processor.setBusesLayout (makeLayout ({ Set::mono() }, { Set::stereo() })));
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);

    // Mono to mono is accepted, and a one-channel block must then run with the matching output
    // width.
    ASSERT_TRUE (processor.setBusesLayout (makeLayout ({ Set::mono() }, { Set::mono() })));
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (1, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 1);
}

TEST (Processor, FreshMembers)
{
    SkorvelVSTAudioProcessor processor;

    EXPECT_EQ (processor.outputPeak.load(), 0.0f);
    EXPECT_EQ (processor.trashPeak.load(), 0.0f);
    // Holds 44100 before any prepareToPlay call.
    EXPECT_EQ (processor.lastSampleRate, 44100.0);
    EXPECT_EQ (processor.lfoPhase, 0.0);
    // -999 is outside the ±12 dB EQ range, so it can never equal a stored setting.
    EXPECT_EQ (processor.lastBass, -999.0f);
    EXPECT_EQ (processor.lastMid, -999.0f);
    EXPECT_EQ (processor.lastTreble, -999.0f);
}

TEST (Processor, ReleaseResourcesKeepsMetersSmoothersAndPhase)
{
    SkorvelVSTAudioProcessor processor;
    processor.prepareToPlay (44100.0, 256);

    processor.outputPeak = 0.7f;
    processor.trashPeak = 0.4f;
    processor.lfoPhase = 1.25;
    processor.smoothedDrive.setCurrentAndTargetValue (12.0f);

    // Meters, the LFO phase and the drive smoother must all survive releaseResources unchanged.
    processor.releaseResources();

    EXPECT_EQ (processor.outputPeak.load(), 0.7f);
    EXPECT_EQ (processor.trashPeak.load(), 0.4f);
    EXPECT_EQ (processor.lfoPhase, 1.25);
    EXPECT_EQ (processor.smoothedDrive.getCurrentValue(), 12.0f);
}

TEST (Parameters, LayoutOrderNamesLabelsRangesAndDefaults)
{
    SkorvelVSTAudioProcessor processor;
    const auto& list = processor.getParameters();

    ASSERT_EQ (list.size(), (int) std::size (expectedParameters));

    for (int index = 0; index < list.size(); ++index)
    {
        const auto& expected = expectedParameters[index];
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (list[index]);
        ASSERT_NE (parameter, nullptr) << expected.id;

        EXPECT_EQ (parameter->getParameterID(), expected.id);
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getLabel(), expected.label) << expected.id;
        // Every parameter must carry version hint 1.
        EXPECT_EQ (parameter->getVersionHint(), 1) << expected.id;
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter) << expected.id;
        EXPECT_TRUE (parameter->isAutomatable()) << expected.id;
        EXPECT_FALSE (parameter->isMetaParameter()) << expected.id;

        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (range.start, expected.start) << expected.id;
        EXPECT_EQ (range.end, expected.end) << expected.id;
        EXPECT_EQ (range.skew, 1.0f) << expected.id;

        // For example, drive 8 on 0..36 gives 0.2222, and output 0 on -24..12 gives 24 / 36 =
        // 0.6667.
        const auto normalisedDefault = (expected.defaultValue - expected.start) / (expected.end - expected.start);
        EXPECT_FLOAT_EQ (parameter->getDefaultValue(), normalisedDefault) << expected.id;
        EXPECT_FLOAT_EQ (rawValue (processor, expected.id), expected.defaultValue) << expected.id;
    }

    // Index 6 is highGain, the only boolean parameter.
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (list[6]), nullptr);
    // The framework reports float parameters as continuous to hosts, whatever their step; the switch has two.
    for (int index = 0; index < list.size(); ++index)
        EXPECT_EQ (list[index]->getNumSteps(),
                   index == 6 ? 2 : juce::AudioProcessor::getDefaultNumParameterSteps()) << index;
}

TEST (Parameters, NormalisedValuesLandOnTheStepGrid)
{
    const struct
    {
        const char* id;
        float normalised;
        float stored;
    } cases[] {
        { "drive", 0.5f, 18.0f },      { "saturation", 0.5f, 50.0f }, { "bass", 0.5f, 0.0f },
        { "mid", 0.5f, 0.0f },         { "treble", 0.5f, 0.0f },      { "output", 0.5f, -6.0f },
        { "crush", 0.5f, 50.0f },      { "noise", 0.5f, 50.0f },      { "wobble", 0.5f, 50.0f },
        { "mix", 0.5f, 50.0f },        { "drive", 0.123f, 4.4f },     { "drive", -0.5f, 0.0f },
        { "drive", 1.5f, 36.0f },      { "output", -1.0f, -24.0f },   { "bass", 2.0f, 12.0f },
        { "treble", 0.126f, -9.0f },   { "mid", 0.0f, -12.0f },       { "mix", 1.0f, 100.0f },
        { "drive", infinity, 36.0f },  { "output", -infinity, -24.0f },
    };

    for (const auto& c : cases)
    {
        SkorvelVSTAudioProcessor processor;
        setNormalised (processor, c.id, c.normalised);
        EXPECT_NEAR (rawValue (processor, c.id), c.stored, 1.0e-4f) << c.id << " at " << c.normalised;
    }
}

// The cut-off is 0.5: 0.49 stays off, 0.5 turns on, and ±infinity clamp to on and off.
TEST (Parameters, SwitchTurnsOnFromHalfUp)
{
    const struct
    {
        float normalised;
        float stored;
    } cases[] { { 0.0f, 0.0f }, { 0.49f, 0.0f }, { 0.5f, 1.0f }, { 0.75f, 1.0f }, { 1.0f, 1.0f },
                { infinity, 1.0f }, { -infinity, 0.0f } };

    for (const auto& c : cases)
    {
        SkorvelVSTAudioProcessor processor;
        setNormalised (processor, "highGain", c.normalised);
        EXPECT_EQ (rawValue (processor, "highGain"), c.stored) << c.normalised;
    }
}

TEST (Parameters, ValueTextHasOneDecimalAndNoUnit)
{
    SkorvelVSTAudioProcessor processor;
    auto& tree = processor.parameters;

    EXPECT_EQ (tree.getParameter ("treble")->getCurrentValueAsText(), "-4.0");
    EXPECT_EQ (tree.getParameter ("mix")->getCurrentValueAsText(), "100.0");
    EXPECT_EQ (tree.getParameter ("drive")->getCurrentValueAsText(), "8.0");
    // A maximum length of 3 cuts "100.0" down to "100".
    EXPECT_EQ (tree.getParameter ("mix")->getText (1.0f, 3), "100");

    auto* drive = tree.getParameter ("drive");
    // Parsing "12.3" and converting back must round-trip within 1e-4.
    EXPECT_NEAR (drive->convertFrom0to1 (drive->getValueForText ("12.3")), 12.3f, 1.0e-4f);
}

// Both processors get the same preset and the same noise seed, so their output can be compared
// exactly. Any parameter, state byte or sample moved by a NaN would therefore show up as a
// difference.
TEST (Parameters, NotANumberFromAHostChangesNoValueStateOrSound)
{
    // A preset with the switch on and every stage busy, so that any value that moved would be heard.
    SkorvelVSTAudioProcessor processor, untouched;

    for (auto* p : { &processor, &untouched })
    {
        p->applyPreset (1);
        // The preset has noise at 30 %, so without equal seeds the two outputs would differ even
        // if nothing had changed.
        p->noiseRandom.setSeed (11);
        p->prepareToPlay (48000.0, 256);
    }

    juce::MemoryBlock stateBefore;
    processor.getStateInformation (stateBefore);

    for (auto* parameter : processor.getParameters())
    {
        LastAnnounced listener;
        parameter->addListener (&listener);
        const auto before = parameter->getValue();

        // What the plug-in wrapper does with a host's value.
        parameter->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());

        EXPECT_EQ (parameter->getValue(), before) << parameter->getName (32);
        // Passing requires the listener to be called with the old value; with no announcement it
        // would still hold the -1 sentinel.
        EXPECT_EQ (listener.value, before) << parameter->getName (32);
        parameter->removeListener (&listener);
    }

    juce::MemoryBlock stateAfter;
    processor.getStateInformation (stateAfter);
    // The serialised state must be byte-for-byte identical to the state saved before the NaN
    // attempts.
    EXPECT_EQ (stateAfter, stateBefore);

    juce::AudioBuffer<float> buffer (2, 2048), reference (2, 2048);
    juce::Random random (8);
    engine_test::fillNoise (buffer, random, 1.0f);

    reference.makeCopyOf (buffer);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    untouched.processBlock (reference, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (ch, i), reference.getSample (ch, i)) << ch << ":" << i;
}
