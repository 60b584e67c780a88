/*
 * Draws the trash meter into the given rectangle, using the two display values the editor holds.
 * The case is drawn first as a drop shadow, a gradient and an outline, followed by a light face
 * tinted cyan in proportion to displayTrash. Under a clip to the face come the scale arc with its
 * red zone, the ticks, the caption, the needle placed by displayOutput and the hub. The gloss is
 * painted over the face after the clip is restored.
 */
#include "editor/FaceplateColours.h"
#include "editor/SkorvelVSTAudioProcessorEditor.h"

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// The scale spans ±0.22π (about ±39.6°). scaleSpan must stay at twice this value so that values 0
// and 1 land on the two ends.
constexpr float scaleHalfAngle = 0.22f * pi; // the scale runs from -scaleHalfAngle to +scaleHalfAngle
constexpr float scaleSpan = 0.44f * pi;
// The red zone starts at 0.08π, which is the value (0.08 + 0.22) / 0.44 ≈ 0.68 on the 0-to-1
// scale.
constexpr float redZoneStartAngle = 0.08f * pi;
constexpr int numTicks = 11;
// With 11 ticks, tick i stands for the value i / 10, so ticks 8, 9 and 10 (0.8 to 1.0) are drawn
// red.
constexpr int firstRedTick = 8;
constexpr float redNeedleAbove = 0.75f;
constexpr float caseCornerSize = 6.0f;
constexpr float faceCornerSize = 4.0f;

float valueToAngle (float value)
{
    // JUCE measures these angles clockwise from 12 o'clock, so 0 maps to −0.22π, 0.5 maps to 0
    // (straight up) and 1 maps to +0.22π.
    return value * scaleSpan - scaleHalfAngle;
}
}

void SkorvelVSTAudioProcessorEditor::drawTrashMeter (juce::Graphics& g, juce::Rectangle<float> area)
{
    using namespace FaceplateColours;

    const auto face = area.reduced (3.5f);
    // The pivot sits below the face, so only the upper part of the scale circle shows.
    const juce::Point<float> pivot (face.getX() + face.getWidth() * 0.5f, face.getBottom() + face.getHeight() * 0.45f);
    const auto scaleRadius = face.getHeight() * 1.05f;

    g.setColour (juce::Colour (0xff041024).withAlpha (0.6f));
    g.fillRoundedRectangle (area.translated (1.5f, 2.5f), caseCornerSize);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1b437e), area.getTopLeft(),
                                             juce::Colour (0xff06162f), area.getBottomRight(), false));
    g.fillRoundedRectangle (area, caseCornerSize);

    g.setColour (navy);
    g.drawRoundedRectangle (area, caseCornerSize, 1.2f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe8f1fc), face.getTopLeft(),
                                             juce::Colour (0xffb9cfe8), face.getBottomRight(), false));
    g.fillRoundedRectangle (face, faceCornerSize);

    // The tint's alpha is 0.08 + 0.25 × displayTrash, so 0 gives 0.08 and 1 gives 0.33, and the
    // alpha is capped at 1 from about 3.7 upward.
    g.setColour (cyan.withAlpha (juce::jlimit (0.0f, 1.0f, displayTrash * 0.25f + 0.08f)));
    g.fillRoundedRectangle (face, faceCornerSize);

    // The saved state limits the face clip to the scale, ticks, caption, needle and hub;
    // restoreState removes it before the gloss is drawn.
    g.saveState();
    g.reduceClipRegion (face.toNearestInt());

    const auto strokeArc = [&] (float fromAngle, float toAngle, juce::Colour colour, float thickness)
    {
        juce::Path arc;
        arc.addCentredArc (pivot.x, pivot.y, scaleRadius, scaleRadius, 0.0f, fromAngle, toAngle, true);
        g.setColour (colour);
        g.strokePath (arc, juce::PathStrokeType (thickness));
    };
    strokeArc (-scaleHalfAngle, redZoneStartAngle, navy.withAlpha (0.75f), 2.0f);
    strokeArc (redZoneStartAngle, scaleHalfAngle, warningRed, 2.5f);

    for (int i = 0; i < numTicks; ++i)
    {
        const auto tickAngle = valueToAngle ((float) i / (float) (numTicks - 1));
        // The even ticks (0, 2, … 10) are major, which makes six long, thick ticks and five short
        // ones.
        const auto major = i % 2 == 0;
        g.setColour (i >= firstRedTick ? warningRed : navy.withAlpha (0.8f));
        g.drawLine (juce::Line<float> (pivot.getPointOnCircumference (scaleRadius - 2.0f, tickAngle),
                                       pivot.getPointOnCircumference (scaleRadius + (major ? 5.0f : 3.0f), tickAngle)),
                    major ? 1.4f : 0.9f);
    }

    g.setFont (juce::Font (juce::FontOptions (8.0f, juce::Font::bold)));
    g.setColour (navy.withAlpha (0.85f));
    g.drawText ("TRASH LEVEL", (int) face.getX(), (int) (face.getY() + 3.0f), (int) face.getWidth(), 11,
                juce::Justification::centred, true);

    // Clamping keeps the needle within the scale whatever level displayOutput holds.
    const auto value = juce::jlimit (0.0f, 1.0f, displayOutput);
    // The tip reaches 4 px past the arc, and the face clip trims anything that would go beyond the
    // face.
    const auto tip = pivot.getPointOnCircumference (scaleRadius + 4.0f, valueToAngle (value));
    const juce::Point<float> shadowOffset (1.0f, 1.0f);
    g.setColour (juce::Colour (0xff061324).withAlpha (0.4f));
    g.drawLine (juce::Line<float> (pivot + shadowOffset, tip + shadowOffset), 1.8f);
    g.setColour (value > redNeedleAbove ? warningRed : juce::Colour (0xff12243d));
    g.drawLine (juce::Line<float> (pivot, tip), 1.6f);

    // The hub sits on the face's bottom edge, straight above the pivot; the clip leaves half of it.
    const juce::Rectangle<float> hub (pivot.x - 4.5f, face.getBottom() - 4.5f, 9.0f, 9.0f);
    g.setColour (juce::Colour (0xff081a36));
    g.fillEllipse (hub);
    g.setColour (cyan);
    g.drawEllipse (hub, 0.8f);

    g.restoreState();

    juce::Path gloss;
    // The gloss covers the top 40% of the face, inset by 1 px on each side.
    gloss.addRoundedRectangle (face.getX() + 1.0f, face.getY() + 1.0f, face.getWidth() - 2.0f, face.getHeight() * 0.4f,
                               3.0f, 3.0f, true, true, true, true);
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    g.fillPath (gloss);
}
