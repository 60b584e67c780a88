#include "editor/SkorvelVSTAudioProcessorEditor.h"

void SkorvelVSTAudioProcessorEditor::populatePresetBox()
{
    presetBox.clear (juce::dontSendNotification);

    const auto& presets = SkorvelVSTAudioProcessor::getPresets();

    // Item ids start at 1 because the box reserves 0 for "nothing selected".
    for (size_t i = 0; i < presets.size(); ++i)
        presetBox.addItem (presets[i].name, (int) i + 1);

    // Showing the first preset applies nothing: the parameters keep whatever values they hold.
    presetBox.setSelectedId (1, juce::dontSendNotification);
}
