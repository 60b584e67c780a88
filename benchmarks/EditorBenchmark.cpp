#include <benchmark/benchmark.h>

#include "editor/SkorvelVSTAudioProcessorEditor.h"

namespace
{
// An editor with levels that light every part of the faceplate (the lamp's glow, the gauge's glow and a
// raised needle), drawn by the framework's software renderer into an image of the window's size.
struct RepaintBench
{
    SkorvelVSTAudioProcessor processor;
    SkorvelVSTAudioProcessorEditor editor { processor };
    juce::Image image { juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType() };

    RepaintBench()
    {
        editor.stopTimer();
        editor.highGainToggle.setToggleState (true, juce::dontSendNotification);
        editor.displayOutput = 0.6f;
        editor.displayTrash = 0.5f;
        repaintAll(); // decodes the illustration and builds the faceplate image, as the first repaint does
    }

    void repaintAll()
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }
};
}

// What the meter timer causes 30 times a second: the editor and all its children.
static void editorFullRepaint (benchmark::State& state)
{
    RepaintBench bench;

    for (auto _ : state)
        bench.repaintAll();
}
BENCHMARK (editorFullRepaint)->Unit (benchmark::kMillisecond)->MinTime (2.0);

// One of the editor's own drawing functions, without its children: paint itself, and the size-dependent
// faceplate that paint keeps as an image, drawn from scratch.
template <void (SkorvelVSTAudioProcessorEditor::*draw) (juce::Graphics&)>
static void editorDrawing (benchmark::State& state)
{
    RepaintBench bench;

    for (auto _ : state)
    {
        juce::Graphics g (bench.image);
        (bench.editor.*draw) (g);
    }
}
BENCHMARK_TEMPLATE (editorDrawing, &SkorvelVSTAudioProcessorEditor::paint)
    ->Name ("editorPaintOnly")->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK_TEMPLATE (editorDrawing, &SkorvelVSTAudioProcessorEditor::paintFaceplate)
    ->Name ("faceplateFromScratch")->Unit (benchmark::kMillisecond)->MinTime (2.0);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
