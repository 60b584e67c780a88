#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/SkorvelLookAndFeel.h"
#include "engine/SkorvelVSTAudioProcessor.h"

class SkorvelVSTAudioProcessorEditor : public juce::AudioProcessorEditor,
                                       public juce::Timer
{
public:
    explicit SkorvelVSTAudioProcessorEditor (SkorvelVSTAudioProcessor& processor);
    ~SkorvelVSTAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void paintFaceplate (juce::Graphics& g);
    void resized() override;

    void timerCallback() override;

    void populatePresetBox();
    void rebuildGrainOverlay();
    void drawGrainOverlay (juce::Graphics& g);
    void drawTrashMeter (juce::Graphics& g, juce::Rectangle<float> area);

    // The editor's geometry is drawn on a 500-unit-wide grid, scaled by width / designWidthUnits.
    static constexpr float designWidthUnits = 500.0f;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    SkorvelVSTAudioProcessor& audioProcessor;

    SkorvelLookAndFeel lnf;
    juce::TooltipWindow tooltipWindow;
    juce::Image grainOverlay;
    // Held so that the image cache keeps the decoded illustration while the editor is open: another
    // editor, a resize or a new display scale then reuse it instead of decoding the PNG again.
    juce::Image illustration;
    juce::Image faceplateImage;

    juce::ImageComponent logo;
    juce::ComboBox presetBox;
    juce::TextButton prevButton { "<" };
    juce::TextButton nextButton { ">" };

    juce::Slider driveSlider, saturationSlider, bassSlider, midSlider, trebleSlider,
                 outputSlider, crushSlider, noiseSlider, wobbleSlider, mixSlider;

    juce::Label driveLabel, saturationLabel, bassLabel, midLabel, trebleLabel,
                outputLabel, crushLabel, noiseLabel, wobbleLabel, mixLabel;

    juce::ToggleButton highGainToggle;

    std::unique_ptr<SliderAttachment> driveAttachment, saturationAttachment, bassAttachment, midAttachment,
                                      trebleAttachment, outputAttachment, crushAttachment, noiseAttachment,
                                      wobbleAttachment, mixAttachment;
    std::unique_ptr<ButtonAttachment> highGainAttachment;

    float displayOutput = 0.0f;
    float displayTrash = 0.0f;
    int screenshotTicks = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkorvelVSTAudioProcessorEditor)
};
