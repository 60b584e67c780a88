#include "editor/SkorvelVSTAudioProcessorEditor.h"

void SkorvelVSTAudioProcessorEditor::drawTrashMeter (juce::Graphics&, juce::Rectangle<float>)
{
}
