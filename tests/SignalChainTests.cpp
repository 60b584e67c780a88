/*
 * Tests the processor's audio path, mostly at 48 kHz: pass-through at neutral settings, a dry mix,
 * the boost glide, crush, the noise level and number of draws, the wobble delay sweep, channel
 * handling, empty blocks, meters and non-finite input. A fixture holds one processor and prepares
 * it on request. The last test runs ReferenceChain, a sample-by-sample restatement of the chain
 * with its own filters, delay lines and smoothers, beside the processor and requires identical
 * bits. In that restatement each sample passes through input gain, saturation with make-up gain,
 * three tone filters, crush, noise, the modulated delay, output trim and the dry/wet mix.
 */
#include "EngineTestHelpers.h"

#include <algorithm>
#include <limits>

using namespace engine_test;

namespace
{
constexpr double rate48k = 48000.0;

struct SignalChainTest : ::testing::Test
{
    SkorvelVSTAudioProcessor processor;

    void prepare (double sampleRate = rate48k, int blockSize = 512) { processor.prepareToPlay (sampleRate, blockSize); }
};

// Largest absolute sample difference on one channel; b must have at least as many samples as a on
// that channel.
float maxAbsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
{
    auto worst = 0.0f;

    for (int i = 0; i < a.getNumSamples(); ++i)
        worst = std::max (worst, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

    return worst;
}
} // namespace

TEST_F (SignalChainTest, NeutralSettingsPassAudioThroughUpToRounding)
{
    setNeutral (processor);
    prepare();

    juce::AudioBuffer<float> buffer (2, 4096);
    fillSine (buffer, rate48k, 440.0, 0.8f);
    const auto input = buffer;
    process (processor, buffer);

    // With no wobble the processed part is the undelayed signal: the delay only enters as (e - y) x 0.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (maxAbsDifference (buffer, input, ch), 1.0e-5f);

    EXPECT_LT (processor.trashPeak.load(), 1.0e-5f);
    // The output meter follows the sine's peak of 0.8.
    EXPECT_NEAR (processor.outputPeak.load(), 0.8f, 1.0e-3f);
}

TEST_F (SignalChainTest, DryMixPassesInputExactlyWhileTheTrashMeterMoves)
{
    setParameter (processor, "mix", 0.0f); // every other parameter at its (heavily processing) default
    prepare();

    juce::AudioBuffer<float> buffer (2, 1024);
    fillSine (buffer, rate48k, 220.0, 0.5f);
    const auto input = buffer;
    process (processor, buffer);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i)) << ch << ":" << i;

    EXPECT_GT (processor.trashPeak.load(), 0.1f);
    // With a dry output the output meter reads the input's exact peak.
    EXPECT_FLOAT_EQ (processor.outputPeak.load(), input.getMagnitude (0, buffer.getNumSamples()));

    // The output trim acts on the processed part only, so it cannot reach a dry signal.
    setParameter (processor, "output", -24.0f);
    auto quieter = input;
    // The same input again while the trim glides toward -24 dB; the dry output must still be
    // exact.
    process (processor, quieter);

    for (int i = 0; i < quieter.getNumSamples(); ++i)
        ASSERT_EQ (quieter.getSample (0, i), input.getSample (0, i)) << i;
}

TEST_F (SignalChainTest, InputBoostGlidesToSixDecibelsLouderAtZeroSaturation)
{
    setNeutral (processor);
    prepare();

    constexpr float dc = 0.1f;
    constexpr int rampSamples = 960; // 20 ms at 48 kHz

    juce::AudioBuffer<float> buffer (2, 4800);
    buffer.clear();
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), dc, buffer.getNumSamples());

    // With the boost off, the first block settles at the DC level.
    process (processor, buffer);
    EXPECT_NEAR (buffer.getSample (0, 4799), dc, 1.0e-6f);

    // highGain acts as a switch: in ReferenceChain a raw value above 0.5 sets a 12 dB boost
    // target.
    setParameter (processor, "highGain", 1.0f);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), dc, buffer.getNumSamples());
    process (processor, buffer);

    // Half of the 12 dB boost comes back through the make-up gain: +6 dB, a factor 10^(6/20).
    const auto louder = dc * std::pow (10.0f, 6.0f / 20.0f);
    // At zero saturation the shaper reduces to d0 times 1/sqrt(g), which is sqrt(g) times x; 12 dB
    // in gives 6 dB out, so 0.1 becomes about 0.1995.
    EXPECT_NEAR (buffer.getSample (0, 4799), louder, 1.0e-6f);
    EXPECT_NEAR (20.0f * std::log10 (buffer.getSample (1, 4799) / dc), 6.0f, 1.0e-4f);

    // Halfway through the linear glide the boost stands at 6 dB and the signal 3 dB louder; with no
    // wobble the delay does not reach the output, so the glide is heard without lag.
    EXPECT_NEAR (buffer.getSample (0, rampSamples / 2 - 1), dc * std::pow (10.0f, 3.0f / 20.0f), 1.0e-6f);
    // The glide reaches its target on the 960th step, so sample 958 is still measurably low and
    // sample 959 is within 1e-6 of the target.
    EXPECT_LT (buffer.getSample (0, rampSamples - 2), louder - 1.0e-5f);
    EXPECT_NEAR (buffer.getSample (0, rampSamples - 1), louder, 1.0e-6f);
}

TEST_F (SignalChainTest, CrushQuantisesOnlyAboveItsThreshold)
{
    setNeutral (processor);

    struct Case
    {
        float crushPercent;
        bool quantisedToHalves;
        float maxDeparture;
    };

    // 0.1 % is exactly the threshold (no rounding at all); 100 % rounds to 2 steps per unit.
    for (const auto& c : { Case { 0.1f, false, 1.0e-5f }, Case { 100.0f, true, 0.25f + 1.0e-5f } })
    {
        // Preparing after setting crush lets the block start at the new value, which the check on
        // every sample needs.
        setParameter (processor, "crush", c.crushPercent);
        prepare();

        juce::AudioBuffer<float> buffer (2, 2048);
        fillSine (buffer, rate48k, 100.0, 0.9f);
        const auto input = buffer;
        process (processor, buffer);

        if (c.quantisedToHalves)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                // At 100 % ReferenceChain's step count is 2^(15 - 14) = 2 per unit, so twice any
                // output sample is a whole number.
                const auto doubled = buffer.getSample (0, i) * 2.0f;
                ASSERT_NEAR (doubled, std::round (doubled), 1.0e-5f) << i;
            }
        }

        // Rounding to halves moves a sample by at most 0.25; the lower bound of 0.2 shows the
        // rounding was applied.
        EXPECT_LE (maxAbsDifference (buffer, input, 0), c.maxDeparture) << c.crushPercent;
        EXPECT_GE (maxAbsDifference (buffer, input, 0), c.quantisedToHalves ? 0.2f : 0.0f) << c.crushPercent;
    }
}

TEST_F (SignalChainTest, NoiseDrawsOneValuePerProcessedChannelSampleAboveItsThreshold)
{
    struct Case
    {
        float noisePercent;
        int channels;
        int expectedDraws;
    };

    // An odd block size, so the expected draw counts are 514 for stereo and 257 for mono.
    constexpr int blockSize = 257;

    for (const auto& c : { Case { 0.0f, 2, 0 }, Case { 0.1f, 2, 2 * blockSize }, Case { 0.1f, 1, blockSize },
                           Case { 100.0f, 2, 2 * blockSize } })
    {
        setParameter (processor, "noise", c.noisePercent);
        prepare();

        juce::AudioBuffer<float> buffer (c.channels, blockSize);
        fillSine (buffer, rate48k, 1000.0, 0.5f);

        // A copy of the generator, advanced by the expected number of nextFloat calls, gives the
        // seed the processor must end on.
        auto expected = processor.noiseRandom;
        for (int i = 0; i < c.expectedDraws; ++i)
            expected.nextFloat();

        process (processor, buffer);
        EXPECT_EQ (processor.noiseRandom.getSeed(), expected.getSeed())
            << c.noisePercent << "% on " << c.channels << " channels";
    }
}

TEST_F (SignalChainTest, NoiseReachesMinus24DecibelsAtFullSetting)
{
    setNeutral (processor);
    setParameter (processor, "noise", 100.0f);
    prepare();

    juce::AudioBuffer<float> buffer (2, 48000);
    buffer.clear();
    process (processor, buffer);

    // Uniform noise in [-a, a) with a = 10^(-24/20): its peak comes within a hair of a.
    const auto a = std::pow (10.0f, -24.0f / 20.0f);
    EXPECT_LE (buffer.getMagnitude (0, buffer.getNumSamples()), a);
    EXPECT_GT (buffer.getMagnitude (0, buffer.getNumSamples()), a * 0.999f);
}

TEST_F (SignalChainTest, WobbleSweepsTheDelayBetweenOneAndSixMilliseconds)
{
    constexpr double rate = 44100.0;
    setNeutral (processor);
    setParameter (processor, "wobble", 100.0f);
    prepare (rate, 1024);

    // Through a neutral chain a ramp x[j] = j comes out as j - D(j): linear interpolation is exact on it.
    const int total = (int) (1.7 * rate);
    juce::AudioBuffer<float> buffer (1, 1024);
    auto lowest = std::numeric_limits<double>::max();
    auto highest = 0.0;
    auto worstError = 0.0;
    const auto radiansPerSample = juce::MathConstants<double>::twoPi * 0.62 / rate;

    for (int start = 0; start < total; start += buffer.getNumSamples())
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, (float) (start + i));

        process (processor, buffer);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto j = start + i;
            // The longest delay is 264.6 samples, so from sample 300 on every read looks back at
            // samples the ramp has already written.
            if (j < 300)
                continue;

            // The ramp stays far below 2^24, so each float sample holds its integer exactly.
            const auto delay = (double) j - (double) buffer.getSample (0, i);
            // With w = 1 the delay is 1 ms plus 0 to 5 ms, that is 3.5 ± 2.5 ms; at 44.1 samples
            // per ms this gives 154.35 ± 110.25, spanning 44.1 to 264.6.
            const auto expected = 154.35 + 110.25 * std::sin (radiansPerSample * j); // 3.5 ms +/- 2.5 ms
            lowest = std::min (lowest, delay);
            highest = std::max (highest, delay);
            worstError = std::max (worstError, std::abs (delay - expected));
        }
    }

    EXPECT_NEAR (lowest, 44.1, 0.02);
    EXPECT_NEAR (highest, 264.6, 0.02);
    EXPECT_LT (worstError, 0.02);
    // The phase stays wrapped into [0, 2π).
    EXPECT_GE (processor.lfoPhase, 0.0);
    EXPECT_LT (processor.lfoPhase, juce::MathConstants<double>::twoPi);

    // A new preparation restarts the sweep at its centre.
    prepare (rate, 1024);

    // After the new preparation the phase starts at zero again, so the same formula holds from
    // sample 0.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, (float) i);

    process (processor, buffer);

    for (int i = 300; i < buffer.getNumSamples(); ++i)
        ASSERT_NEAR ((double) i - (double) buffer.getSample (0, i), 154.35 + 110.25 * std::sin (radiansPerSample * i), 0.02)
            << i;
}

TEST_F (SignalChainTest, MonoBlocksLeaveTheSecondChannelsStateAlone)
{
    // Settled parameters and no wobble: the extra samples of the mono block change nothing that the
    // second channel depends on, except its own filter and delay memories if they were touched.
    SkorvelVSTAudioProcessor reference;
    prepare();
    reference.prepareToPlay (rate48k, 512);

    // processor runs first, then a mono block of another tone, then second; reference runs only
    // first and second. Channel 1 of second must match exactly and channel 0 must not, so the mono
    // block reached only channel 0's state.
    juce::AudioBuffer<float> first (2, 512), mono (1, 300), second (2, 512);
    fillSine (first, rate48k, 300.0, 0.7f);
    fillSine (mono, rate48k, 5000.0, 0.9f);
    fillSine (second, rate48k, 300.0, 0.7f, 512);

    auto firstCopy = first;
    auto secondCopy = second;
    process (processor, first);
    process (processor, mono);
    process (processor, second);
    process (reference, firstCopy);
    process (reference, secondCopy);

    EXPECT_EQ (maxAbsDifference (second, secondCopy, 1), 0.0f);
    EXPECT_GT (maxAbsDifference (second, secondCopy, 0), 1.0e-3f);
}

TEST_F (SignalChainTest, OnlyTheFirstTwoOfThreeChannelsAreProcessed)
{
    prepare();

    juce::AudioBuffer<float> buffer (3, 512);
    fillSine (buffer, rate48k, 440.0, 0.5f);
    const auto input = buffer;
    process (processor, buffer);

    EXPECT_GT (maxAbsDifference (buffer, input, 0), 0.1f);
    EXPECT_GT (maxAbsDifference (buffer, input, 1), 0.1f);
    // The third channel comes back untouched.
    EXPECT_EQ (maxAbsDifference (buffer, input, 2), 0.0f);
}

TEST_F (SignalChainTest, EmptyBlockTakesTargetsButOnlyReleasesTheMeters)
{
    prepare();
    processor.outputPeak = 0.6f;
    processor.trashPeak = 0.5f;
    const auto phase = processor.lfoPhase;
    const auto driveBefore = processor.smoothedDrive.getCurrentValue();
    setParameter (processor, "drive", 20.0f);

    juce::AudioBuffer<float> empty (2, 0);
    process (processor, empty);

    // An empty block still takes one release step on each meter: 0.88 for the output meter and
    // 0.85 for the trash meter.
    EXPECT_FLOAT_EQ (processor.outputPeak.load(), 0.6f * 0.88f);
    EXPECT_FLOAT_EQ (processor.trashPeak.load(), 0.5f * 0.85f);
    EXPECT_EQ (processor.lfoPhase, phase);
    // The new target is taken, but without a sample the current value does not step.
    EXPECT_EQ (processor.smoothedDrive.getCurrentValue(), driveBefore);
    EXPECT_FLOAT_EQ (processor.smoothedDrive.getTargetValue(), 20.0f);

    // Samples without channels still move the smoothers and the LFO, one step per sample.
    juce::AudioBuffer<float> noChannels (0, 96);
    process (processor, noChannels);

    // 96 samples with no channels: the phase moves 96 steps of 2π·0.62/48000, and drive takes 96
    // of its 960 steps from 8 to 20, reaching 8 + 12·0.1 = 9.2.
    EXPECT_NEAR (processor.lfoPhase, phase + 96 * juce::MathConstants<double>::twoPi * 0.62 / rate48k, 1.0e-12);
    EXPECT_NEAR (processor.smoothedDrive.getCurrentValue(), 8.0f + 12.0f * 96.0f / 960.0f, 1.0e-4f);
    // With no channel data there is no peak, so the output meter releases once more.
    EXPECT_FLOAT_EQ (processor.outputPeak.load(), 0.6f * 0.88f * 0.88f);
}

TEST_F (SignalChainTest, MetersAttackAtOnceCapAndRelease)
{
    setParameter (processor, "mix", 0.0f); // the output is then the input, so its peak is known
    prepare();

    struct Case
    {
        float levelBefore;
        float blockPeak;
        float levelAfter;
    };

    // The expected levels fit this rule: the block's peak is capped at 1.2 and taken only if above
    // the current level, otherwise the level is multiplied by 0.88. So 0.6 with a 0.5 peak gives
    // 0.528, and 1.2 with a 2.0 peak gives 1.2·0.88.
    for (const auto& c : { Case { 0.6f, 0.5f, 0.528f }, Case { 0.6f, 2.0f, 1.2f }, Case { 0.0f, 0.25f, 0.25f },
                           Case { 1.2f, 2.0f, 1.2f * 0.88f } })
    {
        processor.outputPeak = c.levelBefore;
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        // A single negative sample on channel 1, so the meter must take absolute values across
        // channels.
        buffer.setSample (1, 40, -c.blockPeak);
        process (processor, buffer);
        EXPECT_FLOAT_EQ (processor.outputPeak.load(), c.levelAfter) << c.levelBefore << " <- " << c.blockPeak;
    }
}

TEST_F (SignalChainTest, NonFiniteInputDoesNotPoisonLaterBlocks)
{
    // Every stage active, so that filters, crush, noise and the delay all see the bad samples.
    for (const auto& [id, value] : { std::pair { "crush", 30.0f }, { "noise", 20.0f }, { "wobble", 60.0f },
                                     { "mix", 80.0f }, { "highGain", 1.0f } })
        setParameter (processor, id, value);
    prepare();

    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity() })
    {
        juce::AudioBuffer<float> buffer (2, 256);
        fillSine (buffer, rate48k, 440.0, 0.5f);
        buffer.setSample (0, 100, bad);
        // The bad value sits on the last sample of channel 1, so it is in the filter and delay
        // memories when the block ends.
        buffer.setSample (1, 255, bad);
        process (processor, buffer);

        // Three clean blocks afterwards must be fully finite on both channels.
        for (int block = 0; block < 3; ++block)
        {
            fillSine (buffer, rate48k, 440.0, 0.5f);
            process (processor, buffer);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << bad << " block " << block << " ch " << ch;
        }

        EXPECT_TRUE (std::isfinite (processor.outputPeak.load()));
        // The meter stays finite and within its 1.2 cap.
        EXPECT_LE (processor.outputPeak.load(), 1.2f);
    }
}

TEST_F (SignalChainTest, SettledBlocksGiveTheSameBitsAsPerSampleSmoothing)
{
    // A block whose smoothers stand still is computed with per-block values; a smoother that glides
    // from a value to the same value runs the per-sample path with identical inputs.
    SkorvelVSTAudioProcessor perSample;

    for (auto* p : { &processor, &perSample })
        for (const auto& [id, value] : { std::pair { "crush", 30.0f }, { "noise", 20.0f }, { "wobble", 60.0f },
                                         { "mix", 80.0f }, { "highGain", 1.0f } })
            setParameter (*p, id, value);

    prepare();
    perSample.prepareToPlay (rate48k, 512);
    // Both processors must draw the same noise values, so they start from the same generator
    // state.
    perSample.noiseRandom = processor.noiseRandom;

    for (auto* smoother : { &perSample.smoothedDrive, &perSample.smoothedBoost, &perSample.smoothedSaturation,
                            &perSample.smoothedOutput, &perSample.smoothedCrush, &perSample.smoothedNoise,
                            &perSample.smoothedWobble, &perSample.smoothedMix })
    {
        const auto value = smoother->getTargetValue();
        smoother->setTargetValue (value + 1.0f);
        smoother->setTargetValue (value);
        // Without an active glide the per-sample path would not be exercised.
        ASSERT_TRUE (smoother->isSmoothing());
    }

    juce::AudioBuffer<float> settled (2, 512);
    fillSine (settled, rate48k, 700.0, 0.6f);
    auto gliding = settled;
    process (processor, settled);
    process (perSample, gliding);

    // Still gliding after 512 samples, consistent with a 960-sample glide at 48 kHz.
    EXPECT_TRUE (perSample.smoothedMix.isSmoothing());

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < settled.getNumSamples(); ++i)
            ASSERT_EQ (settled.getSample (ch, i), gliding.getSample (ch, i)) << ch << ":" << i;

    EXPECT_EQ (processor.noiseRandom.getSeed(), perSample.noiseRandom.getSeed());
    EXPECT_EQ (processor.lfoPhase, perSample.lfoPhase);
}

namespace
{
// The chain written sample by sample, straight from its description, with its own filters, delay
// lines and smoothers. The processor works in chunks and stages, so this catches any reordering.
struct ReferenceChain
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    juce::SmoothedValue<float> drive, boost, saturation, output, crush, noise, wobble, mix;
    // Three filters per channel, in the order low shelf, peak, high shelf.
    std::array<std::array<juce::dsp::IIR::Filter<float>, 3>, 2> filters;
    // Uses the processor's own delay-line type, so its interpolation is the same.
    std::array<SkorvelVSTAudioProcessor::WobbleDelayLine, 2> delays;
    juce::Random random;
    double phase = 0.0;
    double rate = 0.0;
    // Sentinel gains, so the first setTone call finds a difference and builds coefficients.
    std::array<float, 3> tone { -999.0f, -999.0f, -999.0f };

    ReferenceChain (const SkorvelVSTAudioProcessor& p, double sampleRate, juce::Random noiseSource)
        : random (noiseSource), rate (sampleRate)
    {
        // 20 ms glides for all but wobble, which glides over 50 ms.
        for (auto* s : { &drive, &boost, &saturation, &output, &crush, &noise, &mix })
            s->reset (sampleRate, 0.02);
        wobble.reset (sampleRate, 0.05);
        // Jumps straight to the targets, so the chain starts settled.
        setTargets (p, true);

        setTone (p);

        for (size_t ch = 0; ch < 2; ++ch)
        {
            for (auto& filter : filters[ch])
                filter.reset();

            // Room for 12 ms of delay, above the 6 ms the wobble can reach.
            delays[ch].setMaximumDelayInSamples ((int) (sampleRate * 0.012));
            delays[ch].prepare ({ sampleRate, 512, 1 });
        }
    }

    // New tone gains take effect from the first sample of the block, on the running filter states.
    void setTone (const SkorvelVSTAudioProcessor& p)
    {
        const std::array<float, 3> gains { rawValue (p, "bass"), rawValue (p, "mid"), rawValue (p, "treble") };

        // Coefficients are rebuilt only when a gain changed; both channels share the new Ptrs, and
        // the filter states carry on.
        if (gains == tone)
            return;

        tone = gains;
        const auto gain = [] (float db) { return juce::Decibels::decibelsToGain (db); };
        const std::array<Coefficients::Ptr, 3> bands { Coefficients::makeLowShelf (rate, 120.0f, 0.707f, gain (tone[0])),
                                                       Coefficients::makePeakFilter (rate, 850.0f, 0.8f, gain (tone[1])),
                                                       Coefficients::makeHighShelf (rate, 4200.0f, 0.707f, gain (tone[2])) };
        for (auto& channel : filters)
            for (size_t b = 0; b < 3; ++b)
                channel[b].coefficients = bands[b];
    }

    void setTargets (const SkorvelVSTAudioProcessor& p, bool jump)
    {
        // A highGain above 0.5 gives a boost target of 12 dB, anything else 0.
        const std::pair<juce::SmoothedValue<float>*, float> targets[] {
            { &drive, rawValue (p, "drive") }, { &boost, rawValue (p, "highGain") > 0.5f ? 12.0f : 0.0f },
            { &saturation, rawValue (p, "saturation") }, { &output, rawValue (p, "output") },
            { &crush, rawValue (p, "crush") }, { &noise, rawValue (p, "noise") },
            { &wobble, rawValue (p, "wobble") }, { &mix, rawValue (p, "mix") }
        };

        for (const auto& [smoother, value] : targets)
            jump ? smoother->setCurrentAndTargetValue (value) : smoother->setTargetValue (value);
    }

    void process (const SkorvelVSTAudioProcessor& p, juce::AudioBuffer<float>& buffer)
    {
        setTargets (p, false);
        setTone (p);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // Every smoother steps once per sample, whether or not its stage is active.
            const auto bo = boost.getNextValue(), dr = drive.getNextValue(), sa = saturation.getNextValue(),
                       ou = output.getNextValue(), cr = crush.getNextValue(), no = noise.getNextValue(),
                       wo = wobble.getNextValue(), mi = mix.getNextValue();
            // Drive and boost add in dB into one input gain g.
            const auto g = juce::Decibels::decibelsToGain (dr + bo);
            const auto s = sa * 0.01f, o = juce::Decibels::decibelsToGain (ou), c = cr * 0.01f, z = no * 0.01f,
                       w = wo * 0.01f, m = mi * 0.01f;
            // k sets the tanh steepness from 1 to 10; dividing by tanh(k) makes the curve reach 1
            // at input 1, s blends it with the clean d0, and u = 1/sqrt(g) gives back half of the
            // gain in dB.
            const auto k = s * 9.0f + 1.0f, t = std::tanh (k), u = 1.0f / std::sqrt (g);
            // Delay in samples: 1 ms plus up to w·5 ms as the sine moves; at w = 0.6 and 48 kHz
            // that spans 48 to 192 samples.
            const auto d = (float) (((std::sin (phase) * 0.5 + 0.5) * ((double) w * 0.005) + 0.001) * rate);
            const auto a = z > 0.0001f ? juce::Decibels::decibelsToGain (z * 48.0f - 72.0f) * z : 0.0f;
            // Steps per unit run from 2^15 at c = 0 down to 2 at c = 1; 30 % gives 2^10.8, about
            // 1783.
            const auto q = std::exp2 (15.0f - c * 14.0f);

            for (size_t ch = 0; ch < 2; ++ch)
            {
                const auto x = buffer.getSample ((int) ch, i);
                const auto d0 = g * x;
                auto y = ((std::tanh (d0 * k) / t - d0) * s + d0) * u;

                for (auto& f : filters[ch])
                    y = f.processSample (y);

                if (c > 0.001f)
                    y = std::round (y * q) / q;

                // Above the threshold one noise value is drawn per channel per sample.
                if (z > 0.0001f)
                    y = y + (random.nextFloat() * 2.0f - 1.0f) * a;

                // The sample is pushed before the read, so a delay of d reads d samples back from
                // the sample just written.
                delays[ch].pushSample (0, y);
                const auto e = delays[ch].popSample (0, d);
                // y is crossfaded toward the delayed e by w and then trimmed; at w = 0 the result
                // is exactly o·y.
                const auto p2 = o * (y + (e - y) * w);
                // At m = 0 the output is exactly x.
                buffer.setSample ((int) ch, i, x + (p2 - x) * m);
            }

            // The phase advances 2π·0.62/rate per sample and is wrapped by a single subtraction.
            phase += 3.8955748904513436 / rate;
            if (phase >= 6.283185307179586)
                phase -= 6.283185307179586;
        }
    }
};
} // namespace

TEST_F (SignalChainTest, ChunkedChainMatchesTheSampleBySampleChainBitForBit)
{
    for (const auto& [id, value] : { std::pair { "crush", 30.0f }, { "noise", 20.0f }, { "wobble", 60.0f },
                                     { "mix", 80.0f }, { "saturation", 90.0f } })
        setParameter (processor, id, value);

    prepare();
    // The reference copies the noise generator before any block, so both draw the same values.
    ReferenceChain reference (processor, rate48k, processor.noiseRandom);

    // Blocks that end inside a chunk, settled blocks, and glides begun between blocks.
    for (int block = 0; block < 40; ++block)
    {
        // Changes land between blocks 5, 9, 20 and 27 and start glides, and the bass change at 27
        // also rebuilds the filters.
        if (block == 5)
            setParameter (processor, "drive", 20.0f);
        if (block == 9)
            setParameter (processor, "wobble", 10.0f);
        if (block == 20)
            setParameter (processor, "highGain", 1.0f);
        if (block == 27)
            setParameter (processor, "bass", -6.5f);

        // Block sizes grow from 100 to 139, so blocks end at varied points.
        juce::AudioBuffer<float> buffer (2, 100 + block);
        fillSine (buffer, rate48k, 330.0, 0.7f, block * 200);
        auto expected = buffer;

        process (processor, buffer);
        // The reference reads its targets from the processor's parameters, so it sees each change
        // at the same block.
        reference.process (processor, expected);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_EQ (buffer.getSample (ch, i), expected.getSample (ch, i)) << "block " << block << " " << ch << ":" << i;
    }
}
