/*
 * Gives the editor's stock widgets the faceplate's blue-and-cream look. The constructor sets
 * colour ids that the framework's standard drawing reads. The overrides then draw buttons, the
 * popup menu's background, the combo box and its arrow, and labels directly with a few file-local
 * colours. Drawing is in each component's own coordinates, which localArea provides from the
 * passed width and height. Button faces are chosen by state, with pressed taking priority over
 * highlighted. A label whose parent is a slider is drawn with a smaller font.
 */
#include "editor/FaceplateColours.h"
#include "editor/SkorvelLookAndFeel.h"

namespace
{
// The light text colour used on every dark blue face.
const juce::Colour cream { 0xfff7f5eb };
const juce::Colour outlineBlue { 0xff1e5cb3 };
const juce::Colour faceBlue { 0xff0f3366 };
const juce::Colour hoverBlue { 0xff184a8a };

constexpr float buttonCornerPx = 3.0f;
constexpr float comboCornerPx = 4.0f;
constexpr float labelCornerPx = 3.0f;

// A component's own bounds start at the origin, so this is all the drawing area these functions
// need.
juce::Rectangle<float> localArea (int width, int height)
{
    return { 0.0f, 0.0f, (float) width, (float) height };
}
} // namespace

SkorvelLookAndFeel::SkorvelLookAndFeel()
{
    // Labels, combo boxes and popup menus read these ids when they draw, so the colours apply
    // wherever the framework draws them itself.
    setColour (juce::Slider::textBoxTextColourId, cream);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff123b78));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff0b2a59));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff0b254c));
    setColour (juce::ComboBox::textColourId, cream);
    setColour (juce::ComboBox::outlineColourId, FaceplateColours::navy);
    setColour (juce::ComboBox::arrowColourId, FaceplateColours::cyan);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff0a1f3d));
    setColour (juce::PopupMenu::textColourId, cream);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, FaceplateColours::knobBlue);
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
}

SkorvelLookAndFeel::~SkorvelLookAndFeel() = default;

// The passed background colour is ignored; the face colour comes only from the button's state.
void SkorvelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto area = localArea (button.getWidth(), button.getHeight());

    g.setColour (FaceplateColours::shadowBlue.withAlpha (0.3f));
    // The shadow sits 1.2 pixels lower and is mostly covered by the face, leaving a thin dark edge
    // at the bottom.
    g.fillRoundedRectangle (area.translated (0.0f, 1.2f), buttonCornerPx);

    // Pressed wins over highlighted, which wins over the plain face.
    g.setColour (shouldDrawButtonAsDown        ? juce::Colour (0xff071a33)
                 : shouldDrawButtonAsHighlighted ? hoverBlue
                                                 : faceBlue);
    g.fillRoundedRectangle (area, buttonCornerPx);

    g.setColour (outlineBlue);
    g.drawRoundedRectangle (area, buttonCornerPx, 0.9f);
}

void SkorvelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (juce::Font (juce::FontOptions (11.5f, juce::Font::bold)));
    // The text lights up only while the pointer is over the button itself, whatever the face shows.
    g.setColour (button.isMouseOver (false) ? FaceplateColours::cyan : cream);
    g.drawText (button.getButtonText(), 0, 0, button.getWidth(), button.getHeight(), juce::Justification::centred, true);
}

// The width and height passed in are the menu's, so the one-pixel border traces its outer edge.
void SkorvelLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (juce::Colour (0xff081c38));
    g.setColour (juce::Colour (0xff1a4d8f));
    g.drawRect (0, 0, width, height, 1);
}

void SkorvelLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                       int, int, int, int, juce::ComboBox& box)
{
    const auto area = localArea (width, height);

    g.setColour (FaceplateColours::shadowBlue.withAlpha (0.35f));
    g.fillRoundedRectangle (area.translated (0.0f, 1.5f), comboCornerPx);

    // A vertical gradient from the face blue at the top to a darker blue at the bottom.
    juce::ColourGradient body (faceBlue, 0.0f, 0.0f, juce::Colour (0xff071b38), 0.0f, (float) height, false);

    // Passing false means only the box itself counts as hovered, not its children. A hovered or
    // pressed box gets a lighter band in the middle.
    if (isButtonDown || box.isMouseOver (false))
        body.addColour (0.5, hoverBlue);

    g.setGradientFill (body);
    g.fillRoundedRectangle (area, comboCornerPx);

    g.setColour (outlineBlue);
    g.drawRoundedRectangle (area, comboCornerPx, 1.0f);

    const auto centreY = (float) height * 0.5f;
    juce::Path arrow;
    // A downward triangle 7 pixels wide and 4.5 tall. Its apex, at width - 11.5, lies midway
    // between the top corners at width - 15 and width - 8.
    arrow.startNewSubPath ((float) (width - 15), centreY - 2.0f);
    arrow.lineTo ((float) width - 8.0f, centreY - 2.0f);
    arrow.lineTo ((float) width - 11.5f, centreY + 2.5f);
    arrow.closeSubPath();

    g.setColour (FaceplateColours::cyan);
    g.fillPath (arrow);
}

void SkorvelLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The right-hand 24 pixels stay clear for the arrow.
    label.setBounds (10, 1, box.getWidth() - 34, box.getHeight() - 2);

    // 85% of the box height, capped at 16. A 28-pixel box gives 23.8, so 16 is used.
    const auto fontHeight = juce::jmin ((float) box.getHeight() * 0.85f, 16.0f);
    label.setFont (juce::Font (withDefaultMetrics (juce::FontOptions (fontHeight, juce::Font::plain))));
}

void SkorvelLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // While a value is typed only the framework's text editor should be seen.
    if (label.isBeingEdited())
        return;

    // The fill and text colours come from the label's colour ids, so each label can still set its
    // own.
    g.setColour (label.findColour (juce::Label::backgroundColourId));
    g.fillRoundedRectangle (localArea (label.getWidth(), label.getHeight()), labelCornerPx);

    g.setColour (label.findColour (juce::Label::textColourId));

    // A knob's value box is a label inside the slider; its number is set smaller than the captions.
    auto font = label.getFont();

    // Only labels inside a slider shrink. A 14-pixel font draws at 10.5; caption labels keep their
    // size.
    if (dynamic_cast<juce::Slider*> (label.getParentComponent()) != nullptr)
        font.setHeight (font.getHeight() * 0.75f);

    g.setFont (font);
    // Drawn with the label's own justification, clipped to its bounds.
    g.drawText (label.getText(), 0, 0, label.getWidth(), label.getHeight(), label.getJustificationType(), true);
}
