/*
 * Tests a plug-in editor against its processor. It covers fixed size and meter timer, child order
 * and look-and-feel, logo, captions and tooltips, width-driven layout scaling, a seeded grain
 * overlay, knob setup, default returns, typed and not-a-number input, the high-gain switch, preset
 * stepping and queued preset application, and editor lifetimes. Most tests use a fixture holding
 * one processor and one editor on it. Attachment updates, queued combo box changes and other
 * message-thread work are delivered only by pumpMessages, so tests that check their effects pump
 * after acting. The knobs table ties each slider member to its parameter id, range, default,
 * suffix and tooltip.
 */
#include <gtest/gtest.h>

#include "editor/SkorvelVSTAudioProcessorEditor.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace juce::detail
{
// The framework's own message-queue step; its public loop runners are compiled out with modal loops off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace
{
using Editor = SkorvelVSTAudioProcessorEditor;

void pumpMessages (int milliseconds = 60)
{
    // Dispatches one message at a time until the deadline and sleeps 1 ms whenever the queue is
    // empty. It always runs for the full duration, so messages posted by handlers during the wait
    // are delivered too.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

float plainValue (SkorvelVSTAudioProcessor& processor, const char* id)
{
    // Converts the normalised 0..1 value through the parameter's own mapping, so the result is in
    // the knob's units (for example dB). The id must name an existing parameter.
    auto* parameter = processor.parameters.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

void setPlainValue (SkorvelVSTAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    // setValueNotifyingHost also tells the parameter's listeners, which is how attachments in the
    // editor learn of the change.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// The processor is declared first, so it is built before the editor and destroyed after it.
struct EditorTest : testing::Test
{
    SkorvelVSTAudioProcessor processor;
    std::unique_ptr<Editor> editor = std::make_unique<Editor> (processor);
};

juce::MouseEvent mouseEventOn (juce::Component& component, juce::ModifierKeys mods, int clicks)
{
    // Builds the event at the component's centre, with the component as both event component and
    // originator. Down time equals event time, pressure, orientation, rotation and tilt are zero,
    // and the event is not a drag.
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), centre, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, centre, now, clicks, false };
}

juce::uint32 bitsOf (float value)
{
    // Copies the float's bit pattern so rotary angles can be compared bit for bit, with no
    // tolerance.
    juce::uint32 bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

// Takes the slider's first Label child as its text box. Returns nullptr when the slider has no
// Label child.
juce::Label* valueBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;

    return nullptr;
}

struct Knob
{
    // A pointer to a Slider member of the editor, applied to an editor object with .* in the
    // tests.
    juce::Slider Editor::* slider;
    const char* id;
    double minimum, maximum, defaultValue;
    const char* suffix;
    const char* tooltip;
};

// Ten entries, one per rotary slider. Minimum, maximum and default are in plain parameter units,
// matching plainValue.
const Knob knobs[] {
    { &Editor::driveSlider, "drive", 0, 36, 8, " dB", "Drive: Up to +36 dB of input gain before distortion." },
    { &Editor::saturationSlider, "saturation", 0, 100, 65, " %", "Saturation: Soft clipping curve texture and harmonics." },
    { &Editor::bassSlider, "bass", -12, 12, 4, " dB", "Bass: Low shelf filter at 120 Hz." },
    { &Editor::midSlider, "mid", -12, 12, 1.5, " dB", "Mid: Bell peak filter at 850 Hz." },
    { &Editor::trebleSlider, "treble", -12, 12, -4, " dB", "Treble: High shelf filter at 4.2 kHz." },
    { &Editor::outputSlider, "output", -24, 12, 0, " dB", "Output: Master output trim level (-24 to +12 dB)." },
    { &Editor::crushSlider, "crush", 0, 100, 0, " %", "Crush: Digital debris bit depth reduction." },
    { &Editor::noiseSlider, "noise", 0, 100, 0, " %", "Noise: Level-aware broadband municipal hiss." },
    { &Editor::wobbleSlider, "wobble", 0, 100, 0, " %", "Wobble: Unstable modulated delay pitch drift." },
    { &Editor::mixSlider, "mix", 0, 100, 100, " %", "Dry/Wet: Balance between clean and trashed signal." },
};
} // namespace

TEST_F (EditorTest, OpensAtAFixedSizeWithTheMeterTimerRunning)
{
    EXPECT_EQ (editor->getWidth(), 500);
    EXPECT_EQ (editor->getHeight(), 800);
    EXPECT_FALSE (editor->isResizable());
    EXPECT_TRUE (editor->resizableCorner == nullptr);
    EXPECT_TRUE (editor->isTimerRunning());
    // The meter timer ticks every 33 ms, and the displayed meter values and screenshot counter
    // start at zero.
    EXPECT_EQ (editor->getTimerInterval(), 33);
    EXPECT_EQ (editor->displayOutput, 0.0f);
    EXPECT_EQ (editor->displayTrash, 0.0f);
    EXPECT_EQ (editor->screenshotTicks, 0);
}

TEST_F (EditorTest, ChildrenAreStackedInCreationOrderUnderTheTooltipWindow)
{
    auto& e = *editor;
    const std::vector<juce::Component*> expected {
        &e.logo, &e.presetBox, &e.prevButton, &e.nextButton,
        &e.driveSlider, &e.saturationSlider, &e.bassSlider, &e.midSlider, &e.trebleSlider,
        &e.outputSlider, &e.crushSlider, &e.noiseSlider, &e.wobbleSlider, &e.mixSlider,
        &e.driveLabel, &e.saturationLabel, &e.bassLabel, &e.midLabel, &e.trebleLabel,
        &e.outputLabel, &e.crushLabel, &e.noiseLabel, &e.wobbleLabel, &e.mixLabel,
        &e.highGainToggle, &e.tooltipWindow
    };

    // Component order is creation order. The tooltip window comes last, is always on top and is
    // the only hidden child.
    ASSERT_EQ (e.getNumChildComponents(), (int) expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        auto* child = e.getChildComponent ((int) i);
        EXPECT_EQ (child, expected[i]) << "child " << i;

        // Every child except the logo and the tooltip window uses the editor's own look-and-feel
        // object.
        const bool isWidget = child != &e.logo && child != &e.tooltipWindow;
        EXPECT_EQ (&child->getLookAndFeel() == &e.lnf, isWidget) << "child " << i;
        EXPECT_EQ (child->isVisible(), child != &e.tooltipWindow) << "child " << i;
    }

    EXPECT_TRUE (e.tooltipWindow.isAlwaysOnTop());
    EXPECT_EQ (e.prevButton.getName(), "<");
    EXPECT_EQ (e.prevButton.getButtonText(), "<");
    EXPECT_EQ (e.nextButton.getButtonText(), ">");
    EXPECT_TRUE (e.highGainToggle.getButtonText().isEmpty());
    EXPECT_TRUE (e.highGainToggle.getClickingTogglesState());
}

TEST_F (EditorTest, LogoIsTheEmbeddedImageCentredAndNeverEnlarged)
{
    const auto image = editor->logo.getImage();
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1151);
    EXPECT_EQ (image.getHeight(), 231);
    // The placement flags are compared as their combined raw value.
    EXPECT_EQ (editor->logo.getImagePlacement().getFlags(), 292);
    EXPECT_TRUE (editor->logo.getTooltip().isEmpty());

    // A second editor takes the decoded logo from the image cache.
    Editor second (processor);
    EXPECT_TRUE (second.logo.getImage() == image);
}

TEST_F (EditorTest, CaptionsAndWidgetTooltips)
{
    auto& e = *editor;
    const std::pair<juce::Label*, const char*> captions[] {
        { &e.driveLabel, "DRIVE" }, { &e.saturationLabel, "SATURATION" }, { &e.bassLabel, "BASS" },
        { &e.midLabel, "MID" }, { &e.trebleLabel, "TREBLE" }, { &e.outputLabel, "OUTPUT" },
        { &e.crushLabel, "CRUSH" }, { &e.noiseLabel, "NOISE" }, { &e.wobbleLabel, "WOBBLE" },
        { &e.mixLabel, "DRY/WET" },
    };

    // Each caption is centred, bold, 13.5 high, uses the same text colour and a fully transparent
    // background, and has no tooltip of its own.
    for (const auto& [label, text] : captions)
    {
        EXPECT_EQ (label->getText(), text);
        EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 13.5f);
        EXPECT_TRUE (label->getFont().isBold());
        EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), 0xff10264au);
        EXPECT_EQ (label->findColour (juce::Label::backgroundColourId).getARGB(), 0x00000000u);
        EXPECT_TRUE (label->getTooltip().isEmpty());
    }

    EXPECT_EQ (e.presetBox.getTooltip(), "Select a Brussels municipal distortion preset");
    EXPECT_EQ (e.prevButton.getTooltip(), "Previous preset");
    EXPECT_EQ (e.nextButton.getTooltip(), "Next preset");
    EXPECT_EQ (e.highGainToggle.getTooltip(), "HI/LO Input: +12 dB pre-distortion boost for aggressive clipping.");
}

// Design-unit bounds; at other widths the expected pixels are worked out by hand below.
TEST_F (EditorTest, LayoutScalesEachValueOnItsOwnWithTheWidth)
{
    // At the design width of 500 every bound matches the table. The scale is width / 500, and x,
    // y, width and height are each scaled and rounded on their own, so a right edge is not rounded
    // separately. At 250 the previous button's x of 123 becomes 62 and its width 13, and the
    // preset box's x of 153 becomes 77.
    auto& e = *editor;
    using R = juce::Rectangle<int>;
    const std::pair<juce::Component*, R> design[] {
        { &e.logo, { 55, 17, 390, 64 } },
        { &e.bassSlider, { 65, 121, 96, 96 } }, { &e.midSlider, { 201, 121, 96, 96 } },
        { &e.trebleSlider, { 337, 121, 96, 96 } },
        { &e.bassLabel, { 63, 220, 100, 18 } }, { &e.midLabel, { 199, 220, 100, 18 } },
        { &e.trebleLabel, { 335, 220, 100, 18 } },
        { &e.crushSlider, { 65, 255, 96, 96 } }, { &e.noiseSlider, { 201, 255, 96, 96 } },
        { &e.wobbleSlider, { 337, 255, 96, 96 } },
        { &e.crushLabel, { 63, 354, 100, 18 } }, { &e.noiseLabel, { 199, 354, 100, 18 } },
        { &e.wobbleLabel, { 335, 354, 100, 18 } },
        { &e.driveSlider, { 22, 390, 160, 160 } }, { &e.saturationSlider, { 318, 390, 160, 160 } },
        { &e.driveLabel, { 42, 574, 120, 20 } }, { &e.saturationLabel, { 291, 574, 200, 20 } },
        { &e.highGainToggle, { 192, 538, 116, 50 } },
        { &e.outputSlider, { 125, 614, 80, 80 } }, { &e.mixSlider, { 295, 614, 80, 80 } },
        { &e.outputLabel, { 115, 702, 100, 14 } }, { &e.mixLabel, { 285, 702, 100, 14 } },
        { &e.prevButton, { 123, 748, 26, 28 } }, { &e.presetBox, { 153, 748, 190, 28 } },
        { &e.nextButton, { 347, 748, 26, 28 } },
    };

    for (const auto& [widget, bounds] : design)
        EXPECT_EQ (widget->getBounds(), bounds) << widget->getName() << " at 500";

    // Height never enters the scale; at twice the width every value doubles exactly.
    e.setSize (1000, 123);
    for (const auto& [widget, bounds] : design)
        EXPECT_EQ (widget->getBounds(), R (bounds.getX() * 2, bounds.getY() * 2, bounds.getWidth() * 2,
                                           bounds.getHeight() * 2));
    // A literal spot check of the doubled loop: 291 * 2 = 582, 574 * 2 = 1148, 200 * 2 = 400 and
    // 20 * 2 = 40.
    EXPECT_EQ (e.saturationLabel.getBounds(), R (582, 1148, 400, 40));

    // Halves round away from zero: 17 -> 8.5 -> 9, 55 -> 27.5 -> 28, 123 -> 61.5 -> 62.
    e.setSize (250, 400);
    // Worked with a scale of 0.5. For the mid label, 199 becomes 100 (99.5 rounded away from
    // zero), 220 becomes 110, 100 becomes 50 and 18 becomes 9. For the saturation label, 291
    // becomes 146 and 574 becomes 287.
    const std::pair<juce::Component*, R> half[] {
        { &e.logo, { 28, 9, 195, 32 } },
        { &e.bassSlider, { 33, 61, 48, 48 } },
        { &e.midLabel, { 100, 110, 50, 9 } },
        { &e.saturationLabel, { 146, 287, 100, 10 } },
        { &e.prevButton, { 62, 374, 13, 14 } },
        { &e.presetBox, { 77, 374, 95, 14 } },
        { &e.nextButton, { 174, 374, 13, 14 } },
    };
    for (const auto& [widget, bounds] : half)
        EXPECT_EQ (widget->getBounds(), bounds) << widget->getName() << " at 250";

    // A zero width collapses every widget to an empty rectangle at the origin.
    e.setSize (0, 800);
    for (const auto& [widget, bounds] : design)
        EXPECT_EQ (widget->getBounds(), R()) << widget->getName() << " at width 0";

    // A zero height leaves the design bounds untouched, because only the width sets the scale.
    e.setSize (500, 0);
    for (const auto& [widget, bounds] : design)
        EXPECT_EQ (widget->getBounds(), bounds) << widget->getName() << " at height 0";
}

namespace
{
struct Stroke
{
    // Start and end points of one grain line, in pixels.
    float x1, y1, x2, y2;
    // The stroke's alpha scaled to 0..255 and rounded to the nearest integer.
    int alphaByte;
};

// The grain recipe written out independently: five draws per stroke, the fifth after the colour.
std::vector<Stroke> expectedGrain (float w, float h)
{
    // The seed and the draw order must match the editor's generator. Each stroke takes five
    // nextFloat values, in the order x, y, length, alpha, y offset, so reordering them would shift
    // every later stroke.
    juce::Random random (1397444434);
    std::vector<Stroke> strokes;

    for (int i = 0; i < 180; ++i)
    {
        const auto x = random.nextFloat() * w;
        const auto y = random.nextFloat() * h;
        // Length runs from 2 to 16 pixels, and every stroke runs to the right of its start.
        const auto length = random.nextFloat() * 14.0f + 2.0f;
        // Alpha lies in 0.012..0.037, giving alpha bytes from 3 (0.012 * 255 = 3.06) up to 9
        // (0.037 * 255 = 9.4).
        const auto alpha = random.nextFloat() * 0.025f + 0.012f;
        // The end point lies within one pixel above or below the start row.
        const auto y2 = (y + 2.0f * random.nextFloat()) - 1.0f;
        strokes.push_back ({ x, y, x + length, y2, (int) std::nearbyint (alpha * 255.0f) });
    }

    return strokes;
}

float distanceToSegment (juce::Point<float> p, const Stroke& s)
{
    // The distance is measured to the nearest point on the finite segment, not the infinite line.
    // The nearest point itself is discarded.
    const juce::Line<float> line (s.x1, s.y1, s.x2, s.y2);
    juce::Point<float> nearest;
    return line.getDistanceFromPoint (p, nearest);
}

bool sameImages (const juce::Image& a, const juce::Image& b)
{
    // Bounds are checked first, so the pixel loop only ever reads positions inside both images.
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace

TEST (EditorGrain, FixedSeedGivesTheKnownFirstStrokes)
{
    // Pins the generator's sequence for this seed to within 0.01, so that a change in the random
    // sequence shows up here rather than only as a grain mismatch.
    const auto strokes = expectedGrain (500.0f, 800.0f);
    const Stroke known[] {
        { 468.33f, 12.20f, 472.40f, 13.18f, 6 },
        { 477.38f, 343.34f, 483.41f, 343.15f, 7 },
        { 72.55f, 107.32f, 81.99f, 107.06f, 9 },
    };

    for (size_t i = 0; i < std::size (known); ++i)
    {
        EXPECT_NEAR (strokes[i].x1, known[i].x1, 0.01f) << "stroke " << i;
        EXPECT_NEAR (strokes[i].y1, known[i].y1, 0.01f) << "stroke " << i;
        EXPECT_NEAR (strokes[i].x2, known[i].x2, 0.01f) << "stroke " << i;
        EXPECT_NEAR (strokes[i].y2, known[i].y2, 0.01f) << "stroke " << i;
        EXPECT_EQ (strokes[i].alphaByte, known[i].alphaByte) << "stroke " << i;
    }
}

TEST_F (EditorTest, GrainOverlayHoldsExactlyTheSeededStrokes)
{
    // Copies the image handle; the pixels are not duplicated.
    const auto image = editor->grainOverlay;
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 500, 800));

    const auto strokes = expectedGrain (500.0f, 800.0f);

    // Every inked pixel lies on a stroke and is no denser than two faint strokes together.
    int inked = 0;
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 500; ++x)
        {
            const auto alpha = image.getPixelAt (x, y).getAlpha();
            if (alpha == 0)
                continue;

            ++inked;
            // Distance is measured from the pixel's centre, half a pixel in from its corner.
            const juce::Point<float> centre ((float) x + 0.5f, (float) y + 0.5f);
            const bool onAStroke = std::any_of (strokes.begin(), strokes.end(),
                                                [&] (const Stroke& s) { return distanceToSegment (centre, s) < 1.2f; });
            ASSERT_TRUE (onAStroke) << "stray grain at " << x << "," << y;
            // The 18 limit is two of the densest strokes (alpha byte 9) overlapping.
            EXPECT_LE (alpha, 18) << x << "," << y;
        }
    // More than 500 inked pixels rules out an almost empty overlay passing the checks above.
    EXPECT_GT (inked, 500);

    // And every stroke that starts inside the image left ink along its path.
    for (const auto& s : strokes)
    {
        bool hasInk = false;
        // Scans the stroke's bounding box, widened by one row on each side. Columns are clipped at
        // 499 and rows are checked against 800, because strokes starting near the right or bottom
        // edge run past the image.
        for (int y = (int) std::min (s.y1, s.y2) - 1; y <= (int) std::max (s.y1, s.y2) + 1; ++y)
            for (int x = (int) s.x1; x <= juce::jmin (499, (int) s.x2); ++x)
                if (juce::isPositiveAndBelow (y, 800) && image.getPixelAt (x, y).getAlpha() > 0
                    && distanceToSegment ({ (float) x + 0.5f, (float) y + 0.5f }, s) < 1.2f)
                    hasInk = true;

        EXPECT_TRUE (hasInk) << "stroke at " << s.x1 << "," << s.y1;
    }

    // The third stroke is one of the densest (alpha byte 9) and crosses pixel (77, 107) near its middle.
    EXPECT_GE (image.getPixelAt (77, 107).getAlpha(), 3);
    EXPECT_LE (image.getPixelAt (77, 107).getAlpha(), 9);
}

TEST_F (EditorTest, GrainRebuildsIdenticallyAndSurvivesAnEmptySize)
{
    // createCopy takes a deep copy, so the rebuild cannot alter the reference pixels.
    const auto first = editor->grainOverlay.createCopy();
    editor->rebuildGrainOverlay();
    EXPECT_TRUE (sameImages (first, editor->grainOverlay));

    SkorvelVSTAudioProcessor otherProcessor;
    Editor other (otherProcessor);
    // An editor on a different processor produces the same pixels, because the seed is fixed.
    EXPECT_TRUE (sameImages (first, other.grainOverlay));

    const auto held = editor->grainOverlay;
    editor->setSize (0, 800);
    // Image == compares the shared image data, so a zero width or height leaves the previous
    // overlay object in place.
    EXPECT_TRUE (editor->grainOverlay == held);
    editor->setSize (500, 0);
    EXPECT_TRUE (editor->grainOverlay == held);

    editor->setSize (250, 400);
    // Resizing to a non-empty size rebuilds the overlay at the new size.
    EXPECT_EQ (editor->grainOverlay.getBounds(), juce::Rectangle<int> (0, 0, 250, 400));
}

TEST_F (EditorTest, GrainIsDrawnUnscaledAtTheOriginAndNothingWhenMissing)
{
    juce::Image canvas (juce::Image::ARGB, 500, 800, true);
    {
        juce::Graphics g (canvas);
        editor->drawGrainOverlay (g);
    }
    // Drawing onto a transparent canvas of the same size gives identical pixels, so the overlay is
    // drawn at the origin without scaling.
    EXPECT_TRUE (sameImages (canvas, editor->grainOverlay));

    // With a null overlay, drawing leaves the canvas untouched.
    editor->grainOverlay = juce::Image();
    juce::Image blank (juce::Image::ARGB, 500, 800, true);
    {
        juce::Graphics g (blank);
        editor->drawGrainOverlay (g);
    }
    EXPECT_TRUE (sameImages (blank, juce::Image (juce::Image::ARGB, 500, 800, true)));
}

TEST_F (EditorTest, KnobsAreSetUpFromTheirParameters)
{
    for (const auto& knob : knobs)
    {
        auto& slider = (*editor).*(knob.slider);
        SCOPED_TRACE (knob.id);

        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_TRUE (slider.isTextBoxEditable());
        EXPECT_EQ (slider.getTextBoxWidth(), 68);
        EXPECT_EQ (slider.getTextBoxHeight(), 22);
        EXPECT_EQ (slider.getTextValueSuffix(), knob.suffix);
        EXPECT_EQ (slider.getTooltip(), knob.tooltip);

        const auto rotary = slider.getRotaryParameters();
        // Both angles are compared exactly through their bit patterns.
        EXPECT_EQ (bitsOf (rotary.startAngleRadians), 0x4071463Bu);
        EXPECT_EQ (bitsOf (rotary.endAngleRadians), 0x410CBE4Cu);
        EXPECT_TRUE (rotary.stopAtEnd);

        EXPECT_DOUBLE_EQ (slider.getMinimum(), knob.minimum);
        EXPECT_DOUBLE_EQ (slider.getMaximum(), knob.maximum);
        EXPECT_NEAR (slider.getInterval(), 0.1, 1e-6);
        EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
        EXPECT_NEAR (slider.getDoubleClickReturnValue(), knob.defaultValue, 1e-4);
        // The slider's starting value is read from the parameter, so the two agree before any
        // interaction.
        EXPECT_NEAR (slider.getValue(), plainValue (processor, knob.id), 1e-4);

        // The value box takes the look-and-feel's slider colours and shows the value with the suffix.
        auto* box = valueBoxOf (slider);
        ASSERT_NE (box, nullptr);
        // The value box picks up the look-and-feel's slider text box colours.
        EXPECT_EQ (box->findColour (juce::Label::textColourId).getARGB(), 0xfff7f5ebu);
        EXPECT_EQ (box->findColour (juce::Label::backgroundColourId).getARGB(), 0xff123b78u);
        EXPECT_TRUE (box->getText().endsWith (knob.suffix)) << box->getText();
        EXPECT_FLOAT_EQ (box->getFont().getHeight(), 15.0f);
    }
}

TEST_F (EditorTest, DoubleClickAndAltClickReturnEachKnobToItsDefault)
{
    for (const auto& knob : knobs)
    {
        auto& slider = (*editor).*(knob.slider);
        SCOPED_TRACE (knob.id);

        // Synchronous notification pushes the slider value through to the parameter at once. The
        // assertion confirms the starting point before the default return is tried.
        slider.setValue (knob.maximum, juce::sendNotificationSync);
        ASSERT_NEAR (plainValue (processor, knob.id), knob.maximum, 1e-4);
        slider.mouseDoubleClick (mouseEventOn (slider, juce::ModifierKeys::leftButtonModifier, 2));
        EXPECT_NEAR (plainValue (processor, knob.id), knob.defaultValue, 1e-4);

        slider.setValue (knob.minimum, juce::sendNotificationSync);
        ASSERT_NEAR (plainValue (processor, knob.id), knob.minimum, 1e-4);
        const auto altClick = mouseEventOn (slider, juce::ModifierKeys (juce::ModifierKeys::altModifier
                                                                         | juce::ModifierKeys::leftButtonModifier), 1);
        // The alt-click is delivered as a separate down and up on the same event.
        slider.mouseDown (altClick);
        slider.mouseUp (altClick);
        EXPECT_NEAR (plainValue (processor, knob.id), knob.defaultValue, 1e-4);
    }
}

TEST_F (EditorTest, TypedValuesAreReadWithOrWithoutTheSuffix)
{
    struct Typed
    {
        juce::Slider Editor::* slider;
        const char* id;
        const char* text;
        float expected;
    };
    // Text is accepted with or without the unit suffix. Out-of-range input is clamped, as 99 on
    // drive (range 0 to 36) becomes 36.
    const Typed cases[] {
        { &Editor::trebleSlider, "treble", "6", 6.0f },
        { &Editor::trebleSlider, "treble", "-2.5 dB", -2.5f },
        { &Editor::trebleSlider, "treble", "6 dB", 6.0f },
        { &Editor::mixSlider, "mix", "42 %", 42.0f },
        { &Editor::driveSlider, "drive", "99", 36.0f },
    };

    for (const auto& c : cases)
    {
        auto& slider = (*editor).*(c.slider);
        auto* box = valueBoxOf (slider);
        ASSERT_NE (box, nullptr);

        box->setText (c.text, juce::sendNotificationSync);
        EXPECT_NEAR (plainValue (processor, c.id), c.expected, 1e-4) << c.text;
        // After parsing, the box text is rewritten with the suffix.
        EXPECT_TRUE (box->getText().endsWith (slider.getTextValueSuffix())) << box->getText();
    }
}

TEST_F (EditorTest, TypingNotANumberKeepsEveryKnobAndItsBoxOnTheValue)
{
    // What the host would be told: in the plug-in the wrapper listens to each parameter this way.
    struct HostEar final : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++announcements; }
        void parameterGestureChanged (int, bool) override { ++announcements; }
        int announcements = 0;
    };

    for (const auto& knob : knobs)
    {
        auto& slider = (*editor).*(knob.slider);
        auto* box = valueBoxOf (slider);
        ASSERT_NE (box, nullptr);

        // A value 30% into the range, e.g. drive 0 + 0.3 * 36 = 10.8 or bass -12 + 0.3 * 24 =
        // -4.8. Checks below use exact equality because nothing may move.
        const auto kept = (float) (knob.minimum + 0.3 * (knob.maximum - knob.minimum));
        setPlainValue (processor, knob.id, kept);
        const auto keptValue = plainValue (processor, knob.id);
        const auto keptText = box->getText();

        for (const auto* typed : { "nan", "-NaN", "nan dB" })
        {
            HostEar host;
            auto* parameter = processor.parameters.getParameter (knob.id);
            // The listener is attached only around the typing, so the count covers just this one
            // edit.
            parameter->addListener (&host);
            box->setText (typed, juce::sendNotificationSync);
            parameter->removeListener (&host);

            // Typing not-a-number must neither report a value change nor open a gesture.
            EXPECT_EQ (host.announcements, 0) << knob.id << ", " << typed;
            EXPECT_EQ (plainValue (processor, knob.id), keptValue) << knob.id << ", " << typed;
            EXPECT_EQ (slider.getValue(), (double) keptValue) << knob.id << ", " << typed;
            EXPECT_EQ (box->getText(), keptText) << knob.id << ", " << typed;
        }
    }
}

TEST_F (EditorTest, SwitchFlipsHighGainAndFollowsAutomation)
{
    EXPECT_FALSE (editor->highGainToggle.getToggleState());

    editor->highGainToggle.triggerClick();
    pumpMessages();
    // Each click is followed by a pump so the attachment's queued update has reached the parameter
    // before the check.
    EXPECT_EQ (plainValue (processor, "highGain"), 1.0f);
    EXPECT_TRUE (editor->highGainToggle.getToggleState());

    editor->highGainToggle.triggerClick();
    pumpMessages();
    EXPECT_EQ (plainValue (processor, "highGain"), 0.0f);

    // Automation arrives on another thread; the attachment moves it to the message thread.
    std::thread host ([this] { setPlainValue (processor, "highGain", 1.0f); });
    // The thread is joined before pumping, so the parameter has already changed and only its
    // delivery to the button is pending.
    host.join();
    pumpMessages();
    EXPECT_TRUE (editor->highGainToggle.getToggleState());
}

TEST_F (EditorTest, PresetBoxListsEveryPresetAndShowsTheFirst)
{
    auto& box = editor->presetBox;
    ASSERT_EQ (box.getNumItems(), 23);

    // Item ids run from 1 to 23 in list order.
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ (box.getItemId (i), i + 1);

    EXPECT_EQ (box.getItemText (0), "01 - Default");
    EXPECT_EQ (box.getItemText (1), "02 - Gare du Midi");
    EXPECT_EQ (box.getItemText (22), "23 - Woluwe-Saint-Pierre");
    EXPECT_EQ (box.getSelectedId(), 1);
}

TEST (EditorPresets, OpeningTheEditorAppliesNothing)
{
    SkorvelVSTAudioProcessor processor;
    setPlainValue (processor, "drive", 30.0f);
    setPlainValue (processor, "mix", 20.0f);

    Editor editor (processor);
    // The box shows the first preset's name, but opening the editor does not apply that preset, so
    // drive and mix keep the values set beforehand.
    pumpMessages();

    EXPECT_EQ (editor.presetBox.getText(), "01 - Default");
    EXPECT_NEAR (plainValue (processor, "drive"), 30.0f, 1e-4);
    EXPECT_NEAR (plainValue (processor, "mix"), 20.0f, 1e-4);
}

TEST_F (EditorTest, PresetButtonsStepWithWrapAround)
{
    struct Step
    {
        int from;
        juce::TextButton Editor::* button;
        int expected;
    };
    // Next from the last id wraps to 1 and previous from 1 wraps to 23. With no selection (id 0),
    // previous goes to 23 and next to 1.
    const Step steps[] {
        { 23, &Editor::nextButton, 1 }, { 1, &Editor::prevButton, 23 },
        { 0, &Editor::prevButton, 23 }, { 0, &Editor::nextButton, 1 },
        { 5, &Editor::nextButton, 6 }, { 5, &Editor::prevButton, 4 },
        { 22, &Editor::nextButton, 23 },
    };

    for (const auto& step : steps)
    {
        editor->presetBox.setSelectedId (step.from, juce::dontSendNotification);
        ((*editor).*(step.button)).onClick();
        // The selected id changes at once on the click. The short pump lets the resulting queued
        // change be handled before the next step starts.
        EXPECT_EQ (editor->presetBox.getSelectedId(), step.expected) << "from " << step.from;
        pumpMessages (20);
    }
}

TEST_F (EditorTest, PresetIsAppliedOnlyWhenTheQueuedChangeArrives)
{
    setPlainValue (processor, "drive", 10.0f);

    editor->nextButton.onClick();
    // The box text changes immediately, but drive still holds 10 because the preset is applied
    // only when the queued change is dispatched.
    EXPECT_EQ (editor->presetBox.getText(), "02 - Gare du Midi");
    EXPECT_NEAR (plainValue (processor, "drive"), 10.0f, 1e-4);

    pumpMessages();
    EXPECT_NEAR (plainValue (processor, "drive"), 32.0f, 1e-4);
    EXPECT_NEAR (plainValue (processor, "treble"), 7.0f, 1e-4);
    EXPECT_EQ (plainValue (processor, "highGain"), 1.0f);
    EXPECT_NEAR (editor->driveSlider.getValue(), 32.0, 1e-4);
    EXPECT_TRUE (editor->highGainToggle.getToggleState());

    // Back to the first preset through "<": its values return.
    editor->prevButton.onClick();
    pumpMessages();
    EXPECT_NEAR (plainValue (processor, "drive"), 8.0f, 1e-4);
    EXPECT_NEAR (plainValue (processor, "treble"), -4.0f, 1e-4);

    // Choosing the item already shown reports no change, so edits are kept.
    setPlainValue (processor, "drive", 12.0f);
    editor->presetBox.setSelectedId (1, juce::sendNotificationAsync);
    pumpMessages();
    EXPECT_NEAR (plainValue (processor, "drive"), 12.0f, 1e-4);
}

TEST (EditorLifetime, ManyEditorsOnOneProcessorAndTwoAtOnce)
{
    SkorvelVSTAudioProcessor first, second;

    for (int i = 0; i < 20; ++i)
    {
        // Twenty editors are created and destroyed on one processor. The pump at i = 0, 5, 10 and
        // 15 lets messages queued for already deleted editors be dispatched.
        std::unique_ptr<juce::AudioProcessorEditor> editor (first.createEditor());
        ASSERT_NE (dynamic_cast<Editor*> (editor.get()), nullptr);
        if (i % 5 == 0)
            pumpMessages (40);
    }

    auto a = std::unique_ptr<juce::AudioProcessorEditor> (first.createEditor());
    auto b = std::unique_ptr<juce::AudioProcessorEditor> (second.createEditor());
    pumpMessages (80);
    setPlainValue (first, "drive", 20.0f);
    // No pump runs between the set and these checks, so the test expects the slider on the message
    // thread to follow at once. Only the editor on the changed processor moves, while the other
    // stays at the drive default of 8.
    EXPECT_NEAR (static_cast<Editor*> (a.get())->driveSlider.getValue(), 20.0, 1e-4);
    EXPECT_NEAR (static_cast<Editor*> (b.get())->driveSlider.getValue(), 8.0, 1e-4);
    a.reset();
    pumpMessages (80);
    b.reset();

    // Deleting through the timer base must free the whole editor and leave no tick behind.
    juce::Timer* timer = new Editor (first);
    // Only the Timer base pointer is used for the delete.
    delete timer;
    pumpMessages (80);

    // A new editor shows the current values and starts its meters from zero.
    Editor again (first);
    EXPECT_NEAR (again.driveSlider.getValue(), 20.0, 1e-4);
    EXPECT_EQ (again.displayOutput, 0.0f);
}

TEST_F (EditorTest, KnobsAndSwitchKeepShowingTheValueWhenAHostSendsNotANumber)
{
    setPlainValue (processor, "drive", 20.0f);
    setPlainValue (processor, "highGain", 1.0f);
    pumpMessages();

    const auto sendNotANumberToEveryParameter = [this]
    {
        // Every parameter gets a quiet NaN through the same call a host-driven change uses.
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    };

    // The plug-in wrapper passes a host's values on from the audio thread, or from the message thread
    // when the host talks to the controller.
    std::thread audioThread (sendNotANumberToEveryParameter);
    audioThread.join();
    pumpMessages();
    sendNotANumberToEveryParameter();
    pumpMessages();

    for (const auto& knob : knobs)
    {
        auto& slider = (*editor).*knob.slider;
        // Each slider must equal the value its parameter actually holds, and its box must never
        // show the text nan.
        EXPECT_EQ (slider.getValue(), (double) plainValue (processor, knob.id)) << knob.id;
        EXPECT_FALSE (valueBoxOf (slider)->getText().containsIgnoreCase ("nan")) << knob.id;
    }

    // The values set before the NaN burst are still shown: drive at 20 and the switch on.
    EXPECT_EQ (editor->driveSlider.getValue(), 20.0);
    EXPECT_TRUE (editor->highGainToggle.getToggleState());
}
