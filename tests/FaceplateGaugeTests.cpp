/*
 * Checks the trash gauge drawn by the editor's drawTrashMeter, both as a list of recorded draw
 * calls and as rendered pixels. GaugeTest sets the editor's displayOutput and displayTrash before
 * each recording, so every case sets its own inputs first. Both helpers draw into the fixed
 * gaugeArea, whose face, clip and pivot the constants describe. Each recording asserted here holds
 * 24 calls in a fixed order, so the tests pick layers by index: 5 and 6 are the zone arcs, 7 to 17
 * the ticks, 19 the needle's shadow and 20 the needle. Angles come from valueAngle and points from
 * polar around the pivot, with angle 0 pointing straight up (value 0.5 puts the tip at (250,
 * 417.1), 76.45 above the pivot).
 */
#include "FaceplateRecording.h"

#include <cmath>

using namespace faceplate_test;
using Kind = DrawCall::Kind;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// The case rectangle. The face is this rectangle inset by 3.5 on every side: 188 + 3.5 = 191.5 and
// 124 - 7 = 117.
const juce::Rectangle<float> gaugeArea { 188.0f, 390.0f, 124.0f, 76.0f };
const juce::Rectangle<float> face { 191.5f, 393.5f, 117.0f, 69.0f };
// The single clip rectangle expected on every call drawn inside the face; clippedToFace compares
// against it exactly.
const juce::Rectangle<int> faceClip { 192, 394, 117, 69 };
// The pivot lies below the case's bottom edge (390 + 76 = 466), so only the top of the scale
// circle falls inside the face.
const juce::Point<float> pivot { 250.0f, 493.55f };
// Radius of the scale arc. Ticks run from 2 inside it to 3 or 5 outside it, and the needle tip
// reaches 4 beyond it.
constexpr float scaleRadius = 72.45f;
constexpr juce::uint32 darkNeedleArgb = 0xff12243d;
constexpr juce::uint32 redArgb = 0xffff728f;

// Maps a display value to a scale angle in radians. 0 gives -0.22 pi, 0.5 gives 0 (straight up)
// and 1 gives 0.22 pi, so the red zone's start at 0.08 pi is value 0.3 / 0.44, about 0.68.
float valueAngle (float value) { return (value * 0.44f - 0.22f) * pi; }

struct GaugeTest : EditorTest
{
    // Sets both display inputs the gauge reads, then keeps only the recorded calls of one
    // drawTrashMeter pass.
    std::vector<DrawCall> recordGauge (float output, float trash)
    {
        editor.displayOutput = output;
        editor.displayTrash = trash;
        return record ([this] (juce::Graphics& g) { editor.drawTrashMeter (g, gaugeArea); }).calls;
    }

    // Changes only displayOutput, so the trash level stays at whatever the previous call set.
    juce::Image renderGauge (float output)
    {
        editor.displayOutput = output;
        return render ([this] (juce::Graphics& g) { editor.drawTrashMeter (g, gaugeArea); });
    }
};

// True only when the call carries exactly one clip rectangle and that rectangle equals faceClip;
// no clip or two nested clips both give false.
bool clippedToFace (const DrawCall& call)
{
    return call.clipRects.size() == 1 && call.clipRects.front() == faceClip;
}

// Returns the point of the first path element, which is where the path starts. It assumes the path
// is not empty.
juce::Point<float> pathStart (const juce::Path& path)
{
    juce::Path::Iterator it (path);
    it.next();
    return { it.x1, it.y1 };
}
}

TEST_F (GaugeTest, DrawsCaseFaceScaleNeedleAndGlossInOrder)
{
    // Output 0.5 puts the needle straight up, and trash 0 gives the glow tint its lowest alpha.
    const auto calls = recordGauge (0.5f, 0.0f);
    const std::vector<Kind> kinds { Kind::fillRoundedRect, Kind::fillRoundedRect, Kind::drawRoundedRect,
                                    Kind::fillRoundedRect, Kind::fillRoundedRect, Kind::strokePath, Kind::strokePath,
                                    Kind::line, Kind::line, Kind::line, Kind::line, Kind::line, Kind::line, Kind::line,
                                    Kind::line, Kind::line, Kind::line, Kind::line, Kind::text, Kind::line, Kind::line,
                                    Kind::fillEllipse, Kind::drawEllipse, Kind::fillPath };
    // A count mismatch stops the test here, so the index checks below never read past the list.
    ASSERT_EQ (calls.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
    {
        EXPECT_EQ (calls[i].kind, kinds[i]) << i;
        // Only the scale, caption, needle and hub lie inside the face's clip.
        EXPECT_EQ (clippedToFace (calls[i]), i >= 5 && i <= 22) << i;
        EXPECT_EQ (calls[i].clipPaths, 0) << i;
    }

    EXPECT_TRUE (near (calls[0].rect, { 189.5f, 392.5f, 124.0f, 76.0f }));
    EXPECT_TRUE (isColour (calls[0], 0x99041024));
    EXPECT_TRUE (near (calls[1].rect, gaugeArea));
    EXPECT_TRUE (isGradient (calls[1], 0xff1b437e, { 188.0f, 390.0f }, 0xff06162f, { 312.0f, 466.0f }, false));
    EXPECT_TRUE (near (calls[2].rect, gaugeArea));
    EXPECT_TRUE (isColour (calls[2], 0xff10264a));
    EXPECT_FLOAT_EQ (calls[2].thickness, 1.2f);
    for (const auto i : { 0, 1, 2 })
        EXPECT_FLOAT_EQ (calls[(size_t) i].cornerSize, 6.0f);

    EXPECT_TRUE (near (calls[3].rect, face));
    EXPECT_TRUE (isGradient (calls[3], 0xffe8f1fc, { 191.5f, 393.5f }, 0xffb9cfe8, { 308.5f, 462.5f }, false));
    EXPECT_TRUE (near (calls[4].rect, face));
    EXPECT_TRUE (isColour (calls[4], 0x145ec8ff));
    EXPECT_FLOAT_EQ (calls[3].cornerSize, 4.0f);
    EXPECT_FLOAT_EQ (calls[4].cornerSize, 4.0f);

    // The normal zone ends and the red zone starts at 0.08 pi.
    const auto& normalZone = calls[5];
    const auto& redZone = calls[6];
    EXPECT_TRUE (isColour (normalZone, 0xbf10264a));
    EXPECT_FLOAT_EQ (normalZone.thickness, 2.0f);
    // The normal zone starts at value 0 (-0.22 pi). Its current position, where the arc ended,
    // must equal the red zone's start.
    EXPECT_TRUE (near (pathStart (normalZone.path), polar (pivot, scaleRadius, -0.22f * pi)));
    EXPECT_TRUE (near (normalZone.path.getCurrentPosition(), polar (pivot, scaleRadius, 0.08f * pi)));
    EXPECT_TRUE (isColour (redZone, redArgb));
    EXPECT_FLOAT_EQ (redZone.thickness, 2.5f);
    EXPECT_TRUE (near (pathStart (redZone.path), polar (pivot, scaleRadius, 0.08f * pi)));
    EXPECT_TRUE (near (redZone.path.getCurrentPosition(), polar (pivot, scaleRadius, 0.22f * pi)));

    // Eleven ticks at values 0, 0.1 up to 1. Even ticks are long (5 out) and thicker, odd ticks
    // are short (3 out), and ticks 8, 9 and 10 are red.
    for (int i = 0; i <= 10; ++i)
    {
        const auto& tick = calls[(size_t) (7 + i)];
        const auto angle = valueAngle ((float) i / 10.0f);
        EXPECT_TRUE (near (tick.line.getStart(), polar (pivot, scaleRadius - 2.0f, angle))) << i;
        EXPECT_TRUE (near (tick.line.getEnd(), polar (pivot, scaleRadius + (i % 2 == 0 ? 5.0f : 3.0f), angle))) << i;
        EXPECT_FLOAT_EQ (tick.thickness, i % 2 == 0 ? 1.4f : 0.9f) << i;
        EXPECT_TRUE (isColour (tick, i >= 8 ? redArgb : 0xcc10264a)) << i;
    }

    EXPECT_TRUE (isText (calls[18], "TRASH LEVEL", { 191, 396, 117, 11 }, juce::Justification::centred, 8.0f, true));
    EXPECT_TRUE (isColour (calls[18], 0xd910264a));

    // The needle's shadow runs from the pivot offset by (1, 1) to the value-0.5 tip, 76.45 above
    // the pivot, with the same offset: 493.55 - 76.45 + 1 = 418.1.
    EXPECT_TRUE (near (calls[19].line.getStart(), { 251.0f, 494.55f }));
    EXPECT_TRUE (near (calls[19].line.getEnd(), { 251.0f, 418.1f }));
    EXPECT_TRUE (isColour (calls[19], 0x66061324));
    EXPECT_FLOAT_EQ (calls[19].thickness, 1.8f);
    EXPECT_TRUE (near (calls[20].line.getStart(), pivot));
    EXPECT_FLOAT_EQ (calls[20].thickness, 1.6f);

    // The hub is a 9-pixel circle centred at (250, 462.5), which is on the face's bottom edge
    // (393.5 + 69).
    EXPECT_TRUE (near (calls[21].rect, { 245.5f, 458.0f, 9.0f, 9.0f }));
    EXPECT_TRUE (isColour (calls[21], 0xff081a36));
    EXPECT_TRUE (near (calls[22].rect, { 245.5f, 458.0f, 9.0f, 9.0f }));
    EXPECT_TRUE (isColour (calls[22], 0xff5ec8ff));
    EXPECT_FLOAT_EQ (calls[22].thickness, 0.8f);

    // The gloss covers the upper part of the face, inset by 1 (192.5 = 191.5 + 1), and is not
    // under the face clip.
    EXPECT_TRUE (near (calls[23].pathBounds(), { 192.5f, 394.5f, 115.0f, 27.6f }));
    EXPECT_TRUE (isColour (calls[23], 0x38ffffff));
}

TEST_F (GaugeTest, NeedleFollowsTheClampedOutputLevel)
{
    struct Case { float output; juce::Point<float> tip; juce::uint32 argb; };
    // Expected tip for any value: 4 beyond the scale radius, along valueAngle.
    const auto atValue = [] (float v) { return polar (pivot, scaleRadius + 4.0f, valueAngle (v)); };
    // Out-of-range outputs land on the ends: -0.5 draws like 0 and 1.2 like 1. The colour turns
    // red only strictly above 0.75, so 0.75 stays dark and the next float above it is already red.
    const Case cases[] {
        { 0.0f, { 201.27f, 434.64f }, darkNeedleArgb },
        { -0.5f, { 201.27f, 434.64f }, darkNeedleArgb },
        { 0.5f, { 250.0f, 417.1f }, darkNeedleArgb },
        { 0.75f, atValue (0.75f), darkNeedleArgb },
        { std::nextafter (0.75f, 1.0f), atValue (0.75f), redArgb },
        { 1.0f, { 298.73f, 434.64f }, redArgb },
        { 1.2f, { 298.73f, 434.64f }, redArgb },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "displayOutput " << c.output);
        const auto calls = recordGauge (c.output, 0.0f);
        ASSERT_EQ (calls.size(), 24u);
        EXPECT_TRUE (near (calls[20].line.getEnd(), c.tip));
        EXPECT_TRUE (isColour (calls[20], c.argb));
        // The shadow tip follows the needle tip at a fixed (1, 1) offset for every value.
        EXPECT_TRUE (near (calls[19].line.getEnd(), c.tip + juce::Point<float> (1.0f, 1.0f)));
    }
}

TEST_F (GaugeTest, GlowFollowsTheTrashLevelWithoutThreshold)
{
    struct Case { float trash; juce::uint8 alpha; };
    // The cases fit an alpha of 20 + 64 × trash: 0.5 gives 52, and 1.2 gives 96.8, expected as 97.
    // The level is therefore neither clamped at 1 nor held back by a threshold.
    for (const auto c : { Case { 0.0f, 20 }, Case { 0.5f, 52 }, Case { 1.2f, 97 } })
    {
        SCOPED_TRACE (testing::Message() << "displayTrash " << c.trash);
        const auto calls = recordGauge (0.0f, c.trash);
        EXPECT_TRUE (isColour (calls[4], juce::Colour (0xff5ec8ff).withAlpha (c.alpha).getARGB()));
    }
}

TEST_F (GaugeTest, RenderedNeedleShowsTheLevel)
{
    // A point on the needle 10 pixels inside the scale: the needle darkens (or reddens) the face there,
    // and the same spot is plain face when the needle points elsewhere.
    const auto difference = [] (juce::Colour a, juce::Colour b)
    {
        // Sums the absolute differences of the three colour channels, from 0 to 765; alpha is left
        // out.
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
               + std::abs (a.getBlue() - b.getBlue());
    };

    for (const auto value : { 0.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (testing::Message() << "displayOutput " << value);
        // A point 10 inside the scale radius, along the value's angle. The needle covers it, but
        // no tick reaches it, since ticks start only 2 inside the radius.
        const auto spot = polar (pivot, scaleRadius - 10.0f, valueAngle (value));
        const auto withNeedle = pixelAt (renderGauge (value), (int) spot.x, (int) spot.y);
        // The same spot with the needle moved away: 0.5 moves it to 0 and every other value moves
        // it to 0.5, so in this rendering the needle never lies on the spot.
        const auto withoutNeedle = pixelAt (renderGauge (value == 0.5f ? 0.0f : 0.5f), (int) spot.x, (int) spot.y);
        EXPECT_GT (difference (withNeedle, withoutNeedle), 100);
        // Above 0.75 the needle is red, so red must clearly exceed green. Otherwise the dark
        // needle must lower the face's red by more than 100.
        if (value > 0.75f)
        {
            EXPECT_GT (withNeedle.getRed(), withNeedle.getGreen() + 40);
        }
        else
        {
            EXPECT_LT (withNeedle.getRed() + 100, withoutNeedle.getRed());
        }
    }
}
