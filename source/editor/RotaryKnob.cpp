/*
 * Draws a rotary slider as a blue knob with a value scale. A ring of ticks around the body lights
 * up to the current value. Over a drop shadow sits a twelve-pointed body with fixed grooves, then
 * a cap with its own shadow, gradient and highlight arc. A pointer turned to the value angle is
 * drawn last. The accent colour for lit ticks and the pointer turns cyan while the pointer is over
 * the slider or dragging it. Every size follows the smaller side of the trimmed area.
 */
#include "editor/FaceplateColours.h"
#include "editor/SkorvelLookAndFeel.h"

namespace
{
// 21 ticks give 20 equal steps of 5% of the range. Ticks 0, 5, 10, 15 and 20 are the long ones.
constexpr int numScaleTicks = 21;
constexpr int majorTickEvery = 5;
// Alternating between two radii makes 24 vertices into 12 points.
constexpr int numBodyVertices = 24;
constexpr int numGrooves = 12;
constexpr int numLitGrooves = 5; // the grooves from straight up clockwise catch the light
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr float pi = juce::MathConstants<float>::pi;
}

void SkorvelLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    using namespace FaceplateColours;

    // The scale ticks reach beyond the body, so the body keeps clear of the area's edges.
    const auto area = juce::Rectangle<float> ((float) x, (float) y, (float) width, (float) height)
                          .withTrimmedTop (18.0f)
                          .withTrimmedBottom (12.0f)
                          .reduced (7.0f);
    // Example: a 96 by 96 slider trims to 82 wide and 52 tall, so the knob is 52 across with
    // radius 26.
    const auto size = juce::jmin (area.getWidth(), area.getHeight());
    const auto knob = area.withSizeKeepingCentre (size, size);
    const auto radius = size / 2.0f;
    const auto centre = knob.getTopLeft() + juce::Point<float> (radius, radius);
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const auto hovered = slider.isMouseOverOrDragging();
    const auto accent = hovered ? cyan : knobBlue;

    // As getPointOnCircumference measures angles, zero points straight up and angles grow
    // clockwise.
    const auto radialLine = [centre] (float lineAngle, float fromRadius, float toRadius)
    {
        return juce::Line<float> (centre.getPointOnCircumference (fromRadius, lineAngle),
                                  centre.getPointOnCircumference (toRadius, lineAngle));
    };

    for (int i = 0; i < numScaleTicks; ++i)
    {
        const auto t = (float) i / (float) (numScaleTicks - 1);
        // Tick i lights once sliderPos reaches i/20. At 0.5, ticks 0 to 10 (11 of 21) are lit; at
        // 0, only the first one.
        const auto lit = sliderPos >= t;
        // Every tick starts 8 pixels outside the body. Major ticks reach 18 pixels out and minor
        // ones 14.
        const auto outer = radius + (i % majorTickEvery == 0 ? 18.0f : 14.0f);
        g.setColour (lit ? accent : juce::Colour (0xff8b9bb1));
        g.drawLine (radialLine (rotaryStartAngle + t * (rotaryEndAngle - rotaryStartAngle), radius + 8.0f, outer),
                    lit ? 2.2f : 1.2f);
    }

    g.setColour (shadowBlue.withAlpha (0.38f));
    g.fillEllipse (knob.translated (2.5f, 4.0f).expanded (1.5f));

    juce::Path body;
    for (int k = 0; k < numBodyVertices; ++k)
    {
        // Even vertices lie on the full radius and odd ones at 89% of it, so the tips fall every
        // 30 degrees, starting straight up.
        const auto vertex = centre.getPointOnCircumference (k % 2 == 0 ? radius : 0.89f * radius,
                                                            (float) k * twoPi / (float) numBodyVertices);
        if (k == 0)
            body.startNewSubPath (vertex);
        else
            body.lineTo (vertex);
    }
    body.closeSubPath();

    juce::ColourGradient bodyFill (juce::Colour (hovered ? 0xff66a7ff : 0xff4d91e7), knob.getTopLeft(),
                                   juce::Colour (0xff041733), knob.getBottomRight(), false);
    bodyFill.addColour (0.32, juce::Colour (0xff1b62ba));
    bodyFill.addColour (0.68, juce::Colour (0xff0b3470));
    g.setGradientFill (std::move (bodyFill));
    g.fillPath (body);

    for (int j = 0; j < numGrooves; ++j)
    {
        g.setColour (j < numLitGrooves ? juce::Colours::white.withAlpha (0.18f)
                                       : juce::Colour (0xff020b1c).withAlpha (0.22f));
        // The grooves depend only on j, not on the value, so they stay still while the pointer
        // turns.
        g.drawLine (radialLine ((float) j * twoPi / (float) numGrooves, 0.76f * radius, 0.93f * radius), 1.2f);
    }

    // The cap is inset by 0.31 of the radius on each side. With radius 26 it is 35.88 across.
    const auto cap = knob.reduced (0.31f * radius);
    const auto capSize = cap.getWidth();

    g.setColour (juce::Colour (0xff020d20).withAlpha (0.55f));
    g.fillEllipse (cap.translated (1.2f, 2.0f).expanded (1.0f));

    // A radial gradient centred up and left of the middle, fading to capShade at the cap's lower
    // right corner.
    juce::ColourGradient capFill (juce::Colours::white, centre.x - 0.2f * capSize, centre.y - 0.25f * capSize,
                                  capShade, cap.getRight(), cap.getBottom(), true);
    capFill.addColour (0.72, juce::Colour (0xffedf5ff));
    g.setGradientFill (std::move (capFill));
    g.fillEllipse (cap);

    g.setColour (juce::Colour (0xff062c66));
    g.drawEllipse (cap, 1.8f);

    juce::Path highlight;
    // The arc runs from about 212 to 310 degrees clockwise from straight up, along the cap's left
    // side, at 42% of its diameter.
    highlight.addCentredArc (centre.x, centre.y, 0.42f * capSize, 0.42f * capSize, 0.0f, 1.18f * pi, 1.72f * pi, true);
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    g.strokePath (highlight, juce::PathStrokeType (1.4f));

    // Built pointing straight up around the origin, then turned to the value and moved onto the cap.
    juce::Path pointer;
    // A bar 4.4 wide centred on x = 0. It starts 5 pixels below the cap's top edge and runs 35% of
    // the cap's diameter toward the centre.
    pointer.addRoundedRectangle (-2.2f, 5.0f - capSize / 2.0f, 4.4f, 0.35f * capSize, 2.0f, 2.0f,
                                 true, true, true, true);
    g.setColour (accent);
    // It is rotated about the origin first, so it pivots around its own centre line, then moved
    // onto the knob's centre.
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (centre.x, centre.y));
}
