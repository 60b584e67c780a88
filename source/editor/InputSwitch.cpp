/*
 * Draws the toggle button as a labelled slide switch: an INPUT caption on top, a rounded track
 * centred in the button, a knob at the left end when off and the right end when on, and LO and HI
 * marks beside the track, with the active side brighter. All sizes are fixed pixels; only the
 * horizontal centring depends on the button's width. For example, a width of 116 puts the track at
 * x 33 to 83 and the knob's centre at 46 (off) or 70 (on).
 */
#include "editor/FaceplateColours.h"
#include "editor/SkorvelLookAndFeel.h"

namespace
{
constexpr float trackWidth = 50.0f;
// The track spans y 19 to 45. The knob, at y 22 with diameter 20, spans 22 to 42, so both centre
// on y 32.
constexpr float trackTop = 19.0f;
constexpr float trackHeight = 26.0f;
constexpr float knobInset = 13.0f; // from a track end to the knob's centre
constexpr float knobDiameter = 20.0f;
constexpr int markGap = 3; // between a mark and the track
constexpr int markTop = 23;
constexpr int markHeight = 18;
constexpr float brightMarkAlpha = 0.95f;
constexpr float dimMarkAlpha = 0.55f;
}

// The hover and pressed flags are ignored, so the switch looks the same whatever the pointer does.
void SkorvelLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    using namespace FaceplateColours;

    const auto width = button.getWidth();
    const auto on = button.getToggleState();
    const auto left = (float) width * 0.5f - trackWidth * 0.5f;
    const juce::Rectangle<float> track (left, trackTop, trackWidth, trackHeight);
    // The knob sits knobInset from the end it rests against: left + 50 - 13 when on, left + 13
    // when off.
    const auto knobCentreX = on ? left + trackWidth - knobInset : left + knobInset;
    const juce::Rectangle<float> knob (knobCentreX - knobDiameter * 0.5f, 22.0f, knobDiameter, knobDiameter);
    const auto cornerSize = trackHeight * 0.5f;

    g.setFont (juce::Font (juce::FontOptions (10.0f, juce::Font::bold)));
    g.setColour (navy);
    g.drawText ("INPUT", 0, 0, width, 14, juce::Justification::centred, true);

    g.setColour (shadowBlue.withAlpha (0.32f));
    g.fillRoundedRectangle (track.translated (0.0f, 2.0f), cornerSize);

    // The on state uses a brighter blue gradient than off, so the track's colour also shows the
    // state.
    g.setGradientFill (juce::ColourGradient (juce::Colour (on ? 0xff155bc7 : 0xff1556a8), track.getTopLeft(),
                                             juce::Colour (on ? 0xff073a87 : 0xff0a326c), track.getBottomRight(),
                                             false));
    g.fillRoundedRectangle (track, cornerSize);

    g.setColour (navy.withAlpha (0.65f));
    g.drawRoundedRectangle (track, cornerSize, 1.2f);

    g.setColour (shadowBlue.withAlpha (0.38f));
    // The shadow is offset down and right, then covered by the knob so only its lower edge shows.
    g.fillEllipse (knob.translated (0.8f, 1.4f));

    g.setGradientFill (juce::ColourGradient (juce::Colours::white, knob.getTopLeft(),
                                             capShade, knob.getBottomRight(), false));
    g.fillEllipse (knob);

    g.setColour (juce::Colour (0xff173d6f));
    g.drawEllipse (knob, 1.0f);

    // The marks' boxes are whole pixels: an odd width drops the track's half pixel.
    const auto trackLeft = (int) left;
    // Example: a width of 117 gives left 33.5, so trackLeft is 33 and trackRight is 83. The LO box
    // is then 30 wide, and HI starts at 86 with width 31.
    const auto trackRight = (int) (left + trackWidth);
    g.setFont (juce::Font (juce::FontOptions (8.5f, juce::Font::bold)));
    // LO is bright while the switch is off and HI while it is on.
    g.setColour (navy.withAlpha (on ? dimMarkAlpha : brightMarkAlpha));
    g.drawText ("LO", 0, markTop, trackLeft - markGap, markHeight, juce::Justification::centredRight, true);
    g.setColour (navy.withAlpha (on ? brightMarkAlpha : dimMarkAlpha));
    g.drawText ("HI", trackRight + markGap, markTop, width - trackRight - markGap, markHeight,
                juce::Justification::centredLeft, true);
}
