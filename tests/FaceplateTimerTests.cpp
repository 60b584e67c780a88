#include "FaceplateRecording.h"

#include <cmath>
#include <cstdlib>

using namespace faceplate_test;

namespace
{
constexpr const char* screenshotVariable = "SKORVEL_VST_SCREENSHOT";

// The framework tells a component's cached image about every repaint asked of that component, so this
// one records what the editor marks for redrawing without a window or a message loop.
struct RepaintRecorder final : juce::CachedComponentImage
{
    explicit RepaintRecorder (juce::Component& c) : component (c) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate (component.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        marked.add (area);
        return true;
    }
    void releaseResources() override {}

    juce::Component& component;
    juce::RectangleList<int> marked;
};

struct TimerTest : EditorTest
{
    TimerTest() { unsetenv (screenshotVariable); }
    ~TimerTest() override { unsetenv (screenshotVariable); }

    void setMeters (float output, float trash)
    {
        processor.outputPeak.store (output);
        processor.trashPeak.store (trash);
    }

    void tick (int times)
    {
        for (int i = 0; i < times; ++i)
            editor.timerCallback();
    }
};
}

TEST_F (TimerTest, LevelsEaseTowardsTheMetersAndFallBack)
{
    // Each tick covers 35 % (output) and 30 % (trash) of the remaining distance.
    setMeters (1.0f, 1.0f);
    for (int n = 1; n <= 20; ++n)
    {
        tick (1);
        EXPECT_NEAR (editor.displayOutput, 1.0 - std::pow (0.65, n), 1.0e-5) << n;
        EXPECT_NEAR (editor.displayTrash, 1.0 - std::pow (0.7, n), 1.0e-5) << n;
    }

    const auto output = (double) editor.displayOutput, trash = (double) editor.displayTrash;
    setMeters (0.0f, 0.0f);
    for (int n = 1; n <= 5; ++n)
    {
        tick (1);
        EXPECT_NEAR (editor.displayOutput, output * std::pow (0.65, n), 1.0e-5) << n;
        EXPECT_NEAR (editor.displayTrash, trash * std::pow (0.7, n), 1.0e-5) << n;
    }
}

TEST_F (TimerTest, LevelsAboveOneAreNotClamped)
{
    setMeters (1.2f, 1.2f);
    tick (40);
    EXPECT_NEAR (editor.displayOutput, 1.2f, 1.0e-4);
    EXPECT_NEAR (editor.displayTrash, 1.2f, 1.0e-4);
}

// Without this repaint the live gauge and lamp freeze; a screenshot would not show it, as it draws the editor afresh.
TEST_F (TimerTest, EachTickRepaintsTheWholeEditor)
{
    editor.setVisible (true); // repaints of a hidden component go nowhere
    auto* recorder = new RepaintRecorder (editor);
    editor.setCachedComponentImage (recorder); // owned by the editor from here on
    recorder->marked.clear();

    setMeters (0.5f, 0.5f);
    tick (1);
    EXPECT_TRUE (recorder->marked.containsRectangle (editor.getLocalBounds()))
        << "marked: " << recorder->marked.getBounds().toString();
}

TEST_F (TimerTest, ScreenshotCountsOnlyTicksWithTheVariableAndWaitsForTheSixth)
{
    tick (10);
    EXPECT_EQ (editor.screenshotTicks, 0);

    const juce::TemporaryFile picture (".png");
    setenv (screenshotVariable, picture.getFile().getFullPathName().toRawUTF8(), 1);
    tick (5);
    EXPECT_EQ (editor.screenshotTicks, 5);
    EXPECT_FALSE (picture.getFile().exists());
    EXPECT_TRUE (editor.isTimerRunning());
    // The sixth tick would stop this process's message loop; the standalone program's test covers it.
}
