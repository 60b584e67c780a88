/*
 * Checks a look-and-feel's colours and drawing by rendering each drawing call into a transparent
 * ARGB image and then reading pixels. render runs a drawing lambda on a fresh image. sameImages
 * compares two images pixel by pixel, inkOf reduces an image to its inked row span and most opaque
 * pixel, and expectColourNear checks each channel within a tolerance. Each test gets its own
 * fixture object. One test records drawing calls through a recording context instead, so it can
 * read a font height exactly.
 */
#include <gtest/gtest.h>

#include "FaceplateRecording.h"
#include "editor/SkorvelLookAndFeel.h"

namespace
{
template <typename Draw>
juce::Image render (int width, int height, Draw&& draw)
{
    // The clear flag starts every pixel fully transparent, so any non-zero alpha afterwards came
    // from draw.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

// The pixel loop runs over a's dimensions. A true result needs every pixel of a to match b at the
// same position and the bounds to agree.
bool sameImages (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return a.getBounds() == b.getBounds();
}

// Rows holding ink, and the colour of the most opaque pixel: enough to compare text sizes and colours.
struct Ink
{
    // The inclusive span from the topmost to the bottommost row with any ink, not a count of inked
    // rows.
    int rows = 0;
    // Starts as a default-constructed colour and is replaced only on a strictly higher alpha, so
    // among equally opaque pixels the first one scanned wins.
    juce::Colour strongest;
};

Ink inkOf (const juce::Image& image)
{
    Ink ink;
    // Top starts past the last row and bottom at -1, so an image with no ink gives a non-positive
    // span. For example, a 28-row blank image gives -1 - 28 + 1 = -28. Ink on rows 10 to 17 gives
    // 8.
    int top = image.getHeight(), bottom = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            if (pixel.getAlpha() > 0)
            {
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
            if (pixel.getAlpha() > ink.strongest.getAlpha())
                ink.strongest = pixel;
        }

    ink.rows = bottom - top + 1;
    return ink;
}

// A tolerance of 0 demands an exact channel match. Each failure prints the actual colour with its
// alpha.
void expectColourNear (juce::Colour actual, juce::uint32 expectedArgb, int tolerance = 1)
{
    const juce::Colour expected (expectedArgb);
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), tolerance) << actual.toDisplayString (true).toStdString();
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << actual.toDisplayString (true).toStdString();
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << actual.toDisplayString (true).toStdString();
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << actual.toDisplayString (true).toStdString();
}

struct LookAndFeelTest : testing::Test
{
    SkorvelLookAndFeel lnf;
};
} // namespace

TEST_F (LookAndFeelTest, ColourTable)
{
    const std::pair<int, juce::uint32> table[] {
        { juce::Slider::textBoxTextColourId, 0xfff7f5eb },
        { juce::Slider::textBoxBackgroundColourId, 0xff123b78 },
        { juce::Slider::textBoxOutlineColourId, 0xff0b2a59 },
        { juce::ComboBox::backgroundColourId, 0xff0b254c },
        { juce::ComboBox::textColourId, 0xfff7f5eb },
        { juce::ComboBox::outlineColourId, 0xff10264a },
        { juce::ComboBox::arrowColourId, 0xff5ec8ff },
        { juce::PopupMenu::backgroundColourId, 0xff0a1f3d },
        { juce::PopupMenu::textColourId, 0xfff7f5eb },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff155bc7 },
        { juce::PopupMenu::highlightedTextColourId, 0xffffffff },
    };

    // Exact ARGB equality. On failure the colour id is printed in hex.
    for (const auto& [id, argb] : table)
        EXPECT_EQ (lnf.findColour (id).getARGB(), argb) << std::hex << id;
}

// The red colour passed in is never expected in the face, and pressed wins over highlighted: the
// pressed face is the same whether or not highlighted is set. The image is two rows taller than
// the button so that the shadow below the outline has a row to land in.
TEST_F (LookAndFeelTest, ButtonFaceFollowsTheFlagsAndIgnoresEnablement)
{
    juce::TextButton button ("<");
    button.setSize (26, 28);

    struct Face
    {
        bool highlighted, down;
        juce::uint32 face;
    };
    const Face faces[] {
        { false, false, 0xff0f3366 }, { true, false, 0xff184a8a },
        { false, true, 0xff071a33 }, { true, true, 0xff071a33 },
    };

    for (const auto& f : faces)
    {
        const auto draw = [&] (juce::Graphics& g)
        { lnf.drawButtonBackground (g, button, juce::Colours::red, f.highlighted, f.down); };

        button.setEnabled (true);
        const auto image = render (26, 30, draw);
        expectColourNear (image.getPixelAt (13, 14), f.face);
        // The shadow (alpha 0.3, 76 of 255) reaches 0.2 of a pixel below the outline's edge.
        EXPECT_NEAR (image.getPixelAt (13, 29).getAlpha(), 15, 4);
        // The left edge pixel must differ from the face colour, which shows an outline is drawn
        // there.
        EXPECT_NE (image.getPixelAt (0, 14), juce::Colour (f.face)) << "outline missing";

        button.setEnabled (false);
        // Disabling the button must not change a single pixel of the render.
        EXPECT_TRUE (sameImages (image, render (26, 30, draw)));
    }
}

TEST_F (LookAndFeelTest, ButtonTextIsCreamAwayFromThePointerWhateverTheFlags)
{
    juce::TextButton button ("<");
    button.setSize (26, 28);

    const auto plain = render (26, 28, [&] (juce::Graphics& g) { lnf.drawButtonText (g, button, false, false); });
    const auto pressed = render (26, 28, [&] (juce::Graphics& g) { lnf.drawButtonText (g, button, true, true); });

    const auto ink = inkOf (plain);
    // More than three inked rows means real glyphs were drawn. Forcing alpha to 255 compares only
    // the colour of the strongest anti-aliased pixel.
    EXPECT_GT (ink.rows, 3);
    EXPECT_EQ (ink.strongest.withAlpha ((juce::uint8) 255).getARGB(), 0xfff7f5ebu);
    // Highlighted and pressed flags leave the text identical.
    EXPECT_TRUE (sameImages (plain, pressed));
}

TEST_F (LookAndFeelTest, PopupMenuBackgroundHasItsOwnFillAndAFrame)
{
    const auto image = render (100, 50, [&] (juce::Graphics& g) { lnf.drawPopupMenuBackground (g, 100, 50); });

    expectColourNear (image.getPixelAt (50, 25), 0xff081c38, 0);
    // The edge points, including the exact corners, carry the frame colour. Pixel (1, 1) is
    // already fill, so the frame is one pixel wide and the corners are square.
    for (const auto& corner : { juce::Point<int> (0, 0), juce::Point<int> (99, 49), juce::Point<int> (50, 0), juce::Point<int> (0, 25) })
        expectColourNear (image.getPixelAt (corner.x, corner.y), 0xff1a4d8f, 0);
    expectColourNear (image.getPixelAt (1, 1), 0xff081c38, 0);
}

TEST_F (LookAndFeelTest, ComboBoxBodyArrowAndShadow)
{
    juce::ComboBox box;
    box.setSize (190, 28);

    const auto draw = [&] (bool down)
    {
        // Rendered two rows taller than the 28-pixel box so that the shadow row 29 exists. The
        // zeros are the button's position and size, which this test leaves at zero.
        return render (190, 30, [&] (juce::Graphics& g) { lnf.drawComboBox (g, 190, 28, down, 0, 0, 0, 0, box); });
    };
    const auto up = draw (false);
    const auto pressed = draw (true);

    // At mid height the plain gradient is halfway between its two ends; pressed, it holds the middle stop.
    expectColourNear (up.getPixelAt (50, 14), 0xff0b274f, 2);
    expectColourNear (pressed.getPixelAt (50, 14), 0xff184a8a, 2);
    expectColourNear (up.getPixelAt (50, 1), 0xff0f3366, 4);

    // The arrow's corners are (175, 12), (182, 12) and (178.5, 16.5).
    expectColourNear (up.getPixelAt (178, 13), 0xff5ec8ff, 0);
    expectColourNear (up.getPixelAt (176, 12), 0xff5ec8ff, 0);
    // These three points lie just outside the arrow triangle: above it, left of it and below its
    // tip.
    EXPECT_NE (up.getPixelAt (178, 10), juce::Colour (0xff5ec8ff));
    EXPECT_NE (up.getPixelAt (173, 13), juce::Colour (0xff5ec8ff));
    EXPECT_NE (up.getPixelAt (178, 18), juce::Colour (0xff5ec8ff));

    // The shadow (alpha 0.35, 89 of 255) covers half of the row below the outline.
    EXPECT_NEAR (up.getPixelAt (95, 29).getAlpha(), 45, 5);
}

TEST_F (LookAndFeelTest, ComboBoxTextSitsClearOfTheArrow)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> label;
        float fontHeight;
    };
    // In both cases the label sits at x 10 and y 1, with width = box width - 34 and height = box
    // height - 2: 190 - 34 = 156 and 28 - 2 = 26, or 100 - 34 = 66 and 10 - 2 = 8.
    const Case cases[] {
        { 190, 28, { 10, 1, 156, 26 }, 16.0f },
        { 100, 10, { 10, 1, 66, 8 }, 8.5f },
    };

    for (const auto& c : cases)
    {
        juce::ComboBox box;
        box.setSize (c.width, c.height);
        juce::Label label;
        lnf.positionComboBoxText (box, label);

        EXPECT_EQ (label.getBounds(), c.label);
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.fontHeight);
        EXPECT_FALSE (label.getFont().isBold());
    }
}

TEST_F (LookAndFeelTest, LabelBackgroundTextAndEditing)
{
    juce::Label label;
    label.setSize (60, 20);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::red);
    label.setColour (juce::Label::textColourId, juce::Colour (0xff10264a));
    label.setText ("MID", juce::dontSendNotification);

    const auto draw = [&] { return render (60, 20, [&] (juce::Graphics& g) { lnf.drawLabel (g, label); }); };

    const auto enabled = draw();
    // The label's own background colour is used as given, even red.
    expectColourNear (enabled.getPixelAt (30, 1), 0xffff0000, 0);
    expectColourNear (enabled.getPixelAt (0, 10), 0xffff0000, 0);
    // The corner pixel is not fully opaque while the edge midpoints are.
    EXPECT_LT (enabled.getPixelAt (0, 0).getAlpha(), 255) << "corners are rounded";
    EXPECT_GT (inkOf (enabled).rows, 0);

    label.setEnabled (false);
    EXPECT_TRUE (sameImages (enabled, draw()));
    label.setEnabled (true);

    label.showEditor();
    ASSERT_TRUE (label.isBeingEdited());
    // While the editor is showing, drawLabel leaves the image fully transparent.
    EXPECT_TRUE (sameImages (draw(), juce::Image (juce::Image::ARGB, 60, 20, true)));
    label.hideEditor (true);
}

TEST_F (LookAndFeelTest, KnobValueTextIsThreeQuartersOfTheLabelsFont)
{
    // The height handed to the graphics context, read exactly: a rendering's ink rows cannot tell 0.75 from 0.8.
    const auto drawnTextHeight = [this] (juce::Label& label)
    {
        faceplate_test::RecordingContext context;
        {
            // The Graphics lives in an inner scope so its drawing is finished before the recorded
            // runs are read.
            juce::Graphics g (context);
            lnf.drawLabel (g, label);
        }
        const auto runs = context.ofKind (faceplate_test::DrawCall::Kind::text);
        EXPECT_EQ (runs.size(), 1u);
        // Returns 0 when no text run was recorded, so a failed count check does not also read past
        // an empty list.
        return runs.empty() ? 0.0f : runs.front().font.getHeight();
    };

    juce::Slider slider;
    juce::Label valueBox, caption;
    // Only valueBox gets the slider as its parent; caption stays unparented as the control case.
    slider.addChildComponent (valueBox);

    for (const auto height : { 15.0f, 13.5f })
    {
        SCOPED_TRACE (testing::Message() << "font height " << height);

        for (auto* label : { &valueBox, &caption })
        {
            label->setSize (120, 40);
            label->setText ("88", juce::dontSendNotification);
            label->setFont (juce::Font (juce::FontOptions (height)));
        }

        EXPECT_FLOAT_EQ (drawnTextHeight (valueBox), 0.75f * height);
        EXPECT_FLOAT_EQ (drawnTextHeight (caption), height);
        EXPECT_FLOAT_EQ (valueBox.getFont().getHeight(), height) << "the label's own font is untouched";
    }

    // Detaches the value box so the slider no longer lists it as a child once the test ends.
    slider.removeChildComponent (&valueBox);
}
