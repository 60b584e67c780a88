/*
 * Checks SkorvelLookAndFeel's toggle-button drawing as a labelled slide switch. The first test
 * records the draws for four width and state cases and checks the order of the calls, their boxes,
 * corner sizes, thicknesses, colours, gradients and text layout against hand-worked values. The
 * second test renders into a real image and samples the two spots where the knob can sit.
 */
#include "FaceplateRecording.h"

#include "editor/SkorvelLookAndFeel.h"

using namespace faceplate_test;
using Kind = DrawCall::Kind;

namespace
{
// The fixture holds a fresh look and feel and button for each test. Its setUp, unlike gtest's
// SetUp, is called explicitly for each case and sets the button's width, a height of 50 and the
// toggle state without notifying listeners.
struct SwitchTest : testing::Test
{
    SkorvelLookAndFeel lnf;
    juce::ToggleButton button;

    void setUp (int width, bool on)
    {
        button.setSize (width, 50);
        button.setToggleState (on, juce::dontSendNotification);
    }
};
}

TEST_F (SwitchTest, DrawsTheSwitchForItsStateAndWidth)
{
    struct Case
    {
        int width;
        bool on, highlightedAndDown;
        juce::Rectangle<float> track, knob;
        juce::Rectangle<int> loBox, hiBox;
        juce::uint32 trackTop, trackBottom, loArgb, hiArgb;
    };
    // In these cases the 50-wide track is centred: (116 - 50) / 2 = 33, and (117 - 50) / 2 = 33.5.
    // The knob sits 3 inside the track, at 36 when off and 60 = 33 + 50 - 3 - 20 when on. The HI
    // box starts at 86, 3 past the track's right edge at 83. The LO and HI alphas (f2 and 8c) swap
    // with the state.
    const Case cases[] {
        { 116, false, false, { 33.0f, 19.0f, 50.0f, 26.0f }, { 36.0f, 22.0f, 20.0f, 20.0f }, { 0, 23, 30, 18 },
          { 86, 23, 30, 18 }, 0xff1556a8, 0xff0a326c, 0xf210264a, 0x8c10264a },
        { 116, true, false, { 33.0f, 19.0f, 50.0f, 26.0f }, { 60.0f, 22.0f, 20.0f, 20.0f }, { 0, 23, 30, 18 },
          { 86, 23, 30, 18 }, 0xff155bc7, 0xff073a87, 0x8c10264a, 0xf210264a },
        // Hover and press change nothing.
        { 116, true, true, { 33.0f, 19.0f, 50.0f, 26.0f }, { 60.0f, 22.0f, 20.0f, 20.0f }, { 0, 23, 30, 18 },
          { 86, 23, 30, 18 }, 0xff155bc7, 0xff073a87, 0x8c10264a, 0xf210264a },
        // An odd width drops the half pixel from the marks' boxes.
        { 117, false, false, { 33.5f, 19.0f, 50.0f, 26.0f }, { 36.5f, 22.0f, 20.0f, 20.0f }, { 0, 23, 30, 18 },
          { 86, 23, 31, 18 }, 0xff1556a8, 0xff0a326c, 0xf210264a, 0x8c10264a },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "width " << c.width << (c.on ? " on" : " off"));
        setUp (c.width, c.on);
        RecordingContext context;
        {
            juce::Graphics g (context);
            lnf.drawToggleButton (g, button, c.highlightedAndDown, c.highlightedAndDown);
        }
        const auto& calls = context.calls;
        // The expected order is the title, the track's shadow, fill and outline, the knob's
        // shadow, fill and outline, then LO and HI.
        const std::vector<Kind> kinds { Kind::text, Kind::fillRoundedRect, Kind::fillRoundedRect,
                                        Kind::drawRoundedRect, Kind::fillEllipse, Kind::fillEllipse,
                                        Kind::drawEllipse, Kind::text, Kind::text };
        // ASSERT is used so that a wrong count stops the case before the indexing below.
        ASSERT_EQ (calls.size(), kinds.size());
        for (size_t i = 0; i < kinds.size(); ++i)
            ASSERT_EQ (calls[i].kind, kinds[i]) << i;

        EXPECT_TRUE (isText (calls[0], "INPUT", { 0, 0, c.width, 14 }, juce::Justification::centred, 10.0f, true));
        EXPECT_TRUE (isColour (calls[0], 0xff10264a));

        // The track's shadow is the track moved down by 2.
        EXPECT_TRUE (near (calls[1].rect, c.track.translated (0.0f, 2.0f)));
        EXPECT_TRUE (isColour (calls[1], 0x5206152e));
        EXPECT_TRUE (near (calls[2].rect, c.track));
        EXPECT_TRUE (isGradient (calls[2], c.trackTop, c.track.getTopLeft(), c.trackBottom, c.track.getBottomRight(),
                                 false));
        EXPECT_TRUE (near (calls[3].rect, c.track));
        EXPECT_TRUE (isColour (calls[3], 0xa610264a));
        for (const auto i : { 1, 2, 3 })
            EXPECT_FLOAT_EQ (calls[(size_t) i].cornerSize, 13.0f);
        EXPECT_FLOAT_EQ (calls[3].thickness, 1.2f);

        // The knob's shadow is the knob moved by (0.8, 1.4).
        EXPECT_TRUE (near (calls[4].rect, c.knob.translated (0.8f, 1.4f)));
        EXPECT_TRUE (isColour (calls[4], 0x6106152e));
        EXPECT_TRUE (near (calls[5].rect, c.knob));
        EXPECT_TRUE (isGradient (calls[5], 0xffffffff, c.knob.getTopLeft(), 0xffb8d0eb, c.knob.getBottomRight(), false));
        EXPECT_TRUE (near (calls[6].rect, c.knob));
        EXPECT_TRUE (isColour (calls[6], 0xff173d6f));
        EXPECT_FLOAT_EQ (calls[6].thickness, 1.0f);

        EXPECT_TRUE (isText (calls[7], "LO", c.loBox, juce::Justification::centredRight, 8.5f, true));
        EXPECT_TRUE (isColour (calls[7], c.loArgb));
        EXPECT_TRUE (isText (calls[8], "HI", c.hiBox, juce::Justification::centredLeft, 8.5f, true));
        EXPECT_TRUE (isColour (calls[8], c.hiArgb));
    }
}

TEST_F (SwitchTest, RenderedKnobSitsAtTheStatesEnd)
{
    // Knob centres: (46, 32) for LO and (70, 32) for HI; the other spot shows the blue track.
    const auto isKnob = [] (juce::Colour pixel) { return pixel.getRed() > 180 && pixel.getGreen() > 180; };
    // A pixel counts as track when its blue is more than twice its red and its red is under 60.
    const auto isTrack = [] (juce::Colour pixel) { return pixel.getBlue() > 2 * pixel.getRed() && pixel.getRed() < 60; };

    for (const auto on : { false, true })
    {
        SCOPED_TRACE (on ? "on" : "off");
        setUp (116, on);
        // The image matches the size given to setUp and starts transparent, so every pixel read
        // comes from this one draw.
        juce::Image image (juce::Image::ARGB, 116, 50, true);
        {
            juce::Graphics g (image);
            lnf.drawToggleButton (g, button, false, false);
        }
        const auto lo = pixelAt (image, 46, 32);
        const auto hi = pixelAt (image, 70, 32);
        EXPECT_TRUE (isKnob (on ? hi : lo));
        EXPECT_TRUE (isTrack (on ? lo : hi));
    }
}
