/*
 * Builds the processor's parameter layout from two constant tables, with the high-gain switch
 * placed between them. Each entry becomes a NaN-refusing float parameter with a linear range on a
 * 0.1 step, and the switch is a NaN-refusing bool. The order of the calls to add fixes the order
 * of the parameters, and the Preset fields follow that same order.
 */
#include "engine/NanRefusingFloatParameter.h"
#include "engine/NanRefusingParameter.h"
#include "engine/SkorvelVSTAudioProcessor.h"

namespace
{
struct FloatParameterSpec
{
    const char* id;
    const char* name;
    float start;
    float end;
    float defaultValue;
    const char* label;
};

// Values snap to a 0.1 grid, which is why every preset value is written on that grid.
constexpr float parameterStep = 0.1f;
// Every ParameterID carries version 1.
constexpr int parameterVersion = 1;

std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const FloatParameterSpec& spec)
{
    // A skew of 1.0 makes the mapping linear; for example, drive at 8 in 0 to 36 normalises to 8 /
    // 36 ≈ 0.222.
    return std::make_unique<NanRefusingFloatParameter> (
        juce::ParameterID { spec.id, parameterVersion },
        spec.name,
        juce::NormalisableRange<float> (spec.start, spec.end, parameterStep, 1.0f),
        spec.defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (spec.label));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout SkorvelVSTAudioProcessor::createParameterLayout()
{
    // Identifiers are fixed forever: hosts derive automation ids from them and saved projects store them.
    static constexpr FloatParameterSpec beforeSwitch[] {
        { "drive",      "Drive",      0.0f,   36.0f, 8.0f,   "dB" },
        { "saturation", "Saturation", 0.0f,   100.0f, 65.0f, "%" },
        { "bass",       "Bass",       -12.0f, 12.0f, 4.0f,   "dB" },
        { "mid",        "Mid",        -12.0f, 12.0f, 1.5f,   "dB" },
        { "treble",     "Treble",     -12.0f, 12.0f, -4.0f,  "dB" },
        { "output",     "Output",     -24.0f, 12.0f, 0.0f,   "dB" },
    };
    static constexpr FloatParameterSpec afterSwitch[] {
        { "crush",  "Crush",   0.0f, 100.0f, 0.0f,   "%" },
        { "noise",  "Noise",   0.0f, 100.0f, 0.0f,   "%" },
        { "wobble", "Wobble",  0.0f, 100.0f, 0.0f,   "%" },
        { "mix",    "Dry/Wet", 0.0f, 100.0f, 100.0f, "%" },
    };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& spec : beforeSwitch)
        layout.add (makeFloatParameter (spec));

    // The switch defaults to off and takes its place after output and before crush, the same
    // position highGain has in Preset.
    layout.add (std::make_unique<NanRefusingParameter<juce::AudioParameterBool>> (
        juce::ParameterID { "highGain", parameterVersion }, "High Input Gain", false, juce::AudioParameterBoolAttributes()));

    for (const auto& spec : afterSwitch)
        layout.add (makeFloatParameter (spec));

    return layout;
}
