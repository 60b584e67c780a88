#include "editor/FaceplateColours.h"
#include "editor/SkorvelVSTAudioProcessorEditor.h"

#include "BinaryData.h"

namespace
{
constexpr float frameInset = 9.0f;
constexpr float frameCornerSize = 12.0f;
constexpr float lampDiameter = 24.0f;
constexpr float lampOnLevel = 0.85f;
constexpr float lampOffLevel = 0.15f;
constexpr float lampTrashWeight = 0.7f;
constexpr float lampGlowAbove = 0.3f;

const juce::Point<float> screwCentres[] { { 27.0f, 27.0f }, { 473.0f, 27.0f }, { 27.0f, 773.0f }, { 473.0f, 773.0f } };
const juce::Rectangle<float> panels[] { { 25.0f, 114.0f, 450.0f, 125.0f },
                                        { 25.0f, 248.0f, 450.0f, 125.0f },
                                        { 25.0f, 606.0f, 450.0f, 108.0f } };
const juce::Rectangle<float> gaugeArea { 188.0f, 390.0f, 124.0f, 76.0f };
const juce::Point<float> lampCentre { 250.0f, 498.0f };

// Text boxes are whole pixels: each scaled value is truncated on its own.
void drawScaledText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, float s,
                     juce::Justification justification)
{
    g.drawText (text, (int) (box.getX() * s), (int) (box.getY() * s), (int) (box.getWidth() * s),
                (int) (box.getHeight() * s), justification, true);
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float s)
{
    const auto diameter = 13.0f * s;
    const auto head = juce::Rectangle<float> (diameter, diameter).withCentre (centre);
    const auto slotColour = juce::Colour (0xff10243d);

    g.setColour (juce::Colour (0xff031027).withAlpha (0.55f));
    g.fillEllipse (head.translated (1.2f * s, 1.8f * s));

    juce::ColourGradient shine (juce::Colours::white, head.getTopLeft(), juce::Colour (0xff26394e), head.getBottomRight(),
                                false);
    shine.addColour (0.42, juce::Colour (0xff9fb2c4));
    g.setGradientFill (std::move (shine));
    g.fillEllipse (head);

    g.setColour (slotColour);
    g.drawEllipse (head, s);
    g.drawLine (centre.x - 3.0f * s, centre.y, centre.x + 3.0f * s, centre.y, 1.15f * s);
    g.drawLine (centre.x, centre.y - 3.0f * s, centre.x, centre.y + 3.0f * s, 1.15f * s);

    g.setColour (juce::Colours::white.withAlpha (0.65f));
    g.drawLine (centre.x - 2.4f * s, centre.y - 2.4f * s, centre.x - 0.5f * s, centre.y - 0.5f * s, 0.8f * s);
}

// The lamp glows from its own level: the trash level lifted by a base that the input boost raises.
void drawOverloadLamp (juce::Graphics& g, float s, bool on, float trashLevel)
{
    using namespace FaceplateColours;

    const auto level = juce::jlimit (0.0f, 1.0f, trashLevel * lampTrashWeight + (on ? lampOnLevel : lampOffLevel));
    const auto lampColour = on ? warningRed.interpolatedWith (cyan, 0.35f)
                               : juce::Colour (0xff3b5880).interpolatedWith (cyan, trashLevel);
    const auto lamp = juce::Rectangle<float> (lampDiameter * s, lampDiameter * s).withCentre (lampCentre * s);

    g.setColour (juce::Colour (0xff040d1a));
    g.fillEllipse (lamp.expanded (2.5f * s));
    g.setColour (juce::Colour (0xff324d73));
    g.drawEllipse (lamp.expanded (2.5f * s), 1.2f * s);

    if (level > lampGlowAbove)
    {
        g.setColour (lampColour.withAlpha (level * 0.45f));
        g.fillEllipse (lamp.expanded (12.0f * s * level));
    }

    // The white highlight sits up and left of the centre; the gradient reaches past the rim,
    // so even the lamp's edge is a mix of white and the lamp colour.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.9f), 247.0f * s, 495.0f * s, lampColour,
                                             lamp.getRight(), lamp.getBottom(), true));
    g.fillEllipse (lamp);
    g.setColour (juce::Colour (0xff0b1e38));
    g.drawEllipse (lamp, s);

    g.setFont (juce::Font (juce::FontOptions (7.5f * s, juce::Font::bold)));
    g.setColour (navy.withAlpha (on ? 0.95f : 0.6f));
    drawScaledText (g, "OVERLOAD", { 200.0f, 514.0f, 100.0f, 11.0f }, s, juce::Justification::centred);
}
}

void SkorvelVSTAudioProcessorEditor::paintFaceplate (juce::Graphics& g)
{
    using namespace FaceplateColours;

    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto s = width / designWidthUnits;
    const auto frame = getLocalBounds().toFloat().reduced (frameInset * s);
    const auto frameCorner = frameCornerSize * s;

    g.fillAll (navy);

    // The illustration below is drawn with this colour's opacity, so it lets the dark background through.
    g.setColour (juce::Colour (0xff06162f).withAlpha (0.78f));
    g.fillRoundedRectangle (frame.translated (0.0f, 4.0f * s), frameCorner);

    g.saveState();
    juce::Path frameOutline;
    frameOutline.addRoundedRectangle (frame, frameCorner);
    g.reduceClipRegion (frameOutline);

    illustration = juce::ImageCache::getFromMemory (BinaryData::ravizirorudeillustration_png,
                                                    BinaryData::ravizirorudeillustration_pngSize);
    g.drawImageWithin (illustration, (int) (frameInset * s), (int) (frameInset * s),
                       (int) (width - 2.0f * frameInset * s), (int) (height - 2.0f * frameInset * s),
                       juce::RectanglePlacement::fillDestination, false);

    g.setColour (juce::Colour (0xff73a8e5).withAlpha (0.24f));
    g.fillRoundedRectangle (frame, frameCorner);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffedf5ff).withAlpha (0.58f), 0.0f, 0.0f,
                                             juce::Colour (0xffb9d2ef).withAlpha (0.32f), width, height, false));
    g.fillRoundedRectangle (frame, frameCorner);
    g.restoreState();

    g.setColour (juce::Colour (0xff061c40));
    g.drawRoundedRectangle (frame, frameCorner, 2.2f * s);
    g.setColour (juce::Colours::white.withAlpha (0.55f));
    g.drawRoundedRectangle (frame.reduced (2.0f * s), 10.0f * s, s);
    // The grain below is drawn with this colour's opacity too.
    g.setColour (juce::Colour (0xff0a3775).withAlpha (0.7f));
    g.drawRoundedRectangle (frame.reduced (5.0f * s), 8.0f * s, s);

    drawGrainOverlay (g);

    for (const auto centre : screwCentres)
        drawScrew (g, centre * s, s);

    g.setColour (navy.withAlpha (0.68f));
    g.setFont (juce::Font (juce::FontOptions (9.5f * s, juce::Font::bold)));
    drawScaledText (g, "INSPIRED BY THE CLEAN STREETS OF BRUSSELS", { 55.0f, 82.0f, 390.0f, 14.0f }, s,
                    juce::Justification::centred);

    g.setColour (knobBlue.withAlpha (0.28f));
    for (const auto& panel : panels)
        g.drawRoundedRectangle (panel * s, 8.0f * s, 1.2f * s);
}

// Everything up to the gauge depends only on the editor's size (the grain is seeded, so it does too),
// so paint draws it from an image made once per size and display scale instead of redrawing the
// illustration, gradients and grain 30 times a second. The image is copied without resampling, so
// its pixels land unchanged: the same picture as painting those steps directly when the origin lies on
// the device pixel grid, and otherwise that picture moved by at most half a device pixel, not blurred.
void SkorvelVSTAudioProcessorEditor::paint (juce::Graphics& g)
{
    using namespace FaceplateColours;

    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto imageWidth = juce::roundToInt ((float) getWidth() * pixelScale);
    const auto imageHeight = juce::roundToInt ((float) getHeight() * pixelScale);

    if (imageWidth <= 0 || imageHeight <= 0)
        return;

    if (faceplateImage.getWidth() != imageWidth || faceplateImage.getHeight() != imageHeight)
    {
        // Opaque: the faceplate's first step covers every pixel.
        faceplateImage = juce::Image (juce::Image::RGB, imageWidth, imageHeight, false);
        juce::Graphics faceplateGraphics (faceplateImage);
        faceplateGraphics.addTransform (juce::AffineTransform::scale (pixelScale));
        paintFaceplate (faceplateGraphics);
    }

    g.setColour (navy); // an image is drawn with the current colour's opacity
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (faceplateImage, juce::AffineTransform::scale (1.0f / pixelScale));
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality); // the context's default

    const auto s = (float) getWidth() / designWidthUnits;
    drawTrashMeter (g, gaugeArea * s);

    drawOverloadLamp (g, s, highGainToggle.getToggleState(), displayTrash);

    g.setFont (juce::Font (juce::FontOptions (7.0f * s, juce::Font::plain)));
    g.setColour (navy.withAlpha (0.32f));
    drawScaledText (g, "v0.0.6", { 410.0f, 784.0f, 64.0f, 10.0f }, s, juce::Justification::centredRight);
}
