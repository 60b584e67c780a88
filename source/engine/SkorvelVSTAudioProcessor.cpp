/*
 * Sets up the processor's identity and what it reports to a host: stereo input and output by
 * default, a parameter tree built from the static layout, no MIDI, no tail, a single empty
 * program, and an editor made on demand. The layout check accepts mono or stereo, and only when
 * the input matches the output. The sound itself is made in prepareToPlay and processBlock.
 */
#include "engine/SkorvelVSTAudioProcessor.h"
#include "editor/SkorvelVSTAudioProcessorEditor.h"

// The parameter tree is built after the base class and is given no undo manager, so its changes
// are not recorded for undo.
SkorvelVSTAudioProcessor::SkorvelVSTAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, juce::Identifier ("PARAMETERS"), createParameterLayout())
{
}

SkorvelVSTAudioProcessor::~SkorvelVSTAudioProcessor() = default;

const juce::String SkorvelVSTAudioProcessor::getName() const { return "Skorvel VST"; }

// Prepared storage stays in place until the next preparation or destruction.
void SkorvelVSTAudioProcessor::releaseResources() {}

double SkorvelVSTAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool SkorvelVSTAudioProcessor::acceptsMidi() const { return false; }
bool SkorvelVSTAudioProcessor::producesMidi() const { return false; }

// The host owns the returned editor and deletes it.
juce::AudioProcessorEditor* SkorvelVSTAudioProcessor::createEditor()
{
    return new SkorvelVSTAudioProcessorEditor (*this);
}

bool SkorvelVSTAudioProcessor::hasEditor() const { return true; }

// The factory presets live in the editor's selector, so a host sees one unnamed program.
int SkorvelVSTAudioProcessor::getNumPrograms() { return 1; }
int SkorvelVSTAudioProcessor::getCurrentProgram() { return 0; }
void SkorvelVSTAudioProcessor::setCurrentProgram (int) {}
const juce::String SkorvelVSTAudioProcessor::getProgramName (int) { return {}; }
void SkorvelVSTAudioProcessor::changeProgramName (int, const juce::String&) {}

// Because input and output always match, the loop in processBlock that clears outputs beyond the
// inputs has nothing to clear.
bool SkorvelVSTAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == out;
}

// JUCE's plugin wrapper calls this once per instance and takes ownership of the result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SkorvelVSTAudioProcessor();
}
