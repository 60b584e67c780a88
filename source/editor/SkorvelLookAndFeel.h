/*
 * Declares a look-and-feel based on JUCE's LookAndFeel_V4 that replaces the drawing of text
 * buttons and their captions, toggle buttons, popup menu backgrounds, combo boxes and their text
 * placement, labels and rotary sliders.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SkorvelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    SkorvelLookAndFeel();
    ~SkorvelLookAndFeel() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;
    /* Decides where the combo box's own label sits inside the box, alongside the box drawing above
       it. */
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

    void drawLabel (juce::Graphics& g, juce::Label& label) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    /* The editor holds one instance as a member, and its widgets point at it until the editor's
       destructor clears them. */
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkorvelLookAndFeel)
};
