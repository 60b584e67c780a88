/*
 * Lays out the editor's widgets and builds the faceplate's grain. On each resize, resized first
 * rebuilds the grain image, then empties the kept faceplate image. The widgets are then placed
 * from fixed coordinates in design units, scaled by the width over designWidthUnits. Emptying
 * faceplateImage matters because paint only rebuilds the faceplate when the image's size differs
 * from the wanted size, and an empty image is zero by zero. paintFaceplate stamps the grain
 * through drawGrainOverlay, so the rebuilt faceplate picks up the new grain.
 */
#include "editor/FaceplateColours.h"
#include "editor/SkorvelVSTAudioProcessorEditor.h"

#include <cmath>

namespace
{
// A fixed seed keeps the grain identical on every rebuild and in every editor.
constexpr juce::int64 grainSeed = 1397444434;
// The stroke count is fixed, so a larger window gets the same 180 strokes spread over more area.
constexpr int grainStrokeCount = 180;
constexpr float grainMinLengthPx = 2.0f;
// nextFloat lies in [0, 1), so a stroke's length falls in [2, 16) pixels.
constexpr float grainLengthRangePx = 14.0f;
constexpr float grainMinAlpha = 0.012f;
// Alpha falls in [0.012, 0.037), so each stroke only faintly darkens the faceplate.
constexpr float grainAlphaRange = 0.025f;
constexpr float grainThicknessPx = 0.6f;
} // namespace

void SkorvelVSTAudioProcessorEditor::resized()
{
    rebuildGrainOverlay();
    faceplateImage = {}; // the kept faceplate holds the old size's grain and geometry

    // Example: with s = 1.5, bassSlider's x of 65 becomes 98 (97.5 rounded away from zero) and its
    // width of 96 becomes 144.
    const auto s = (float) getWidth() / designWidthUnits;

    // Each value is scaled and rounded on its own, so an edge is never a sum of rounded values.
    const auto scaleCoordinate = [s] (float v) { return (int) std::roundf (v * s); };

    // Holds a reference to an editor member, so the table is only valid during this call.
    struct Placement
    {
        juce::Component& widget;
        float x, y, width, height;
    };

    // The knob rows sit inside the panels that paintFaceplate outlines. For example, the first
    // panel spans y 114 to 239 and holds knobs from 121 to 217 and captions from 220 to 238.
    const Placement placements[] {
        { logo,             55.0f,  17.0f,  390.0f, 64.0f },
        { bassSlider,       65.0f,  121.0f, 96.0f,  96.0f },
        { midSlider,        201.0f, 121.0f, 96.0f,  96.0f },
        { trebleSlider,     337.0f, 121.0f, 96.0f,  96.0f },
        { bassLabel,        63.0f,  220.0f, 100.0f, 18.0f },
        { midLabel,         199.0f, 220.0f, 100.0f, 18.0f },
        { trebleLabel,      335.0f, 220.0f, 100.0f, 18.0f },
        { crushSlider,      65.0f,  255.0f, 96.0f,  96.0f },
        { noiseSlider,      201.0f, 255.0f, 96.0f,  96.0f },
        { wobbleSlider,     337.0f, 255.0f, 96.0f,  96.0f },
        { crushLabel,       63.0f,  354.0f, 100.0f, 18.0f },
        { noiseLabel,       199.0f, 354.0f, 100.0f, 18.0f },
        { wobbleLabel,      335.0f, 354.0f, 100.0f, 18.0f },
        { driveSlider,      22.0f,  390.0f, 160.0f, 160.0f },
        { saturationSlider, 318.0f, 390.0f, 160.0f, 160.0f },
        { driveLabel,       42.0f,  574.0f, 120.0f, 20.0f },
        { saturationLabel,  291.0f, 574.0f, 200.0f, 20.0f },
        { highGainToggle,   192.0f, 538.0f, 116.0f, 50.0f },
        { outputSlider,     125.0f, 614.0f, 80.0f,  80.0f },
        { mixSlider,        295.0f, 614.0f, 80.0f,  80.0f },
        { outputLabel,      115.0f, 702.0f, 100.0f, 14.0f },
        { mixLabel,         285.0f, 702.0f, 100.0f, 14.0f },
        { prevButton,       123.0f, 748.0f, 26.0f,  28.0f },
        { presetBox,        153.0f, 748.0f, 190.0f, 28.0f },
        { nextButton,       347.0f, 748.0f, 26.0f,  28.0f },
    };

    for (const auto& p : placements)
        p.widget.setBounds (scaleCoordinate (p.x), scaleCoordinate (p.y),
                            scaleCoordinate (p.width), scaleCoordinate (p.height));
}

void SkorvelVSTAudioProcessorEditor::rebuildGrainOverlay()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // With no area there is nothing to draw into, so the previous overlay, if any, is kept.
    if (w <= 0 || h <= 0)
        return;

    // Cleared to transparent, so only the strokes darken the faceplate beneath.
    grainOverlay = juce::Image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (grainOverlay);
    juce::Random random (grainSeed);

    const auto widthPx = (float) w;
    const auto heightPx = (float) h;

    // The draws are separate statements: their order fixes which stroke the seed produces.
    for (int i = 0; i < grainStrokeCount; ++i)
    {
        const auto x = random.nextFloat() * widthPx;
        const auto y = random.nextFloat() * heightPx;
        const auto length = random.nextFloat() * grainLengthRangePx + grainMinLengthPx;
        const auto alpha = random.nextFloat() * grainAlphaRange + grainMinAlpha;
        g.setColour (FaceplateColours::navy.withAlpha (alpha));
        // The end point moves by -1 to +1 pixels, so strokes stay nearly horizontal. For example,
        // y = 100 and a draw of 0.25 give y2 = 99.5.
        const auto y2 = (y + 2.0f * random.nextFloat()) - 1.0f;
        g.drawLine (x, y, x + length, y2, grainThicknessPx);
    }
}

void SkorvelVSTAudioProcessorEditor::drawGrainOverlay (juce::Graphics& g)
{
    // The overlay stays invalid until a resize with a positive size, so nothing is drawn before
    // then.
    if (grainOverlay.isValid())
        g.drawImageAt (grainOverlay, 0, 0);
}
