/*
 * Builds the plugin editor's widgets and binds them to the processor's parameter tree. Each
 * slider, label, toggle, preset box and arrow button is given the shared look-and-feel member, and
 * each control is then tied to its parameter id through an attachment. The arrow buttons and the
 * box only change the selection, and the box's change handler turns a selected id into a preset
 * index for the processor. The constructor fixes the size and starts the timer only after every
 * widget exists, and the destructor stops the timer before releasing the look-and-feel from each
 * widget.
 */
#include "editor/FaceplateColours.h"
#include "editor/SkorvelVSTAudioProcessorEditor.h"

#include <BinaryData.h>

namespace
{
constexpr int editorWidthPx = 500;
constexpr int editorHeightPx = 800;
// A 33 ms interval gives about 30 timer ticks a second (1000 / 33 ≈ 30.3).
constexpr int meterIntervalMs = 33;
// Passed to the TooltipWindow as the hover delay before a tooltip appears.
constexpr int tooltipDelayMs = 500;

constexpr int valueBoxWidthPx = 68;
constexpr int valueBoxHeightPx = 22;
constexpr float captionFontHeightPx = 13.5f;

// The knobs sweep clockwise from lower left over the top to lower right, leaving the gap at the bottom.
constexpr float knobStartAngleRad = juce::MathConstants<float>::pi * 1.2f;
// The sweep spans 2.8π − 1.2π = 1.6π (288°), which leaves a 0.4π (72°) gap centred on the bottom.
constexpr float knobEndAngleRad = juce::MathConstants<float>::pi * 2.8f;
} // namespace

SkorvelVSTAudioProcessorEditor::SkorvelVSTAudioProcessorEditor (SkorvelVSTAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      audioProcessor (processorToEdit),
      tooltipWindow (this, tooltipDelayMs)
{
    // The default values passed here are the same as the parameter defaults in the layout and the
    // first preset, so alt-double-click and a fresh instance agree.
    const auto setupSlider = [this] (juce::Slider& slider, const juce::String& suffix, double defaultValue,
                                     const juce::String& tooltip)
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, valueBoxWidthPx, valueBoxHeightPx);
        slider.setTextValueSuffix (suffix);
        slider.setLookAndFeel (&lnf);
        // The true argument stops a drag at either end instead of wrapping round from maximum to
        // minimum.
        slider.setRotaryParameters (knobStartAngleRad, knobEndAngleRad, true);
        // The default is in the slider's plain unit, because the attachment gives the slider the
        // parameter's own range.
        slider.setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::altModifier);
        slider.setTooltip (tooltip);
        addAndMakeVisible (slider);
    };

    const auto setupLabel = [this] (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setFont (juce::Font (juce::FontOptions (captionFontHeightPx, juce::Font::bold)));
        label.setColour (juce::Label::textColourId, FaceplateColours::navy);
        label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label.setLookAndFeel (&lnf);
        addAndMakeVisible (label);
    };

    // onlyReduceInSize lets the logo shrink to fit its bounds but never be scaled above its pixel
    // size.
    logo.setImage (juce::ImageCache::getFromMemory (BinaryData::Skorvel_VST_png, BinaryData::Skorvel_VST_pngSize));
    logo.setImagePlacement (juce::RectanglePlacement (juce::RectanglePlacement::centred
                                                      | juce::RectanglePlacement::onlyReduceInSize));
    addAndMakeVisible (logo);

    // The row only changes the selection; the box's own (asynchronous) change notification applies the preset.
    populatePresetBox();
    presetBox.setLookAndFeel (&lnf);
    presetBox.setTooltip ("Select a Brussels municipal distortion preset");
    // Item ids are 1-based, so id 3 applies preset index 2, and id 0 (nothing selected) applies
    // nothing.
    presetBox.onChange = [this]
    {
        const auto id = presetBox.getSelectedId();

        if (id > 0)
            audioProcessor.applyPreset (id - 1);
    };
    addAndMakeVisible (presetBox);

    prevButton.setLookAndFeel (&lnf);
    prevButton.setTooltip ("Previous preset");
    prevButton.onClick = [this]
    {
        const auto id = presetBox.getSelectedId();
        // This wraps at the start: with 23 items, id 1 goes to 23, and id 0 also goes to the last
        // item because 0 > 1 fails.
        presetBox.setSelectedId (id > 1 ? id - 1 : presetBox.getNumItems(), juce::sendNotificationAsync);
    };
    addAndMakeVisible (prevButton);

    nextButton.setLookAndFeel (&lnf);
    nextButton.setTooltip ("Next preset");
    nextButton.onClick = [this]
    {
        const auto id = presetBox.getSelectedId();
        // This wraps at the end: id 23 of 23 goes back to 1, and id 0 goes to 1 because 0 < 23
        // holds.
        presetBox.setSelectedId (id < presetBox.getNumItems() ? id + 1 : 1, juce::sendNotificationAsync);
    };
    addAndMakeVisible (nextButton);

    setupSlider (driveSlider, " dB", 8.0, "Drive: Up to +36 dB of input gain before distortion.");
    setupSlider (saturationSlider, " %", 65.0, "Saturation: Soft clipping curve texture and harmonics.");
    setupSlider (bassSlider, " dB", 4.0, "Bass: Low shelf filter at 120 Hz.");
    setupSlider (midSlider, " dB", 1.5, "Mid: Bell peak filter at 850 Hz.");
    setupSlider (trebleSlider, " dB", -4.0, "Treble: High shelf filter at 4.2 kHz.");
    setupSlider (outputSlider, " dB", 0.0, "Output: Master output trim level (-24 to +12 dB).");
    setupSlider (crushSlider, " %", 0.0, "Crush: Digital debris bit depth reduction.");
    setupSlider (noiseSlider, " %", 0.0, "Noise: Level-aware broadband municipal hiss.");
    setupSlider (wobbleSlider, " %", 0.0, "Wobble: Unstable modulated delay pitch drift.");
    setupSlider (mixSlider, " %", 100.0, "Dry/Wet: Balance between clean and trashed signal.");

    setupLabel (driveLabel, "DRIVE");
    setupLabel (saturationLabel, "SATURATION");
    setupLabel (bassLabel, "BASS");
    setupLabel (midLabel, "MID");
    setupLabel (trebleLabel, "TREBLE");
    setupLabel (outputLabel, "OUTPUT");
    setupLabel (crushLabel, "CRUSH");
    setupLabel (noiseLabel, "NOISE");
    setupLabel (wobbleLabel, "WOBBLE");
    setupLabel (mixLabel, "DRY/WET");

    // The toggle flips its own state on click, and its attachment carries that state to the
    // parameter.
    highGainToggle.setClickingTogglesState (true);
    highGainToggle.setLookAndFeel (&lnf);
    highGainToggle.setTooltip ("HI/LO Input: +12 dB pre-distortion boost for aggressive clipping.");
    addAndMakeVisible (highGainToggle);

    // The ids must match those in the parameter layout. The attachments are declared after the
    // widgets, so they are destroyed before the controls they hold.
    auto& tree = audioProcessor.parameters;
    driveAttachment = std::make_unique<SliderAttachment> (tree, "drive", driveSlider);
    saturationAttachment = std::make_unique<SliderAttachment> (tree, "saturation", saturationSlider);
    bassAttachment = std::make_unique<SliderAttachment> (tree, "bass", bassSlider);
    midAttachment = std::make_unique<SliderAttachment> (tree, "mid", midSlider);
    trebleAttachment = std::make_unique<SliderAttachment> (tree, "treble", trebleSlider);
    outputAttachment = std::make_unique<SliderAttachment> (tree, "output", outputSlider);
    crushAttachment = std::make_unique<SliderAttachment> (tree, "crush", crushSlider);
    noiseAttachment = std::make_unique<SliderAttachment> (tree, "noise", noiseSlider);
    wobbleAttachment = std::make_unique<SliderAttachment> (tree, "wobble", wobbleSlider);
    mixAttachment = std::make_unique<SliderAttachment> (tree, "mix", mixSlider);
    highGainAttachment = std::make_unique<ButtonAttachment> (tree, "highGain", highGainToggle);

    // The fixed 500-pixel width equals designWidthUnits, so the design grid is drawn at a scale of
    // 1.
    setResizable (false, false);
    setSize (editorWidthPx, editorHeightPx);
    startTimer (meterIntervalMs);
}

SkorvelVSTAudioProcessorEditor::~SkorvelVSTAudioProcessorEditor()
{
    // Stopping the timer first means no callback can run while the widgets are being taken apart.
    stopTimer();

    // Every widget lets go of the look-and-feel before teardown begins.
    for (auto* widget : std::initializer_list<juce::Component*> {
             &driveSlider, &saturationSlider, &bassSlider, &midSlider, &trebleSlider,
             &outputSlider, &crushSlider, &noiseSlider, &wobbleSlider, &mixSlider,
             &driveLabel, &saturationLabel, &bassLabel, &midLabel, &trebleLabel,
             &outputLabel, &crushLabel, &noiseLabel, &wobbleLabel, &mixLabel,
             &highGainToggle, &presetBox, &prevButton, &nextButton })
        widget->setLookAndFeel (nullptr);
}
