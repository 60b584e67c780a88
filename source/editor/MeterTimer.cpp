#include "editor/SkorvelVSTAudioProcessorEditor.h"

void SkorvelVSTAudioProcessorEditor::timerCallback()
{
    repaint();
}
