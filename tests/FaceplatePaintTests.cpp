/*
 * Checks the editor's painting through recorded draw calls and rendered pixels. paintFaceplate
 * draws the static layers: background, frame shadow, illustration, tint, sheen, outlines, grain,
 * four screws, slogan and panel outlines. paint instead draws the kept faceplateImage in one call,
 * then the gauge, the lamp and two texts, and KeptFaceplateMatchesDrawingItDirectly compares the
 * two paths pixel for pixel. PaintTest sets the high-gain toggle, without notification, and
 * displayTrash before each recording; these are the two inputs the lamp follows. The last test
 * tracks the illustration in the framework's ImageCache across two editors' lifetimes.
 */
#include "FaceplateRecording.h"

#include <BinaryData.h>

using namespace faceplate_test;
using Kind = DrawCall::Kind;

namespace
{
// The background colour. The lamp's caption uses the same colour with alpha 153 or 242, and the
// version text with a fainter alpha.
constexpr juce::uint32 navyArgb = 0xff10264a;

struct PaintTest : EditorTest
{
    // dontSendNotification keeps the toggle change from reaching its listeners, so only the
    // painted output reflects it.
    std::vector<DrawCall> recordPaint (bool on, float trash)
    {
        editor.highGainToggle.setToggleState (on, juce::dontSendNotification);
        editor.displayTrash = trash;
        return record ([this] (juce::Graphics& g) { editor.paint (g); }).calls;
    }
};

// The largest channel difference between a's pixels in the area and b's pixels shifted by (shift, shift).
int channelDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int shift = 0)
{
    // Starts at 0, so an empty area reports no difference.
    int largest = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            // b is read at (x + shift, y + shift). The images are drawn one pixel larger than the
            // scaled window, so a shift of 1 stays inside b.
            const auto p = pixelAt (a, x, y), q = pixelAt (b, x + shift, y + shift);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }
    return largest;
}
}

TEST_F (PaintTest, FaceplateIsDrawnInItsOrder)
{
    const auto calls = record ([this] (juce::Graphics& g) { editor.paintFaceplate (g); }).calls;
    // Nine base layers, then 6 calls per screw, then the slogan and three panel outlines: 9 + 24 +
    // 4 = 37 calls.
    std::vector<Kind> kinds { Kind::fillRect, Kind::fillRoundedRect, Kind::image, Kind::fillRoundedRect,
                              Kind::fillRoundedRect, Kind::drawRoundedRect, Kind::drawRoundedRect,
                              Kind::drawRoundedRect, Kind::image };
    for (int screw = 0; screw < 4; ++screw)
        kinds.insert (kinds.end(), { Kind::fillEllipse, Kind::fillEllipse, Kind::drawEllipse, Kind::line, Kind::line,
                                     Kind::line });
    kinds.insert (kinds.end(), { Kind::text, Kind::drawRoundedRect, Kind::drawRoundedRect, Kind::drawRoundedRect });
    ASSERT_EQ (calls.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
    {
        EXPECT_EQ (calls[i].kind, kinds[i]) << i;
        // The one clip, the frame's rounded outline, holds for the illustration, tint and sheen only.
        EXPECT_EQ (calls[i].clipPaths, i >= 2 && i <= 4 ? 1 : 0) << i;
        EXPECT_TRUE (calls[i].clipRects.empty()) << i;
    }

    const juce::Rectangle<float> frame { 9.0f, 9.0f, 482.0f, 782.0f };
    // The background fill is a 10000 square, far larger than any area these tests draw (at most
    // 750 by 1200).
    EXPECT_TRUE (near (calls[0].rect, { 0.0f, 0.0f, 10000.0f, 10000.0f }));
    EXPECT_TRUE (isColour (calls[0], navyArgb));
    // The frame shadow is the frame moved 4 down: 13 = 9 + 4.
    EXPECT_TRUE (near (calls[1].rect, { 9.0f, 13.0f, 482.0f, 782.0f }));
    EXPECT_TRUE (isColour (calls[1], 0xc706162f));

    // The illustration fills the frame's height (782 / 1057), centred, at the shadow colour's opacity.
    const auto& illustration = calls[2];
    EXPECT_EQ (illustration.image.getWidth(), 1488);
    EXPECT_EQ (illustration.image.getHeight(), 1057);
    EXPECT_TRUE (near (illustration.transform.mat00, 782.0f / 1057.0f, 1.0e-5f));
    EXPECT_TRUE (near (illustration.transform.mat11, 782.0f / 1057.0f, 1.0e-5f));
    // The scaled width is 1488 × 782 / 1057 ≈ 1100.9, centred on the frame's middle x of 250: 250
    // - 550.45 ≈ -300.4. The image overflows the frame on both sides, which the frame clip on this
    // call trims.
    EXPECT_TRUE (near (illustration.transform.getTranslationX(), -300.4f, 0.05f));
    EXPECT_TRUE (near (illustration.transform.getTranslationY(), 9.0f));
    EXPECT_EQ (illustration.colour().getAlpha(), 199);

    EXPECT_TRUE (near (calls[3].rect, frame));
    EXPECT_TRUE (isColour (calls[3], 0x3d73a8e5));
    EXPECT_TRUE (near (calls[4].rect, frame));
    EXPECT_TRUE (isGradient (calls[4], 0x94edf5ff, { 0.0f, 0.0f }, 0x52b9d2ef, { 500.0f, 800.0f }, false));

    struct Outline { juce::Rectangle<float> rect; float corner, thickness; juce::uint32 argb; };
    const Outline outlines[] { { frame, 12.0f, 2.2f, 0xff061c40 },
                               { { 11.0f, 11.0f, 478.0f, 778.0f }, 10.0f, 1.0f, 0x8cffffff },
                               { { 14.0f, 14.0f, 472.0f, 772.0f }, 8.0f, 1.0f, 0xb20a3775 },
                               { { 25.0f, 114.0f, 450.0f, 125.0f }, 8.0f, 1.2f, 0x47155bc7 },
                               { { 25.0f, 248.0f, 450.0f, 125.0f }, 8.0f, 1.2f, 0x47155bc7 },
                               { { 25.0f, 606.0f, 450.0f, 108.0f }, 8.0f, 1.2f, 0x47155bc7 } };
    // Indices of the six outlines: three frame rings before the grain, and three panel outlines
    // after the slogan.
    const size_t outlineCalls[] { 5, 6, 7, 34, 35, 36 };
    for (size_t i = 0; i < 6; ++i)
    {
        const auto& call = calls[outlineCalls[i]];
        EXPECT_TRUE (near (call.rect, outlines[i].rect)) << i;
        EXPECT_FLOAT_EQ (call.cornerSize, outlines[i].corner) << i;
        EXPECT_FLOAT_EQ (call.thickness, outlines[i].thickness) << i;
        EXPECT_TRUE (isColour (call, outlines[i].argb)) << i;
    }
    for (const auto i : { 1, 3, 4 })
        EXPECT_FLOAT_EQ (calls[(size_t) i].cornerSize, 12.0f);

    // The grain goes over the outlines at the dark outline's opacity.
    EXPECT_TRUE (calls[8].image == editor.grainOverlay);
    EXPECT_TRUE (calls[8].transform.isIdentity());
    EXPECT_EQ (calls[8].colour().getAlpha(), 178);

    // Screw centres lie 18 in from the frame's corners: 9 + 18 = 27, 491 - 18 = 473 and 791 - 18 =
    // 773.
    const juce::Point<float> screwCentres[] { { 27.0f, 27.0f }, { 473.0f, 27.0f }, { 27.0f, 773.0f }, { 473.0f, 773.0f } };
    for (size_t screw = 0; screw < 4; ++screw)
    {
        SCOPED_TRACE (testing::Message() << "screw " << screw);
        // Each screw's six calls start at 9 + 6 × screw.
        const auto* s = &calls[9 + 6 * screw];
        const auto c = screwCentres[screw];
        const auto head = juce::Rectangle<float> (c.x - 6.5f, c.y - 6.5f, 13.0f, 13.0f);
        // The screw's shadow is the 13-pixel head shifted by (1.2, 1.8).
        EXPECT_TRUE (near (s[0].rect, head.translated (1.2f, 1.8f)));
        EXPECT_TRUE (isColour (s[0], 0x8c031027));
        EXPECT_TRUE (near (s[1].rect, head));
        EXPECT_TRUE (isGradient (s[1], 0xffffffff, head.getTopLeft(), 0xff26394e, head.getBottomRight(), false,
                                 { { 0.42, 0xff9fb2c4 } }));
        EXPECT_TRUE (near (s[2].rect, head));
        EXPECT_FLOAT_EQ (s[2].thickness, 1.0f);
        // Two 6-pixel slots cross at the centre, followed by a short glint up and to the left at
        // s[5].
        EXPECT_TRUE (near (s[3].line.getStart(), c + juce::Point<float> (-3.0f, 0.0f)));
        EXPECT_TRUE (near (s[3].line.getEnd(), c + juce::Point<float> (3.0f, 0.0f)));
        EXPECT_TRUE (near (s[4].line.getStart(), c + juce::Point<float> (0.0f, -3.0f)));
        EXPECT_TRUE (near (s[4].line.getEnd(), c + juce::Point<float> (0.0f, 3.0f)));
        for (const auto i : { 2, 3, 4 })
            EXPECT_TRUE (isColour (s[i], 0xff10243d));
        EXPECT_FLOAT_EQ (s[3].thickness, 1.15f);
        EXPECT_FLOAT_EQ (s[4].thickness, 1.15f);
        EXPECT_TRUE (near (s[5].line.getStart(), c + juce::Point<float> (-2.4f, -2.4f)));
        EXPECT_TRUE (near (s[5].line.getEnd(), c + juce::Point<float> (-0.5f, -0.5f)));
        EXPECT_TRUE (isColour (s[5], 0xa6ffffff));
        EXPECT_FLOAT_EQ (s[5].thickness, 0.8f);
    }

    EXPECT_TRUE (isText (calls[33], "INSPIRED BY THE CLEAN STREETS OF BRUSSELS", { 55, 82, 390, 14 },
                         juce::Justification::centred, 9.5f, true));
    EXPECT_TRUE (isColour (calls[33], 0xad10264a));
}

TEST_F (PaintTest, PaintsTheKeptFaceplateThenGaugeLampAndTexts)
{
    const auto calls = recordPaint (false, 0.0f);
    ASSERT_EQ (calls.size(), 1u + 24u + 4u + 2u); // faceplate, gauge, lamp without glow, two texts

    EXPECT_EQ (calls[0].kind, Kind::image);
    EXPECT_TRUE (calls[0].image == editor.faceplateImage);
    EXPECT_TRUE (calls[0].transform.isIdentity());
    EXPECT_EQ (calls[0].colour().getAlpha(), 255);
    EXPECT_TRUE (near (calls[1].rect, { 189.5f, 392.5f, 124.0f, 76.0f })); // the gauge's case shadow

    // Without a glow the lamp takes four calls from index 25: rim fill, rim outline, lens fill and
    // lens outline. All four are centred at (250, 498), e.g. 235.5 + 14.5 = 250.
    const auto* lamp = &calls[25];
    EXPECT_EQ (lamp[0].kind, Kind::fillEllipse);
    EXPECT_TRUE (near (lamp[0].rect, { 235.5f, 483.5f, 29.0f, 29.0f }));
    EXPECT_TRUE (isColour (lamp[0], 0xff040d1a));
    EXPECT_EQ (lamp[1].kind, Kind::drawEllipse);
    EXPECT_TRUE (near (lamp[1].rect, { 235.5f, 483.5f, 29.0f, 29.0f }));
    EXPECT_TRUE (isColour (lamp[1], 0xff324d73));
    EXPECT_FLOAT_EQ (lamp[1].thickness, 1.2f);
    EXPECT_EQ (lamp[2].kind, Kind::fillEllipse);
    EXPECT_TRUE (near (lamp[2].rect, { 238.0f, 486.0f, 24.0f, 24.0f }));
    EXPECT_EQ (lamp[3].kind, Kind::drawEllipse);
    EXPECT_TRUE (near (lamp[3].rect, { 238.0f, 486.0f, 24.0f, 24.0f }));
    EXPECT_TRUE (isColour (lamp[3], 0xff0b1e38));
    EXPECT_FLOAT_EQ (lamp[3].thickness, 1.0f);

    EXPECT_TRUE (isText (calls[29], "OVERLOAD", { 200, 514, 100, 11 }, juce::Justification::centred, 7.5f, true));
    EXPECT_TRUE (isText (calls[30], "v0.0.6", { 410, 784, 64, 10 }, juce::Justification::centredRight, 7.0f, false));
    EXPECT_TRUE (isColour (calls[30], 0x5210264a));
    // No call of paint uses a clip path; the frame clip applies only while drawing the kept image.
    for (const auto& call : calls)
        EXPECT_EQ (call.clipPaths, 0);
}

TEST_F (PaintTest, LampFollowsTheSwitchAndTheTrashLevel)
{
    // The off colour steps towards cyan in 8 bits: 0.25 gives the step round (63.75) = 64 of 256, so
    // red 59 + (35 * 64 >> 8) = 67, green 88 + (112 * 64 >> 8) = 116, blue 128 + (127 * 64 >> 8) = 159.
    // 0.2 takes step 51, and 0.2142 to 0.2144 take step 55.
    // 0.21428572 puts the level exactly on the glow threshold in single precision, where nothing glows.
    ASSERT_EQ (0.21428572f * 0.7f + 0.15f, 0.3f);
    // glowBox and glowAlpha matter only when glow is true. lampArgb is both the glow's colour and
    // the outer colour of the lens gradient.
    struct Case
    {
        bool on;
        float trash;
        bool glow;
        juce::Rectangle<float> glowBox;
        juce::uint8 glowAlpha;
        juce::uint32 lampArgb;
        juce::uint8 captionAlpha;
    };
    // The off cases fit a glow diameter of 24 + 24 × level, centred on (250, 498), with level =
    // 0.7 × trash + 0.15. Trash 0.25 gives level 0.325 and a diameter of 31.8; trash 1.2 gives
    // 0.99 and 47.76. With the switch on, the lamp colour stays fixed, and trash 0 already gives
    // 44.4 while 0.3 gives 48, the size for level 1.
    const Case cases[] {
        { false, 0.0f, false, {}, 0, 0xff3b5880, 153 },
        { false, 0.2f, false, {}, 0, 0xff416e99, 153 },
        { false, 0.2142f, false, {}, 0, 0xff42709b, 153 },
        { false, 0.21428572f, false, {}, 0, 0xff42709b, 153 },
        { false, 0.2144f, true, { 234.4f, 482.4f, 31.2f, 31.2f }, 34, 0xff42709b, 153 },
        { false, 0.25f, true, { 234.1f, 482.1f, 31.8f, 31.8f }, 37, 0xff43749f, 153 },
        { false, 0.5f, true, { 232.0f, 480.0f, 36.0f, 36.0f }, 57, 0xff4c90bf, 153 },
        { false, 1.2f, true, { 226.12f, 474.12f, 47.76f, 47.76f }, 114, 0xff5ec8ff, 153 },
        { true, 0.0f, true, { 227.8f, 475.8f, 44.4f, 44.4f }, 98, 0xffc78fb5, 242 },
        { true, 0.3f, true, { 226.0f, 474.0f, 48.0f, 48.0f }, 115, 0xffc78fb5, 242 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.on ? "on" : "off") << ", displayTrash " << c.trash);
        const auto calls = recordPaint (c.on, c.trash);
        // The glow adds exactly one call, at index 27 between the rim and the lens, which moves
        // the lens gradient from 27 to 28.
        ASSERT_EQ (calls.size(), c.glow ? 32u : 31u);

        if (c.glow)
        {
            EXPECT_TRUE (near (calls[27].rect, c.glowBox, 0.05f));
            EXPECT_EQ (calls[27].colour(), juce::Colour (c.lampArgb).withAlpha (c.glowAlpha));
        }
        EXPECT_TRUE (isGradient (calls[c.glow ? 28 : 27], 0xe6ffffff, { 247.0f, 495.0f }, c.lampArgb,
                                 { 262.0f, 510.0f }, true));
        // The OVERLOAD caption is the second-to-last call. Its alpha rises from 153 to 242 when
        // the switch is on, whatever the trash level.
        EXPECT_EQ (calls[calls.size() - 2].colour(), juce::Colour (navyArgb).withAlpha (c.captionAlpha));
    }
}

TEST_F (PaintTest, TextBoxesScaleWithTheWidthAndAreTruncated)
{
    // At 750 wide 55 x 1.5 = 82.5 becomes 82.
    editor.setSize (750, 1200);
    // The slogan is the faceplate's only text. paint adds the gauge caption, OVERLOAD and the
    // version text, with OVERLOAD second of the three.
    const auto faceplate = record ([this] (juce::Graphics& g) { editor.paintFaceplate (g); }).ofKind (Kind::text);
    ASSERT_EQ (faceplate.size(), 1u);
    // Every edge scales by 1.5 and is truncated: 82 × 1.5 = 123, 390 × 1.5 = 585 and 14 × 1.5 =
    // 21. The font size 9.5 × 1.5 = 14.25 stays fractional.
    EXPECT_TRUE (isText (faceplate[0], "INSPIRED BY THE CLEAN STREETS OF BRUSSELS", { 82, 123, 585, 21 },
                         juce::Justification::centred, 14.25f, true));
    const auto live = record ([this] (juce::Graphics& g) { editor.paint (g); }).ofKind (Kind::text);
    ASSERT_EQ (live.size(), 3u);
    // OVERLOAD's height 11 × 1.5 = 16.5 becomes 16.
    EXPECT_TRUE (isText (live[1], "OVERLOAD", { 300, 771, 150, 16 }, juce::Justification::centred, 11.25f, true));
}

TEST_F (PaintTest, KeptFaceplateMatchesDrawingItDirectly)
{
    // Steps drawn once into the kept image must give the pixels that drawing them each time gives,
    // at the window's own scale and on displays at other scales. An origin between device pixels
    // must not blur the kept image: it lands unchanged on the nearest whole pixel (0.3 -> 0, 0.7 -> 1).
    struct Case { float scale, origin; int shift; };
    for (const auto c : { Case { 1.0f, 0.0f, 0 }, Case { 2.0f, 0.0f, 0 }, Case { 1.5f, 0.3f, 0 },
                          Case { 1.5f, 0.7f, 1 }, Case { 1.25f, 0.3f, 0 } })
    {
        SCOPED_TRACE (testing::Message() << "scale " << c.scale << ", origin " << c.origin);
        // The window size in device pixels at this scale: 1.5 gives 750 by 1200, and 1.25 gives
        // 625 by 1000.
        const auto w = juce::roundToInt (500.0f * c.scale), h = juce::roundToInt (800.0f * c.scale);
        const auto draw = [&] (float origin, auto&& paintFunction)
        {
            // One extra pixel each way leaves room for an origin rounded up to 1.
            juce::Image image (juce::Image::ARGB, w + 1, h + 1, true);
            juce::Graphics g (image);
            // Scales first, then offsets the origin in device pixels, so a fractional origin moves
            // the drawing between pixels at any scale.
            g.addTransform (juce::AffineTransform::scale (c.scale).translated (origin, origin));
            paintFunction (g);
            return image;
        };
        // The reference draws the faceplate directly at origin 0. The other image runs the full
        // paint, kept image included, at the case's origin.
        const auto direct = draw (0.0f, [this] (juce::Graphics& g) { editor.paintFaceplate (g); });
        const auto painted = draw (c.origin, [this] (juce::Graphics& g) { editor.paint (g); });

        // Above the gauge and below the lamp's caption, until the version text, only the faceplate shows.
        EXPECT_EQ (channelDifference (direct, painted, { 0, 0, w, juce::roundToInt (385.0f * c.scale) }, c.shift), 0);
        // Compares from y 530 for 250 units, which stops at 780, before the version text's box at
        // 784.
        EXPECT_EQ (channelDifference (direct, painted, { 0, juce::roundToInt (530.0f * c.scale), w,
                                                         juce::roundToInt (250.0f * c.scale) }, c.shift), 0);
    }
}

TEST_F (PaintTest, RenderedFaceplateShowsBackgroundShadowAndLamp)
{
    editor.highGainToggle.setToggleState (false, juce::dontSendNotification);
    const auto off = render ([this] (juce::Graphics& g) { editor.paint (g); });
    editor.highGainToggle.setToggleState (true, juce::dontSendNotification);
    const auto on = render ([this] (juce::Graphics& g) { editor.paint (g); });

    // All four window corners lie outside the frame and its shadow, so they must show the opaque
    // background exactly.
    for (const auto corner : { juce::Point<int> (0, 0), { 499, 0 }, { 0, 799 }, { 499, 799 } })
        EXPECT_EQ (pixelAt (off, corner.x, corner.y).getARGB(), navyArgb) << corner.toString();

    // Below the frame the shadow (0xff06162f at 199 of 255) darkens the background; the grain adds at most a trace.
    const auto shadow = pixelAt (off, 250, 793);
    // The tolerance of 3 absorbs the grain's trace over the shadow.
    EXPECT_NEAR (shadow.getRed(), 8, 3);
    EXPECT_NEAR (shadow.getGreen(), 25, 3);
    EXPECT_NEAR (shadow.getBlue(), 53, 3);

    // Near the lamp's lower right rim the lamp colour shows through the white highlight:
    // blue-grey when off, pink when the input boost is on.
    const auto lampOff = pixelAt (off, 257, 505);
    const auto lampOn = pixelAt (on, 257, 505);
    EXPECT_GT (lampOff.getBlue(), lampOff.getRed() + 30);
    EXPECT_GT (lampOn.getRed(), lampOn.getBlue() + 5);
    EXPECT_GT (lampOn.getRed(), lampOn.getGreen() + 30);
}

// The framework's image cache drops a decoded image some seconds after only the cache still holds it.
// While an editor is open it must keep the illustration there, so that a second editor, a new size or
// a new display scale draws it without decoding the PNG again; once none is open it may go.
TEST (FaceplateIllustration, StaysCachedWhileAnyEditorIsOpen)
{
    // The cache keys an image read from memory by the data's address.
    const auto key = (juce::int64) (juce::pointer_sized_int) BinaryData::ravizirorudeillustration_png;
    // getFromHashCode only looks the key up and never decodes, so a null result means the cache
    // does not hold the image.
    const auto cached = [key] { return juce::ImageCache::getFromHashCode (key); };
    const auto expireUnused = [] { juce::ImageCache::releaseUnusedImages(); }; // what the timeout does
    // Paints an editor's faceplate into a recorder and returns the first image drawn, the
    // illustration, which comes before the grain.
    const auto illustrationDrawnBy = [] (SkorvelVSTAudioProcessorEditor& editor)
    {
        RecordingContext context;
        {
            // Scoped so that the Graphics is gone before the recorded calls are read.
            juce::Graphics g (context);
            editor.paintFaceplate (g);
        }
        return context.ofKind (Kind::image).front().image;
    };

    // Clears whatever earlier tests left, so the starting state is known.
    expireUnused();
    ASSERT_TRUE (cached().isNull()) << "held outside any editor";

    SkorvelVSTAudioProcessor processor;
    // Constructing an editor alone must not decode the illustration.
    auto first = std::make_unique<SkorvelVSTAudioProcessorEditor> (processor);
    EXPECT_TRUE (cached().isNull()) << "decoded before the first paint";

    // Painting the first editor into a window-sized image is what loads the illustration.
    juce::Image window (juce::Image::ARGB, first->getWidth(), first->getHeight(), true);
    {
        juce::Graphics g (window);
        first->paint (g);
    }
    // Expiry right after the paint: the open editor must still keep the image cached.
    expireUnused();

    auto second = std::make_unique<SkorvelVSTAudioProcessorEditor> (processor);
    {
        const auto decoded = cached();
        ASSERT_TRUE (decoded.isValid()) << "dropped while an editor is open";
        // Equality here means the second editor draws the very image the cache holds.
        EXPECT_TRUE (illustrationDrawnBy (*second) == decoded) << "decoded again";
    }

    // Closing the first editor while the second stays open must not release the image.
    first.reset();
    expireUnused();
    EXPECT_TRUE (cached().isValid()) << "dropped while the second editor is open";

    second.reset();
    expireUnused();
    EXPECT_TRUE (cached().isNull()) << "kept after every editor closed";
}
