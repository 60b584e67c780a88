#include "editor/SkorvelVSTAudioProcessorEditor.h"

#include <cstdlib>

namespace
{
constexpr float outputEasing = 0.35f; // share of the remaining distance covered per tick
constexpr float trashEasing = 0.3f;
constexpr const char* screenshotVariable = "SKORVEL_VST_SCREENSHOT";
// Enough ticks for the window to be shown and laid out before the picture is taken.
constexpr int screenshotTick = 6;
constexpr size_t screenshotBufferBytes = 0x8000;

void writePng (const juce::Image& image, const juce::String& path)
{
    // A relative path is taken from the working directory; an empty one names that directory,
    // which cannot be opened as a file, so nothing is written.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);

    if (auto stream = file.createOutputStream (screenshotBufferBytes))
    {
        // The stream appends to an existing file: drop the earlier picture first.
        stream->setPosition (0);
        stream->truncate();
        juce::PNGImageFormat().writeImageToStream (image, *stream);
    }
}
}

void SkorvelVSTAudioProcessorEditor::timerCallback()
{
    const auto outputLevel = audioProcessor.outputPeak.load (std::memory_order_relaxed);
    const auto trashLevel = audioProcessor.trashPeak.load (std::memory_order_relaxed);
    displayOutput = (outputLevel - displayOutput) * outputEasing + displayOutput;
    displayTrash = (trashLevel - displayTrash) * trashEasing + displayTrash;
    repaint();

    const auto* screenshotPath = std::getenv (screenshotVariable);

    if (screenshotPath == nullptr || ++screenshotTicks < screenshotTick)
        return;

    stopTimer();
    writePng (createComponentSnapshot (getLocalBounds(), true, 1.0f), juce::String::fromUTF8 (screenshotPath));
    juce::MessageManager::getInstance()->stopDispatchLoop();
}
