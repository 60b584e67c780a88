#include "engine/SkorvelVSTAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr double smoothingSeconds = 0.02;
constexpr double wobbleSmoothingSeconds = 0.05;
constexpr float inputBoostDb = 12.0f;
constexpr float highGainOnThreshold = 0.5f;
constexpr float percentToAmount = 0.01f;

constexpr float saturationCurveSpan = 9.0f;
constexpr float crushThreshold = 0.001f;
constexpr float crushMaxBits = 15.0f;
constexpr float crushBitSpan = 14.0f;
constexpr float noiseThreshold = 0.0001f;
constexpr float noiseFloorDb = -72.0f;
constexpr float noiseSpanDb = 48.0f;

// Twice the longest delay the wobble reaches (6 ms), so the line's clamp is never hit.
constexpr double delayCapacitySeconds = 0.012;
constexpr double minimumDelaySeconds = 0.001;
constexpr double wobbleDelaySpanSeconds = 0.005;
constexpr double lfoRadiansPerSecond = 3.8955748904513436; // 2 pi x 0.62 Hz
constexpr double twoPi = 6.283185307179586;

// Far above any audio interface's rate; beyond it the smoothers' ramps and the delay lines' sizes would
// no longer fit their integer counts.
constexpr double highestUsableSampleRate = 10.0e6;

constexpr float meterCap = 1.2f;
constexpr float outputMeterRelease = 0.88f;
constexpr float trashMeterRelease = 0.85f;

float rawValue (const juce::AudioProcessorValueTreeState& parameters, const char* id)
{
    return parameters.getRawParameterValue (id)->load (std::memory_order_relaxed);
}

float boostDb (float highGainValue)
{
    return highGainValue > highGainOnThreshold ? inputBoostDb : 0.0f;
}

// Hands each smoother the present value of its parameter, in the order drive, boost, saturation, output,
// crush, noise, wobble, mix.
template <typename Apply>
void forEachSmootherValue (SkorvelVSTAudioProcessor& processor, Apply apply)
{
    const auto& parameters = processor.parameters;
    apply (processor.smoothedDrive, rawValue (parameters, "drive"));
    apply (processor.smoothedBoost, boostDb (rawValue (parameters, "highGain")));
    apply (processor.smoothedSaturation, rawValue (parameters, "saturation"));
    apply (processor.smoothedOutput, rawValue (parameters, "output"));
    apply (processor.smoothedCrush, rawValue (parameters, "crush"));
    apply (processor.smoothedNoise, rawValue (parameters, "noise"));
    apply (processor.smoothedWobble, rawValue (parameters, "wobble"));
    apply (processor.smoothedMix, rawValue (parameters, "mix"));
}

// The smoothed parameter values of one sample, in the parameters' own units.
struct SmoothedValues
{
    float boost, drive, saturation, output, crush, noise, wobble, mix;
};

// Everything that depends only on the sample; shared by both channels.
struct SampleGains
{
    float g, s, o, c, z, w, m, k, t, u, a, q;
};

// One formula for the settled path (once per block) and the gliding path (once per sample), so both
// give the same bits.
SampleGains computeGains (const SmoothedValues& v)
{
    SampleGains x {};
    x.g = juce::Decibels::decibelsToGain (v.drive + v.boost);
    x.s = v.saturation * percentToAmount;
    x.o = juce::Decibels::decibelsToGain (v.output);
    x.c = v.crush * percentToAmount;
    x.z = v.noise * percentToAmount;
    x.w = v.wobble * percentToAmount;
    x.m = v.mix * percentToAmount;
    x.k = x.s * saturationCurveSpan + 1.0f;
    x.t = std::tanh (x.k);
    // The make-up gain gives back half of the drive in decibels.
    x.u = 1.0f / std::sqrt (x.g);
    x.a = x.z > noiseThreshold ? juce::Decibels::decibelsToGain (x.z * noiseSpanDb + noiseFloorDb) * x.z : 0.0f;
    x.q = x.c > crushThreshold ? std::exp2 (crushMaxBits - x.c * crushBitSpan) : 0.0f;
    return x;
}

float delayInSamples (double lfoPhase, float wobble, double sampleRate)
{
    const auto sweep = std::sin (lfoPhase) * 0.5 + 0.5;
    return (float) ((sweep * ((double) wobble * wobbleDelaySpanSeconds) + minimumDelaySeconds) * sampleRate);
}

std::int32_t bitsOf (float v)
{
    std::int32_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    return bits;
}

float fromBits (std::int32_t bits)
{
    float v;
    std::memcpy (&v, &bits, sizeof v);
    return v;
}

// std::round (halves away from zero) without the library call and without branches, so that loops
// over it vectorise. Below 2^23 a float's integer part fits an int and its fraction is exact; from
// 2^23 on (and for NaN and infinities) a float is its own rounding. The sign is kept so that -0.3
// still gives -0. The choices are made on the bits: a compiler keeps a float comparison that picks a
// value as a branch (it may raise a floating-point flag), and a branch stops the vectorising. For
// non-negative floats the order of the bits is the order of the values.
float roundHalfAwayFromZero (float v)
{
    constexpr std::int32_t firstIntegralOnlyBits = 0x4b000000; // 2^23
    constexpr std::int32_t halfBits = 0x3f000000; // 0.5

    const auto magnitude = std::abs (v);
    const auto hasFraction = -(std::int32_t) (bitsOf (magnitude) < firstIntegralOnlyBits); // all ones or none
    const auto bounded = fromBits (bitsOf (magnitude) & hasFraction);
    const auto truncated = (float) (int) bounded;
    const auto away = bitsOf (bounded - truncated) >= halfBits ? 1.0f : 0.0f;
    const auto rounded = std::copysign (truncated + away, v);
    return fromBits ((bitsOf (rounded) & hasFraction) | (bitsOf (v) & ~hasFraction));
}

float crushed (float y, const SampleGains& gains)
{
    return roundHalfAwayFromZero (y * gains.q) / gains.q;
}

float withNoise (float y, float draw, const SampleGains& gains)
{
    return y + (draw * 2.0f - 1.0f) * gains.a;
}

// The block is worked through in chunks, one stage at a time over the chunk; each sample still sees
// exactly the operations of the chain in their order. Stages without a dependency between samples
// (the saturator, the crush, the mix) then overlap freely. The filters and delay lines carry state
// from sample to sample, so their stages take both channels sample by sample: the dependency chains
// through all their memories then overlap instead of running one after the other.
constexpr int chunkSamples = 64;

struct ChunkValues
{
    std::array<SampleGains, chunkSamples> gains; // only the first is used while no smoother glides
    std::array<float, chunkSamples> delay;
    std::array<std::array<float, chunkSamples>, 2> noise; // draws per channel, taken in time order

    const SampleGains& at (bool settled, int i) const { return gains[settled ? 0 : (size_t) i]; }
};

struct Peaks
{
    float output = 0.0f;
    float trash = 0.0f;
};

struct ChannelChain
{
    std::array<juce::dsp::IIR::Filter<float>*, 3> filters; // in signal order
    SkorvelVSTAudioProcessor::WobbleDelayLine* delayLine;
};

// One channel's samples of the chunk between the stages.
struct ChannelChunk
{
    float* samples;
    std::array<float, chunkSamples> processed;
    std::array<float, chunkSamples> delayed;
};

// Settled is a compile-time choice here, so that the compiler keeps settled values in registers and
// vectorises the loops without calls.
template <bool settled>
void saturate (ChannelChunk& chunk, int count, const ChunkValues& values)
{
    const auto* samples = chunk.samples;
    auto& y = chunk.processed;

    for (int i = 0; i < count; ++i)
    {
        const auto& gains = values.at (settled, i);
        y[(size_t) i] = std::tanh (gains.g * samples[i] * gains.k);
    }

    for (int i = 0; i < count; ++i)
    {
        const auto& gains = values.at (settled, i);
        const auto d0 = gains.g * samples[i];
        y[(size_t) i] = ((y[(size_t) i] / gains.t - d0) * gains.s + d0) * gains.u;
    }
}

template <bool settled>
void crushAndAddNoise (ChannelChunk& chunk, int count, const ChunkValues& values,
                       const std::array<float, chunkSamples>& noise)
{
    auto& y = chunk.processed;

    if (settled)
    {
        // The stage switches hold for the whole chunk: loops without branches.
        const auto& gains = values.gains[0];

        if (gains.c > crushThreshold)
            for (int i = 0; i < count; ++i)
                y[(size_t) i] = crushed (y[(size_t) i], gains);

        if (gains.z > noiseThreshold)
            for (int i = 0; i < count; ++i)
                y[(size_t) i] = withNoise (y[(size_t) i], noise[(size_t) i], gains);
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            const auto& gains = values.gains[(size_t) i];
            auto& sample = y[(size_t) i];

            if (gains.c > crushThreshold)
                sample = crushed (sample, gains);

            if (gains.z > noiseThreshold)
                sample = withNoise (sample, noise[(size_t) i], gains);
        }
    }
}

template <bool settled>
void mix (ChannelChunk& chunk, int count, const ChunkValues& values, Peaks& peaks)
{
    auto* samples = chunk.samples;
    auto outputPeak = peaks.output;
    auto trashPeak = peaks.trash;

    for (int i = 0; i < count; ++i)
    {
        const auto& gains = values.at (settled, i);
        const auto x = samples[i];
        const auto processed = chunk.processed[(size_t) i];

        const auto v = processed + (chunk.delayed[(size_t) i] - processed) * gains.w;
        const auto p = gains.o * v;
        const auto out = x + (p - x) * gains.m;
        samples[i] = out;

        // A NaN fails both comparisons and leaves a peak as it was.
        outputPeak = std::abs (out) > outputPeak ? std::abs (out) : outputPeak;
        trashPeak = std::abs (p - x) > trashPeak ? std::abs (p - x) : trashPeak;
    }

    peaks = { outputPeak, trashPeak };
}

template <bool settled>
void processChunk (std::array<ChannelChunk, 2>& chunks, int numChannels, int count, const ChunkValues& values,
                   const std::array<ChannelChain, 2>& chains, Peaks& peaks)
{
    const auto channels = (size_t) numChannels;

    for (size_t ch = 0; ch < channels; ++ch)
        saturate<settled> (chunks[ch], count, values);

    for (size_t i = 0; i < (size_t) count; ++i)
        for (size_t ch = 0; ch < channels; ++ch)
            for (auto* filter : chains[ch].filters)
                chunks[ch].processed[i] = filter->processSample (chunks[ch].processed[i]);

    for (size_t ch = 0; ch < channels; ++ch)
        crushAndAddNoise<settled> (chunks[ch], count, values, values.noise[ch]);

    for (size_t i = 0; i < (size_t) count; ++i)
        for (size_t ch = 0; ch < channels; ++ch)
        {
            chains[ch].delayLine->pushSample (0, chunks[ch].processed[i]);
            chunks[ch].delayed[i] = chains[ch].delayLine->popSample (0, values.delay[i]);
        }

    for (size_t ch = 0; ch < channels; ++ch)
        mix<settled> (chunks[ch], count, values, peaks);
}

void updateMeter (std::atomic<float>& level, float blockPeak, float release)
{
    const auto capped = std::min (blockPeak, meterCap);
    const auto current = level.load (std::memory_order_relaxed);
    level.store (capped > current ? capped : current * release, std::memory_order_relaxed);
}
} // namespace

void SkorvelVSTAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The test is written so that a rate that is not a number fails it too.
    if (! (sampleRate > 0.0 && sampleRate <= highestUsableSampleRate))
    {
        prepared = false;
        return;
    }

    lastSampleRate = sampleRate;

    for (auto* smoother : { &smoothedDrive, &smoothedBoost, &smoothedSaturation, &smoothedOutput,
                            &smoothedCrush, &smoothedNoise, &smoothedMix })
        smoother->reset (sampleRate, smoothingSeconds);

    smoothedWobble.reset (sampleRate, wobbleSmoothingSeconds);

    forEachSmootherValue (*this, [] (auto& smoother, float value) { smoother.setCurrentAndTargetValue (value); });

    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) juce::jmax (0, maximumExpectedSamplesPerBlock), 1 };

    lastBass = lastMid = lastTreble = -999.0f;

    for (size_t ch = 0; ch < 2; ++ch)
    {
        lowShelf[ch].prepare (spec);
        midPeak[ch].prepare (spec);
        highShelf[ch].prepare (spec);

        wobbleDelay[ch].setMaximumDelayInSamples ((int) (sampleRate * delayCapacitySeconds));
        wobbleDelay[ch].prepare (spec);
        wobbleDelay[ch].reset();
    }

    updateFilters (rawValue (parameters, "bass"), rawValue (parameters, "mid"), rawValue (parameters, "treble"));

    // A filter sizes its state for the coefficients' order on its next use; doing it here keeps that
    // allocation off the audio thread. The states are cleared either way.
    for (auto* band : { &lowShelf, &midPeak, &highShelf })
        for (auto& filter : *band)
            filter.reset();

    lfoPhase = 0.0;
    prepared = true;
}

void SkorvelVSTAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    if (! prepared)
        return;

    forEachSmootherValue (*this, [] (auto& smoother, float value) { smoother.setTargetValue (value); });

    updateFilters (rawValue (parameters, "bass"), rawValue (parameters, "mid"), rawValue (parameters, "treble"));

    const auto numChannels = juce::jmin (buffer.getNumChannels(), 2);
    auto* const* channelData = buffer.getArrayOfWritePointers();
    // Below 0.62 Hz one step would pass a whole turn; the remainder keeps the phase within one turn.
    const auto lfoIncrement = std::fmod (lfoRadiansPerSecond / lastSampleRate, twoPi);

    const auto nextGains = [this]
    {
        SmoothedValues v {};
        v.boost = smoothedBoost.getNextValue();
        v.drive = smoothedDrive.getNextValue();
        v.saturation = smoothedSaturation.getNextValue();
        v.output = smoothedOutput.getNextValue();
        v.crush = smoothedCrush.getNextValue();
        v.noise = smoothedNoise.getNextValue();
        v.wobble = smoothedWobble.getNextValue();
        v.mix = smoothedMix.getNextValue();
        return computeGains (v);
    };

    // While no smoother glides, every per-sample value but the delay time is the same for the whole
    // block, and a settled getNextValue would only return its target.
    const auto settled = ! (smoothedBoost.isSmoothing() || smoothedDrive.isSmoothing()
                            || smoothedSaturation.isSmoothing() || smoothedOutput.isSmoothing()
                            || smoothedCrush.isSmoothing() || smoothedNoise.isSmoothing()
                            || smoothedWobble.isSmoothing() || smoothedMix.isSmoothing());

    ChunkValues values;

    // Skipped for an empty block, which must not move the smoothers.
    values.gains[0] = settled && numSamples > 0 ? nextGains() : SampleGains {};

    // Without wobble the sine drops out of the delay time.
    const auto fixedDelay = settled && values.gains[0].w == 0.0f;
    const auto settledDelay = fixedDelay ? delayInSamples (lfoPhase, 0.0f, lastSampleRate) : 0.0f;

    Peaks peaks;
    std::array<ChannelChunk, 2> chunks;
    std::array<ChannelChain, 2> chains;

    for (size_t ch = 0; ch < 2; ++ch)
        chains[ch] = { { &lowShelf[ch], &midPeak[ch], &highShelf[ch] }, &wobbleDelay[ch] };

    for (int start = 0; start < numSamples; start += chunkSamples)
    {
        const auto count = juce::jmin (chunkSamples, numSamples - start);

        // Everything that depends only on the sample, in time order: smoother steps, delay time,
        // noise draws (channel 0 before channel 1) and the LFO.
        for (int i = 0; i < count; ++i)
        {
            const auto index = (size_t) i;

            if (! settled)
                values.gains[index] = nextGains();

            const auto& gains = values.at (settled, i);
            values.delay[index] = fixedDelay ? settledDelay : delayInSamples (lfoPhase, gains.w, lastSampleRate);

            if (gains.z > noiseThreshold)
                for (size_t ch = 0; ch < (size_t) numChannels; ++ch)
                    values.noise[ch][index] = noiseRandom.nextFloat();

            lfoPhase += lfoIncrement;

            if (lfoPhase >= twoPi)
                lfoPhase -= twoPi;
        }

        for (size_t ch = 0; ch < (size_t) numChannels; ++ch)
            chunks[ch].samples = channelData[ch] + start;

        if (settled)
            processChunk<true> (chunks, numChannels, count, values, chains, peaks);
        else
            processChunk<false> (chunks, numChannels, count, values, chains, peaks);
    }

    // A non-finite input leaves non-finite values in the filter and delay memories, which would keep
    // the channel's output non-finite for good. Such a memory always shows in the block's last output
    // sample, so one test per block finds it; the memories are then cleared as a preparation would.
    if (numSamples > 0)
    {
        for (size_t ch = 0; ch < (size_t) numChannels; ++ch)
        {
            if (std::isfinite (channelData[ch][numSamples - 1]))
                continue;

            lowShelf[ch].reset();
            midPeak[ch].reset();
            highShelf[ch].reset();
            wobbleDelay[ch].reset();
        }
    }

    updateMeter (outputPeak, peaks.output, outputMeterRelease);
    updateMeter (trashPeak, peaks.trash, trashMeterRelease);
}
