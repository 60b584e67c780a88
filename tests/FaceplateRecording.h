/*
 * Records drawing without rasterising it, so tests can check what the editor's painting code asks
 * for. RecordingContext stands in for JUCE's low-level context and turns each draw into a
 * DrawCall, copying the fill, font, clips and clip-path count current at that moment. saveState
 * and restoreState keep a stack of that state, so fills and clips set inside a saved block are
 * gone after the restore. The near, isColour, isGradient and isText helpers turn recorded calls
 * into gtest assertion results with readable failure messages. isText draws the expected text
 * through a second recorder and compares the two. EditorTest builds a processor and an editor per
 * test, and its record and render helpers run a drawing lambda against a recorder or a real image.
 */
#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/SkorvelVSTAudioProcessorEditor.h"

#include <vector>

// A graphics context that draws nothing and records what it is asked to draw, with the fill and the
// clips in force at the time, so tests can check shapes, colours and order against hand-worked values.
namespace faceplate_test
{
// One recorded draw. The recorder fills in only the fields its kind uses; the others keep their
// defaults, so a fillEllipse, for example, has thickness 0 and an empty path. The fill, font,
// clipRects and clipPaths fields are copied for every kind.
struct DrawCall
{
    enum class Kind
    {
        fillRect, fillPath, strokePath, fillRoundedRect, drawRoundedRect, fillEllipse, drawEllipse, line, image, text
    };

    Kind kind {};
    juce::FillType fill;
    juce::Rectangle<float> rect;      // the box of a rectangle, rounded rectangle or ellipse
    float cornerSize = 0.0f;
    float thickness = 0.0f;           // of an outline, a stroked path or a line
    juce::Line<float> line;
    juce::Path path;
    juce::AffineTransform transform;  // given with a path, an image or a run of glyphs
    juce::Image image;
    juce::Font font { juce::FontOptions {} };
    std::vector<uint16_t> glyphs;
    std::vector<juce::Point<float>> glyphPositions;
    std::vector<juce::Rectangle<int>> clipRects; // clips in force when drawn
    // Only the number of clipToPath calls in force is kept, not the paths themselves.
    int clipPaths = 0;

    // This returns fill.colour even when the fill is a gradient or an image, which is why isColour
    // checks fill.isColour() first.
    juce::Colour colour() const { return fill.colour; }
    // These are the bounds after the transform passed with the draw, so a path over (0, 0, 10, 10)
    // drawn with a translation of (5, 5) gives (5, 5, 10, 10).
    juce::Rectangle<float> pathBounds() const { return path.getBoundsTransformed (transform); }
};

class RecordingContext final : public juce::LowLevelGraphicsContext
{
public:
    // Calls are kept in draw order, and tests compare that order against expected sequences of
    // kinds.
    std::vector<DrawCall> calls;
    // Together these counts show whether each save was matched by a restore.
    int saves = 0, restores = 0;

    // Copies the matching calls in their original order and returns an empty vector when there are
    // none.
    std::vector<DrawCall> ofKind (DrawCall::Kind kind) const
    {
        std::vector<DrawCall> found;
        for (const auto& call : calls)
            if (call.kind == kind)
                found.push_back (call);
        return found;
    }

    bool isVectorDevice() const override { return false; }
    // The origin is folded into the tracked transform. Because add expects an identity transform,
    // a draw made after a non-zero origin fails the expectation there.
    void setOrigin (juce::Point<int> o) override { state.transform = state.transform.translated (o.toFloat()); }
    // With followedBy, the new transform is applied first and the existing one after it, which
    // matches how nested transforms compose.
    void addTransform (const juce::AffineTransform& t) override { state.transform = t.followedBy (state.transform); }
    float getPhysicalPixelScaleFactor() const override { return 1.0f; }

    // Rectangle clips are appended, never intersected, so a call's clipRects lists every clip in
    // force in the order it was set. Returning true tells Graphics the clip is not empty.
    bool clipToRectangle (const juce::Rectangle<int>& r) override { state.clipRects.push_back (r); return true; }
    // A rectangle list is kept only as its bounding box.
    bool clipToRectangleList (const juce::RectangleList<int>& list) override
    {
        state.clipRects.push_back (list.getBounds());
        return true;
    }
    // Exclusions and image-alpha clips are not recorded at all.
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override { ++state.clipPaths; }
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override {}
    // The clip queries return fixed answers: everything intersects, the bounds are 10000 pixels
    // square and never empty. This keeps juce::Graphics from skipping draws as lying outside the
    // clip.
    bool clipRegionIntersects (const juce::Rectangle<int>&) override { return true; }
    juce::Rectangle<int> getClipBounds() const override { return { 0, 0, 10000, 10000 }; }
    bool isClipEmpty() const override { return false; }

    // Pushes a copy of the whole state (fill, font, transform, clips), so a later restore brings
    // back exactly these values.
    void saveState() override { ++saves; stack.push_back (state); }
    // A restore with nothing saved is still counted but leaves the current state as it is.
    void restoreState() override
    {
        ++restores;
        if (! stack.empty())
        {
            state = stack.back();
            stack.pop_back();
        }
    }
    void beginTransparencyLayer (float) override {}
    void endTransparencyLayer() override {}

    void setFill (const juce::FillType& f) override { state.fill = f; }
    // The opacity is applied to the current fill, so draws after this call record the faded fill.
    // A later setFill replaces it.
    void setOpacity (float o) override { state.fill.setOpacity (o); }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}

    // The integer rectangle is stored as float, and the bool flag is dropped.
    void fillRect (const juce::Rectangle<int>& r, bool) override { add (DrawCall::Kind::fillRect).rect = r.toFloat(); }
    void fillRect (const juce::Rectangle<float>& r) override { add (DrawCall::Kind::fillRect).rect = r; }
    // The whole list is recorded as one fillRect covering the list's bounding box.
    void fillRectList (const juce::RectangleList<float>& list) override { add (DrawCall::Kind::fillRect).rect = list.getBounds(); }
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        auto& call = add (DrawCall::Kind::fillPath);
        call.path = p;
        call.transform = t;
    }
    void strokePath (const juce::Path& p, const juce::PathStrokeType& type, const juce::AffineTransform& t) override
    {
        auto& call = add (DrawCall::Kind::strokePath);
        call.path = p;
        call.transform = t;
        // From the stroke type only the thickness is kept; joint and end styles are dropped.
        call.thickness = type.getStrokeThickness();
    }
    void drawImage (const juce::Image& im, const juce::AffineTransform& t) override
    {
        auto& call = add (DrawCall::Kind::image);
        call.image = im;
        call.transform = t;
    }
    // A plain line is recorded as a line of thickness 1.
    void drawLine (const juce::Line<float>& l) override { drawLineWithThickness (l, 1.0f); }
    void drawLineWithThickness (const juce::Line<float>& l, float thickness) override
    {
        auto& call = add (DrawCall::Kind::line);
        call.line = l;
        call.thickness = thickness;
    }
    void drawRoundedRectangle (const juce::Rectangle<float>& r, float corner, float thickness) override
    {
        auto& call = add (DrawCall::Kind::drawRoundedRect);
        call.rect = r;
        call.cornerSize = corner;
        call.thickness = thickness;
    }
    void fillRoundedRectangle (const juce::Rectangle<float>& r, float corner) override
    {
        auto& call = add (DrawCall::Kind::fillRoundedRect);
        call.rect = r;
        call.cornerSize = corner;
    }
    void drawEllipse (const juce::Rectangle<float>& r, float thickness) override
    {
        auto& call = add (DrawCall::Kind::drawEllipse);
        call.rect = r;
        call.thickness = thickness;
    }
    void fillEllipse (const juce::Rectangle<float>& r) override { add (DrawCall::Kind::fillEllipse).rect = r; }

    void setFont (const juce::Font& f) override { state.font = f; }
    const juce::Font& getFont() override { return state.font; }
    // The glyphs and their positions are copied into vectors, so the record does not depend on the
    // caller's spans after this call returns.
    void drawGlyphs (juce::Span<const uint16_t> glyphs, juce::Span<const juce::Point<float>> positions,
                     const juce::AffineTransform& t) override
    {
        auto& call = add (DrawCall::Kind::text);
        call.glyphs.assign (glyphs.begin(), glyphs.end());
        call.glyphPositions.assign (positions.begin(), positions.end());
        call.transform = t;
    }
    uint64_t getFrameId() const override { return 0; }

private:
    // This is what save and restore snapshot. add copies its fill, font and clips into each call.
    struct State
    {
        juce::FillType fill;
        juce::Font font { juce::FontOptions {} };
        juce::AffineTransform transform;
        std::vector<juce::Rectangle<int>> clipRects;
        int clipPaths = 0;
    };

    State state;
    std::vector<State> stack;

    // The returned reference is only valid until the next emplace_back, because the vector may
    // reallocate. Callers therefore fill in the call straight away.
    DrawCall& add (DrawCall::Kind kind)
    {
        // Shapes are only ever drawn without a context transform in these tests.
        EXPECT_TRUE (state.transform.isIdentity());
        auto& call = calls.emplace_back();
        call.kind = kind;
        call.fill = state.fill;
        call.font = state.font;
        call.clipRects = state.clipRects;
        call.clipPaths = state.clipPaths;
        return call;
    }
};

// Passes when the difference is at most the tolerance, boundary included, and prints both values
// on failure.
inline testing::AssertionResult near (float actual, float expected, float tolerance = 0.01f)
{
    if (std::abs (actual - expected) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual << " is not " << expected;
}

// Points are compared by straight-line distance, so (0, 0) against (0.006, 0.008), a distance of
// 0.01, still passes.
inline testing::AssertionResult near (juce::Point<float> actual, juce::Point<float> expected, float tolerance = 0.01f)
{
    if (actual.getDistanceFrom (expected) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << actual.toString() << ") is not (" << expected.toString() << ")";
}

// Rectangles are matched by their top-left and bottom-right corners, each within the tolerance, so
// both position and size are checked.
inline testing::AssertionResult near (juce::Rectangle<float> actual, juce::Rectangle<float> expected,
                                      float tolerance = 0.01f)
{
    if (near (actual.getTopLeft(), expected.getTopLeft(), tolerance)
        && near (actual.getBottomRight(), expected.getBottomRight(), tolerance))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << actual.toString() << ") is not (" << expected.toString() << ")";
}

// The colour must match exactly as ARGB, alpha included, so 0x5206152e and 0x5306152e are
// different.
inline testing::AssertionResult isColour (const DrawCall& call, juce::uint32 argb)
{
    if (call.fill.isColour() && call.colour().getARGB() == argb)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "fill is " << (call.fill.isColour() ? "" : "a gradient or image, ")
                                       << call.colour().toString() << ", not " << juce::String::toHexString (argb);
}

// A gradient's end colours and points, and its added stops in order.
inline testing::AssertionResult isGradient (const DrawCall& call, juce::uint32 argb1, juce::Point<float> p1,
                                            juce::uint32 argb2, juce::Point<float> p2, bool radial,
                                            std::vector<std::pair<double, juce::uint32>> stops = {})
{
    if (! call.fill.isGradient())
        return testing::AssertionFailure() << "fill is not a gradient";

    const auto& gradient = *call.fill.gradient;
    // Index 0 holds the start colour and the last index holds the end colour.
    const auto last = gradient.getNumColours() - 1;
    // The colour count must be exactly the expected stops plus the two end colours, so a gradient
    // with an unexpected extra stop fails.
    auto result = near (gradient.point1, p1) && near (gradient.point2, p2) && gradient.isRadial == radial
                  && gradient.getColour (0).getARGB() == argb1 && gradient.getColour (last).getARGB() == argb2
                  && (size_t) gradient.getNumColours() == stops.size() + 2;

    // Added stops sit between the two ends, hence the index offset of one. Each stop's position
    // must match within 1e-6 and its colour exactly.
    for (size_t i = 0; result && i < stops.size(); ++i)
        result = std::abs (gradient.getColourPosition ((int) i + 1) - stops[i].first) < 1.0e-6
                 && gradient.getColour ((int) i + 1).getARGB() == stops[i].second;

    if (result)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "gradient from " << gradient.getColour (0).toString() << " at ("
                                       << gradient.point1.toString() << ") to " << gradient.getColour (last).toString()
                                       << " at (" << gradient.point2.toString() << ") with "
                                       << gradient.getNumColours() << " colours is not the expected one";
}

// Whether a run of glyphs is the text as the framework itself lays it out in the box with that
// justification (ellipsis on), in the default typeface at the given height and style.
inline testing::AssertionResult isText (const DrawCall& call, const juce::String& text, juce::Rectangle<int> box,
                                        juce::Justification justification, float fontHeight, bool bold)
{
    if (call.kind != DrawCall::Kind::text)
        return testing::AssertionFailure() << "not a text draw";

    // The font must have the same height (within 1e-4), the same boldness and the default
    // sans-serif typeface name.
    if (! near (call.font.getHeight(), fontHeight, 1.0e-4f) || call.font.isBold() != bold
        || call.font.getTypefaceName() != juce::Font::getDefaultSansSerifFontName())
        return testing::AssertionFailure() << "font " << call.font.toString();

    // The expected layout is whatever juce::Graphics::drawText produces here with the same font
    // and box, rather than hard-coded positions.
    RecordingContext reference;
    {
        juce::Graphics g (reference);
        g.setFont (juce::Font (juce::FontOptions (fontHeight, bold ? juce::Font::bold : juce::Font::plain)));
        g.drawText (text, box, justification, true);
    }
    const auto runs = reference.ofKind (DrawCall::Kind::text);

    // Anything but exactly one run of glyphs in the reference, for example none for empty text,
    // fails the check.
    if (runs.size() != 1)
        return testing::AssertionFailure() << "the reference text has " << runs.size() << " runs";

    const auto& expected = runs.front();

    // Glyph ids must match exactly.
    if (call.glyphs != expected.glyphs)
        return testing::AssertionFailure() << "the glyphs are not those of \"" << text << "\"";

    // Only the translation part of each transform is compared.
    const auto translation = [] (const DrawCall& c)
    {
        return juce::Point<float> (c.transform.getTranslationX(), c.transform.getTranslationY());
    };

    if (! near (translation (call), translation (expected)))
        return testing::AssertionFailure() << "text placed at " << call.transform.getTranslationX() << ", "
                                           << call.transform.getTranslationY() << ", not in " << box.toString();

    // Each position in the reference is compared in turn, with the default tolerance of 0.01.
    for (size_t i = 0; i < expected.glyphPositions.size(); ++i)
        if (! near (call.glyphPositions[i], expected.glyphPositions[i]))
            return testing::AssertionFailure() << "glyph " << i << " of \"" << text << "\" is misplaced";

    return testing::AssertionSuccess();
}

// The point at an angle (clockwise from straight up) and a distance from a centre.
inline juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    // The angle is in radians. An angle of 0 gives (cx, cy - r), and π/2 gives (cx + r, cy),
    // because y grows downwards.
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

inline juce::Colour pixelAt (const juce::Image& image, int x, int y)
{
    // Opens the image read-only and returns the colour of one pixel.
    return juce::Image::BitmapData (image, juce::Image::BitmapData::readOnly).getPixelColour (x, y);
}

// An editor over a fresh processor; no message loop runs in the tests, so its timer never fires by itself.
struct EditorTest : testing::Test
{
    // The processor is declared first, so it is built before the editor that takes it and
    // destroyed after it.
    SkorvelVSTAudioProcessor processor;
    SkorvelVSTAudioProcessorEditor editor { processor };

    // The Graphics object lives in an inner block, so it is destroyed before the context is
    // returned.
    template <typename Draw>
    RecordingContext record (Draw&& draw)
    {
        RecordingContext context;
        {
            juce::Graphics g (context);
            draw (g);
        }
        return context;
    }

    template <typename Draw>
    juce::Image render (Draw&& draw)
    {
        // The image is the editor's current size and starts cleared to transparent.
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        {
            juce::Graphics g (image);
            draw (g);
        }
        return image;
    }
};
}
