/*
 * Holds the factory preset table and applies entries from it to the parameter tree. The table is
 * built once, on the first call to getPresets, and shared by the three lookups below, each of
 * which bounds-checks the index. applyPreset converts each plain value to its parameter's
 * normalised form and sets it with host notification, in parameter order. An index out of range
 * changes nothing or yields an empty name.
 */
#include "engine/SkorvelVSTAudioProcessor.h"

// The function-local static is initialised once, on first use, and the reference it returns stays
// valid for the rest of the program.
const std::vector<Preset>& SkorvelVSTAudioProcessor::getPresets()
{
    // Plain values in each parameter's unit; every value sits on its parameter's 0.1 grid.
    static const std::vector<Preset> presets {
        //  name                              drive  sat  bass   mid  treble  out  high   crush noise wobble mix
        { "01 - Default",                     8.0f, 65.0f, 4.0f, 1.5f, -4.0f,  0.0f, false, 0.0f,  0.0f,  0.0f, 100.0f },
        { "02 - Gare du Midi",               32.0f, 96.0f, 5.0f, -3.0f, 7.0f, -6.0f, true,  55.0f, 30.0f, 35.0f, 100.0f },
        { "03 - Gare du Nord",               25.0f, 78.0f, 3.5f, 2.0f,  4.0f, -4.0f, true,  40.0f, 20.0f, 25.0f, 100.0f },
        { "04 - Saint-Gilles",               14.0f, 65.0f, 3.0f, 2.5f, -4.0f, -1.0f, false, 15.0f, 12.0f, 65.0f, 90.0f },
        { "05 - Ixelles",                    16.0f, 70.0f, -1.0f, 4.0f, 3.5f, -2.0f, false, 0.0f,  5.0f,  8.0f,  100.0f },
        { "06 - Molenbeek",                  28.0f, 90.0f, 6.0f, 3.0f,  2.0f, -5.0f, true,  35.0f, 15.0f, 0.0f,  100.0f },
        { "07 - Schaerbeek",                 18.0f, 75.0f, -6.0f, 6.5f, -3.0f, 0.0f, false, 25.0f, 22.0f, 45.0f, 95.0f },
        { "08 - Marolles",                   15.0f, 68.0f, -8.0f, 5.0f, -5.0f, 0.0f, false, 60.0f, 35.0f, 75.0f, 85.0f },
        { "09 - Anderlecht",                 22.0f, 85.0f, 7.0f, -2.0f, 1.0f, -4.0f, false, 10.0f, 18.0f, 20.0f, 100.0f },
        { "10 - Uccle",                       6.0f, 30.0f, 1.0f, 0.0f,  1.0f,  1.0f, false, 0.0f,  0.0f,  5.0f,  50.0f },
        { "11 - City of Brussels",           20.0f, 80.0f, 3.0f, 1.0f, -2.0f, -3.0f, true,  20.0f, 15.0f, 10.0f, 100.0f },
        { "12 - Auderghem",                   8.0f, 40.0f, 2.0f, -1.0f, 2.0f,  0.0f, false, 0.0f,  3.0f,  5.0f,  85.0f },
        { "13 - Berchem-Sainte-Agathe",      10.0f, 45.0f, 1.0f, 0.0f,  1.0f,  0.0f, false, 2.0f,  4.0f,  6.0f,  90.0f },
        { "14 - Etterbeek",                  14.0f, 60.0f, 0.0f, 3.0f, -2.0f, -2.0f, false, 5.0f,  10.0f, 4.0f,  95.0f },
        { "15 - Evere",                      26.0f, 85.0f, 4.0f, -2.0f, 3.0f, -4.0f, true,  30.0f, 25.0f, 15.0f, 100.0f },
        { "16 - Forest",                     18.0f, 70.0f, 5.0f, 1.0f, -3.0f, -3.0f, true,  18.0f, 14.0f, 20.0f, 95.0f },
        { "17 - Ganshoren",                   6.0f, 35.0f, 1.0f, 0.0f,  0.0f,  0.0f, false, 0.0f,  2.0f,  3.0f,  80.0f },
        { "18 - Jette",                      12.0f, 55.0f, 2.0f, 2.0f,  1.0f, -1.0f, false, 8.0f,  8.0f,  10.0f, 90.0f },
        { "19 - Koekelberg",                  9.0f, 42.0f, 3.0f, -1.0f, 2.0f, -1.0f, false, 3.0f,  5.0f,  8.0f,  88.0f },
        { "20 - Saint-Josse-ten-Noode",      30.0f, 90.0f, 6.0f, 3.0f, -5.0f, -6.0f, true,  50.0f, 35.0f, 25.0f, 100.0f },
        { "21 - Watermael-Boitsfort",         5.0f, 30.0f, 2.0f, 0.0f,  3.0f,  1.0f, false, 0.0f,  1.0f,  2.0f,  75.0f },
        { "22 - Woluwe-Saint-Lambert",        7.0f, 38.0f, -1.0f, 1.0f, 4.0f,  1.0f, false, 0.0f,  2.0f,  3.0f,  80.0f },
        { "23 - Woluwe-Saint-Pierre",         6.0f, 36.0f, -2.0f, 1.0f, 5.0f,  2.0f, false, 0.0f,  1.0f,  2.0f,  78.0f },
    };
    return presets;
}

void SkorvelVSTAudioProcessor::applyPreset (int presetIndex)
{
    const auto& presets = getPresets();

    // The editor passes id − 1 and never passes 0 or less, but an out-of-range index from any
    // caller is ignored here.
    if (presetIndex < 0 || presetIndex >= (int) presets.size())
        return;

    const auto& preset = presets[(size_t) presetIndex];

    // convertTo0to1 maps through the parameter's range, so bass 4 in −12 to 12 becomes 16 / 24 ≈
    // 0.667. An id the tree does not know is skipped silently.
    const auto setPlain = [this] (const char* id, float value)
    {
        if (auto* parameter = parameters.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };

    const auto setSwitch = [this] (const char* id, bool on)
    {
        if (auto* parameter = parameters.getParameter (id))
            parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
    };

    // A preset reaches the host as eleven plain value changes, without gestures.
    setPlain ("drive", preset.drive);
    setPlain ("saturation", preset.saturation);
    setPlain ("bass", preset.bass);
    setPlain ("mid", preset.mid);
    setPlain ("treble", preset.treble);
    setPlain ("output", preset.output);
    // The switch is set between output and crush, so the host receives the values in parameter
    // order.
    setSwitch ("highGain", preset.highGain);
    setPlain ("crush", preset.crush);
    setPlain ("noise", preset.noise);
    setPlain ("wobble", preset.wobble);
    setPlain ("mix", preset.mix);
}

juce::String SkorvelVSTAudioProcessor::getPresetName (int presetIndex) const
{
    const auto& presets = getPresets();

    // An out-of-range index yields an empty name rather than a read past the table.
    if (presetIndex < 0 || presetIndex >= (int) presets.size())
        return {};

    return presets[(size_t) presetIndex].name;
}

int SkorvelVSTAudioProcessor::getNumPresets() const
{
    // The count follows the table size, which is 23 entries, and the editor's preset box is filled
    // to match it.
    return (int) getPresets().size();
}
