#include "editor/SkorvelVSTAudioProcessorEditor.h"

void SkorvelVSTAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffdfe8f3));
}
