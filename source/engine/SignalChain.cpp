#include "engine/SkorvelVSTAudioProcessor.h"

#include <algorithm>
#include <cmath>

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

void updateMeter (std::atomic<float>& level, float blockPeak, float release)
{
    const auto capped = std::min (blockPeak, meterCap);
    const auto current = level.load (std::memory_order_relaxed);
    level.store (capped > current ? capped : current * release, std::memory_order_relaxed);
}
} // namespace

void SkorvelVSTAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    lastSampleRate = sampleRate;

    for (auto* smoother : { &smoothedDrive, &smoothedBoost, &smoothedSaturation, &smoothedOutput,
                            &smoothedCrush, &smoothedNoise, &smoothedMix })
        smoother->reset (sampleRate, smoothingSeconds);

    smoothedWobble.reset (sampleRate, wobbleSmoothingSeconds);

    smoothedDrive.setCurrentAndTargetValue (rawValue (parameters, "drive"));
    smoothedBoost.setCurrentAndTargetValue (boostDb (rawValue (parameters, "highGain")));
    smoothedSaturation.setCurrentAndTargetValue (rawValue (parameters, "saturation"));
    smoothedOutput.setCurrentAndTargetValue (rawValue (parameters, "output"));
    smoothedCrush.setCurrentAndTargetValue (rawValue (parameters, "crush"));
    smoothedNoise.setCurrentAndTargetValue (rawValue (parameters, "noise"));
    smoothedWobble.setCurrentAndTargetValue (rawValue (parameters, "wobble"));
    smoothedMix.setCurrentAndTargetValue (rawValue (parameters, "mix"));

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
}

void SkorvelVSTAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    smoothedDrive.setTargetValue (rawValue (parameters, "drive"));
    smoothedBoost.setTargetValue (boostDb (rawValue (parameters, "highGain")));
    smoothedSaturation.setTargetValue (rawValue (parameters, "saturation"));
    smoothedOutput.setTargetValue (rawValue (parameters, "output"));
    smoothedCrush.setTargetValue (rawValue (parameters, "crush"));
    smoothedNoise.setTargetValue (rawValue (parameters, "noise"));
    smoothedWobble.setTargetValue (rawValue (parameters, "wobble"));
    smoothedMix.setTargetValue (rawValue (parameters, "mix"));

    updateFilters (rawValue (parameters, "bass"), rawValue (parameters, "mid"), rawValue (parameters, "treble"));

    const auto numChannels = juce::jmin (buffer.getNumChannels(), 2);
    auto* const* channelData = buffer.getArrayOfWritePointers();
    const auto lfoIncrement = lfoRadiansPerSecond / lastSampleRate;

    // While no smoother glides, every per-sample value but the delay time is the same for the whole
    // block, and a settled getNextValue would only return its target.
    const auto settled = ! (smoothedBoost.isSmoothing() || smoothedDrive.isSmoothing()
                            || smoothedSaturation.isSmoothing() || smoothedOutput.isSmoothing()
                            || smoothedCrush.isSmoothing() || smoothedNoise.isSmoothing()
                            || smoothedWobble.isSmoothing() || smoothedMix.isSmoothing());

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

    // Skipped for an empty block, which must not move the smoothers.
    auto gains = settled && numSamples > 0 ? nextGains() : SampleGains {};
    const auto fixedDelay = settled && gains.w == 0.0f; // the sine then drops out of the delay time
    const auto settledDelay = fixedDelay ? delayInSamples (lfoPhase, gains.w, lastSampleRate) : 0.0f;

    auto outputBlockPeak = 0.0f;
    auto trashBlockPeak = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        if (! settled)
            gains = nextGains();

        const auto delay = fixedDelay ? settledDelay : delayInSamples (lfoPhase, gains.w, lastSampleRate);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto ch = (size_t) channel;
            auto& sample = channelData[channel][i];
            const auto x = sample;

            const auto d0 = gains.g * x;
            auto y = ((std::tanh (d0 * gains.k) / gains.t - d0) * gains.s + d0) * gains.u;

            y = highShelf[ch].processSample (midPeak[ch].processSample (lowShelf[ch].processSample (y)));

            if (gains.c > crushThreshold)
                y = std::round (y * gains.q) / gains.q;

            if (gains.z > noiseThreshold)
                y += (noiseRandom.nextFloat() * 2.0f - 1.0f) * gains.a;

            wobbleDelay[ch].pushSample (0, y);
            const auto e = wobbleDelay[ch].popSample (0, delay);

            const auto v = y + (e - y) * gains.w;
            const auto p = gains.o * v;
            const auto out = x + (p - x) * gains.m;
            sample = out;

            outputBlockPeak = std::abs (out) > outputBlockPeak ? std::abs (out) : outputBlockPeak;
            trashBlockPeak = std::abs (p - x) > trashBlockPeak ? std::abs (p - x) : trashBlockPeak;
        }

        lfoPhase += lfoIncrement;

        if (lfoPhase >= twoPi)
            lfoPhase -= twoPi;
    }

    // A non-finite input leaves non-finite values in the filter and delay memories, which would
    // otherwise keep the channel silent-or-NaN for good. Such a state always shows in the block's last
    // output sample, so one test per block finds it; the memories are cleared as a preparation would.
    if (numSamples > 0)
    {
        for (int channel = 0; channel < numChannels; ++channel)
        {
            if (std::isfinite (channelData[channel][numSamples - 1]))
                continue;

            const auto ch = (size_t) channel;
            lowShelf[ch].reset();
            midPeak[ch].reset();
            highShelf[ch].reset();
            wobbleDelay[ch].reset();
        }
    }

    updateMeter (outputPeak, outputBlockPeak, outputMeterRelease);
    updateMeter (trashPeak, trashBlockPeak, trashMeterRelease);
}
