/*
 * Checks the rotary knob drawn by SkorvelLookAndFeel by calling drawRotarySlider directly, either
 * into a RecordingContext that lists each draw call or into a 96 by 74 image. A normal drawing
 * yields the 40 layers that layerKinds lists: ticks 0 to 20, shadow 21, body 22, grooves 23 to 34,
 * then cap shadow, cap, cap outline, highlight and pointer at 35 to 39. The tests therefore
 * address layers by index, and an area too small for a body drops the highlight arc. The cases
 * show the knob's radius as (height - 44) / 2 and its centre as (width / 2, height / 2 + 3), with
 * ticks, shadow and cap all scaled from these. Only the hover test puts the slider on the desktop
 * and feeds it mouse events.
 */
#include "FaceplateRecording.h"

#include "editor/SkorvelLookAndFeel.h"

#include <dlfcn.h>

using namespace faceplate_test;
using Kind = DrawCall::Kind;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// The scale sweeps 1.6 pi: from lower left at 1.2 pi, through straight up at 2 pi, to lower right
// at 2.8 pi. Slider position 0.5 therefore lands on 2 pi.
constexpr float startAngle = 1.2f * pi;
constexpr float endAngle = 2.8f * pi;
constexpr juce::uint32 accentArgb = 0xff155bc7;
constexpr juce::uint32 hoverAccentArgb = 0xff5ec8ff;
constexpr juce::uint32 unlitArgb = 0xff8b9bb1;

struct KnobTest : testing::Test
{
    // The fixture is built fresh for each test, so hover state from one test cannot carry into
    // another.
    SkorvelLookAndFeel lnf;
    juce::Slider slider;

    // Uses the fixed start and end angles at any area size. Width and height alone decide the
    // knob's geometry, as GeometryFollowsTheKnobArea traces.
    RecordingContext record (int width, int height, float sliderPos)
    {
        RecordingContext context;
        juce::Graphics g (context);
        lnf.drawRotarySlider (g, 0, 0, width, height, sliderPos, startAngle, endAngle, slider);
        return context;
    }

    juce::Image render (float sliderPos)
    {
        // A cleared ARGB image the size of a 96 by 96 slider less its 22-pixel text box.
        juce::Image image (juce::Image::ARGB, 96, 74, true);
        juce::Graphics g (image);
        lnf.drawRotarySlider (g, 0, 0, 96, 74, sliderPos, startAngle, endAngle, slider);
        return image;
    }
};

// Layers, bottom to top: 21 ticks, shadow, body, 12 grooves, cap shadow, cap, cap outline, highlight, pointer.
std::vector<Kind> layerKinds()
{
    std::vector<Kind> kinds (21, Kind::line);
    kinds.insert (kinds.end(), { Kind::fillEllipse, Kind::fillPath });
    // The 12 grooves sit between the body and the cap, at indices 23 to 34.
    kinds.insert (kinds.end(), 12, Kind::line);
    kinds.insert (kinds.end(), { Kind::fillEllipse, Kind::fillEllipse, Kind::drawEllipse, Kind::strokePath, Kind::fillPath });
    return kinds;
}

// Outside a standalone application the framework leaves Xlib's default error handler in place, which
// ends the process when a bare Xvfb (no window manager) rejects a window hint. Ignore such errors, as
// the framework does in its own applications.
void ignoreXErrors()
{
    using ErrorHandler = int (*) (void*, void*);
    // RTLD_NOLOAD returns a handle only when libX11 is already loaded, so the library is never
    // loaded just for this. The dlclose drops the reference that dlopen added.
    if (auto* xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
    {
        // The handler takes the display and the error event as untyped pointers and returns 0, so
        // each X error is ignored.
        if (auto* setHandler = reinterpret_cast<ErrorHandler (*) (ErrorHandler)> (dlsym (xlib, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
        dlclose (xlib);
    }
}

// Collects the first point of each path element and skips close-path elements, which add no new
// point. A closed polygon therefore yields one point per vertex.
std::vector<juce::Point<float>> pathPoints (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType != juce::Path::Iterator::closePath)
            points.emplace_back (it.x1, it.y1);
    return points;
}
}

TEST_F (KnobTest, DrawsEveryLayerOfTheSmallKnob)
{
    // A 96 by 96 knob less its 22-pixel text box: size 30, r = 15, centre (48, 40), cap K = 20.7.
    const auto calls = record (96, 74, 0.5f).calls;
    std::vector<Kind> kinds;
    for (const auto& call : calls)
        kinds.push_back (call.kind);
    // Comparing whole kind lists prints both sequences on a failure and stops the test before any
    // index below is read.
    ASSERT_EQ (kinds, layerKinds());

    const juce::Point<float> centre (48.0f, 40.0f);
    // The shadow is 2r + 3 wide, with its top-left at the body's top-left plus (1, 2.5): 33 + 1 =
    // 34 and 25 + 2.5 = 27.5.
    const auto& shadow = calls[21];
    EXPECT_TRUE (near (shadow.rect, { 34.0f, 27.5f, 33.0f, 33.0f }));
    EXPECT_TRUE (isColour (shadow, 0x6106152e));

    const auto& body = calls[22];
    // The body gradient runs across the body's bounding square, from (48 - 15, 40 - 15) to (48 +
    // 15, 40 + 15), with stops at 0.32 and 0.68.
    EXPECT_TRUE (isGradient (body, 0xff4d91e7, { 33.0f, 25.0f }, 0xff041733, { 63.0f, 55.0f }, false,
                             { { 0.32, 0xff1b62ba }, { 0.68, 0xff0b3470 } }));
    const auto vertices = pathPoints (body.path);
    // Twenty-four vertices, one every pi / 12 from straight up, alternating between the full
    // radius 15 and 13.35 (0.89 r).
    ASSERT_EQ (vertices.size(), 24u);
    for (size_t k = 0; k < 24; ++k)
        EXPECT_TRUE (near (vertices[k], polar (centre, k % 2 == 0 ? 15.0f : 13.35f, (float) k * pi / 12.0f))) << k;

    // Grooves lie every pi / 6, from 11.4 to 13.95 (0.76 r to 0.93 r). The first five, j 0 to 4,
    // are light and the rest are dark.
    for (int j = 0; j < 12; ++j)
    {
        const auto& groove = calls[(size_t) (23 + j)];
        const auto angle = (float) j * pi / 6.0f;
        EXPECT_TRUE (near (groove.line.getStart(), polar (centre, 11.4f, angle))) << j;
        EXPECT_TRUE (near (groove.line.getEnd(), polar (centre, 13.95f, angle))) << j;
        EXPECT_FLOAT_EQ (groove.thickness, 1.2f);
        EXPECT_TRUE (isColour (groove, j < 5 ? 0x2effffff : 0x38020b1c)) << j;
    }

    // The cap diameter K is 1.38 r (20.7 for r 15), centred on the knob: 48 - 10.35 = 37.65. Its
    // shadow is K + 2 wide and centred 1.2 right of and 2 below the knob's centre.
    EXPECT_TRUE (near (calls[35].rect, { 37.85f, 30.65f, 22.7f, 22.7f }));
    EXPECT_TRUE (isColour (calls[35], 0x8c020d20));
    EXPECT_TRUE (near (calls[36].rect, { 37.65f, 29.65f, 20.7f, 20.7f }));
    EXPECT_TRUE (isGradient (calls[36], 0xffffffff, { 43.86f, 34.825f }, 0xffb8d0eb, { 58.35f, 50.35f }, true,
                             { { 0.72, 0xffedf5ff } }));
    EXPECT_TRUE (near (calls[37].rect, { 37.65f, 29.65f, 20.7f, 20.7f }));
    EXPECT_FLOAT_EQ (calls[37].thickness, 1.8f);
    EXPECT_TRUE (isColour (calls[37], 0xff062c66));

    const auto& highlight = calls[38];
    EXPECT_TRUE (isColour (highlight, 0xb2ffffff));
    EXPECT_FLOAT_EQ (highlight.thickness, 1.4f);
    // The highlight is an arc of radius 0.42 K (8.694) from 1.18 pi to 1.72 pi, across the cap's
    // upper left.
    const auto arc = pathPoints (highlight.path);
    EXPECT_TRUE (near (arc.front(), polar (centre, 8.694f, 1.18f * pi)));
    EXPECT_TRUE (near (arc.back(), polar (centre, 8.694f, 1.72f * pi)));

    // Half way along the editor's range the pointer stands straight up, 5 pixels below the cap's top.
    const auto& pointer = calls[39];
    EXPECT_TRUE (isColour (pointer, accentArgb));
    // In its own coordinates the pointer spans from 5.35 above the origin to 1.895 below it. Its
    // transform moves the origin to the centre, so the drawn bounds are the same box shifted by
    // (48, 40).
    EXPECT_TRUE (near (pointer.path.getBounds(), { -2.2f, -5.35f, 4.4f, 7.245f }));
    EXPECT_TRUE (near (pointer.pathBounds(), { 45.8f, 34.65f, 4.4f, 7.245f }));
}

TEST_F (KnobTest, GeometryFollowsTheKnobArea)
{
    struct Case { int width, height; juce::Point<float> centre; float radius; juce::Rectangle<float> shadow, cap, capShadow; };
    // Every size is 22 less high than wide. The cases give r as (height - 44) / 2 (15, 47 and 7),
    // so the body's top-left stays at (33, 25) and the shadow's at (34, 27.5) in all three.
    const Case cases[] {
        { 96, 74, { 48.0f, 40.0f }, 15.0f, { 34.0f, 27.5f, 33.0f, 33.0f }, { 37.65f, 29.65f, 20.7f, 20.7f },
          { 37.85f, 30.65f, 22.7f, 22.7f } },
        { 160, 138, { 80.0f, 72.0f }, 47.0f, { 34.0f, 27.5f, 97.0f, 97.0f }, { 47.57f, 39.57f, 64.86f, 64.86f },
          { 47.77f, 40.57f, 66.86f, 66.86f } },
        { 80, 58, { 40.0f, 32.0f }, 7.0f, { 34.0f, 27.5f, 17.0f, 17.0f }, { 35.17f, 27.17f, 9.66f, 9.66f },
          { 35.37f, 28.17f, 11.66f, 11.66f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.width << " by " << c.height);
        const auto calls = record (c.width, c.height, 0.0f).calls;
        ASSERT_EQ (calls.size(), layerKinds().size());

        for (int i = 0; i < 21; ++i)
        {
            // Tick i sits at i / 20 of the sweep, and every tick starts at r + 8. Every fifth tick
            // (0, 5, 10, 15, 20) is long and reaches r + 18 instead of r + 14.
            const auto angle = startAngle + (float) i / 20.0f * (endAngle - startAngle);
            const auto outer = c.radius + (i % 5 == 0 ? 18.0f : 14.0f);
            EXPECT_TRUE (near (calls[(size_t) i].line.getStart(), polar (c.centre, c.radius + 8.0f, angle))) << i;
            EXPECT_TRUE (near (calls[(size_t) i].line.getEnd(), polar (c.centre, outer, angle))) << i;
        }

        EXPECT_TRUE (near (calls[21].rect, c.shadow));
        EXPECT_TRUE (near (calls[35].rect, c.capShadow));
        EXPECT_TRUE (near (calls[36].rect, c.cap));
        // The pointer's transform maps its local origin to the knob's centre.
        EXPECT_TRUE (near (juce::Point<float>().transformedBy (calls[39].transform), c.centre));
    }
}

TEST_F (KnobTest, LightsTheTicksUpToTheValueAndTurnsThePointer)
{
    struct Case { float sliderPos; int litTicks; };
    // 7 / 20 in single precision lights tick 7 exactly.
    for (const auto c : { Case { 0.0f, 1 }, Case { 0.35f, 8 }, Case { 0.5f, 11 }, Case { 0.999f, 20 }, Case { 1.0f, 21 } })
    {
        SCOPED_TRACE (testing::Message() << "sliderPos " << c.sliderPos);
        const auto calls = record (96, 74, c.sliderPos).calls;

        for (int i = 0; i < 21; ++i)
        {
            // Tick i is lit when i / 20 does not exceed the position. 0.5 lights ticks 0 to 10 (11
            // ticks), 0.999 lights 20 ticks, and only 1.0 lights tick 20.
            const auto lit = i < c.litTicks;
            EXPECT_TRUE (isColour (calls[(size_t) i], lit ? accentArgb : unlitArgb)) << i;
            EXPECT_FLOAT_EQ (calls[(size_t) i].thickness, lit ? 2.2f : 1.2f) << i;
        }

        // The pointer's far end lies 5 pixels inside the cap's rim, along the knob's angle.
        const auto angle = startAngle + c.sliderPos * (endAngle - startAngle);
        // The pointer is the last call. Before rotation its local tip (0, -5.35) lies K / 2 - 5
        // above the centre.
        const auto pointerTip = juce::Point<float> (0.0f, -5.35f).transformedBy (calls.back().transform);
        EXPECT_TRUE (near (pointerTip, polar ({ 48.0f, 40.0f }, 5.35f, angle)));
    }
}

TEST_F (KnobTest, HoveringBrightensTheAccentAndTheBodyOnly)
{
    // Only the knob itself counts, not its value box, so this one has none.
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setBounds (0, 0, 96, 96);
    // Runs before the slider gets a native window, because adding it to the desktop is where the X
    // server can reject a hint.
    ignoreXErrors();
    slider.setVisible (true);
    // A peer is needed so that mouse events can reach the slider and set its hover state.
    slider.addToDesktop (0);
    auto* peer = slider.getPeer();
    ASSERT_NE (peer, nullptr);
    // Sends a mouse move with no buttons held through the peer, stamped with the current time. A
    // position inside the slider makes isMouseOverOrDragging true.
    const auto moveMouseTo = [peer] (juce::Point<float> position)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };

    const auto plain = record (96, 74, 0.5f).calls;
    moveMouseTo ({ 48.0f, 40.0f });
    ASSERT_TRUE (slider.isMouseOverOrDragging());
    const auto hovered = record (96, 74, 0.5f).calls;
    // Moving far outside and then removing the window leaves no hover or desktop state behind once
    // the test ends.
    moveMouseTo ({ -50.0f, -50.0f });
    slider.removeFromDesktop();

    // Hovering changes colours only, never the number of layers.
    ASSERT_EQ (hovered.size(), plain.size());
    EXPECT_TRUE (isColour (hovered[0], hoverAccentArgb));  // lit tick
    EXPECT_TRUE (isColour (hovered[20], unlitArgb));       // unlit tick
    EXPECT_TRUE (isGradient (hovered[22], 0xff66a7ff, { 33.0f, 25.0f }, 0xff041733, { 63.0f, 55.0f }, false,
                             { { 0.32, 0xff1b62ba }, { 0.68, 0xff0b3470 } }));
    EXPECT_TRUE (isColour (hovered.back(), hoverAccentArgb));

    // Fills from the grooves up to the layer before the pointer must be identical with and without
    // hover.
    for (size_t i = 23; i + 1 < plain.size(); ++i)
        EXPECT_EQ (hovered[i].fill, plain[i].fill) << "layer " << i;
}

TEST_F (KnobTest, AnAreaTooSmallForABodyStillDrawsTheScale)
{
    // Height 44 leaves no room: ticks at radii 8 to 18 around the empty box, tiny shadows, no body or cap.
    const auto calls = record (96, 44, 1.0f).calls;
    ASSERT_EQ (calls.size(), layerKinds().size() - 1); // the highlight arc has no length
    // Tick 10 points straight up from the centre (48, 25): 25 - 8 = 17 and 25 - 18 = 7.
    EXPECT_TRUE (near (calls[10].line.getStart(), { 48.0f, 17.0f }));
    EXPECT_TRUE (near (calls[10].line.getEnd(), { 48.0f, 7.0f }));
    // With r = 0 the shadow is 3 wide at (48 + 1, 25 + 2.5), and the cap shadow is 2 wide around
    // (49.2, 27).
    EXPECT_TRUE (near (calls[21].rect, { 49.0f, 27.5f, 3.0f, 3.0f }));
    EXPECT_TRUE (near (calls[35].rect, { 48.2f, 26.0f, 2.0f, 2.0f }));
    // A cap of diameter 1.38 × 0 leaves an empty rectangle, and the body star collapses to the
    // centre point.
    EXPECT_TRUE (calls[36].rect.isEmpty());
    EXPECT_TRUE (calls[22].path.getBounds().isEmpty());
}

TEST_F (KnobTest, RenderedScaleShowsTheValue)
{
    // Middle of the long ticks 0 (lower left), 10 (top) and 20 (lower right), radius 28 from (48, 40).
    const auto tickPixel = [] (const juce::Image& image, float angle)
    {
        // Radius 28 is r + 13, midway between a long tick's inner end at r + 8 and its outer end
        // at r + 18.
        const auto p = polar ({ 48.0f, 40.0f }, 28.0f, angle);
        return pixelAt (image, (int) p.x, (int) p.y);
    };
    const auto isLit = [] (juce::Colour pixel)
    {
        // The accent is strongly blue; the unlit grey has nearly equal channels.
        return pixel.getBlue() - pixel.getRed() > 100;
    };

    struct Case { float sliderPos; bool first, middle, last; };
    for (const auto c : { Case { 0.0f, true, false, false }, Case { 0.5f, true, true, false }, Case { 1.0f, true, true, true } })
    {
        SCOPED_TRACE (testing::Message() << "sliderPos " << c.sliderPos);
        const auto image = render (c.sliderPos);
        EXPECT_EQ (isLit (tickPixel (image, startAngle)), c.first);
        // Angle 2 pi is tick 10, which is lit from position 0.5 on. The end angle is tick 20,
        // which is lit only at position 1.
        EXPECT_EQ (isLit (tickPixel (image, 2.0f * pi)), c.middle);
        EXPECT_EQ (isLit (tickPixel (image, endAngle)), c.last);
        // An alpha above 200 confirms that the sampled pixel lies on tick 0 itself rather than
        // beside it.
        EXPECT_GT (tickPixel (image, startAngle).getAlpha(), 200);
    }
}
