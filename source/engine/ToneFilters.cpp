#include "engine/SkorvelVSTAudioProcessor.h"

#include <cmath>

namespace
{
using Coefficients = juce::dsp::IIR::Coefficients<float>;
using CoefficientsFactory = Coefficients::Ptr (*) (double, float, float, float);

// Gains move in 0.1 dB steps, so anything this small is no movement and keeps the coefficients.
constexpr float rebuildThresholdDb = 0.0001f;

struct ToneBand
{
    CoefficientsFactory factory;
    float frequencyHz;
    float q;
};

constexpr ToneBand bassBand { &Coefficients::makeLowShelf, 120.0f, 0.707f };
constexpr ToneBand midBand { &Coefficients::makePeakFilter, 850.0f, 0.8f };
constexpr ToneBand trebleBand { &Coefficients::makeHighShelf, 4200.0f, 0.707f };

// The second-order section whose output is its input.
Coefficients::Ptr unity()
{
    return new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
}

// Poles strictly inside the unit circle, and every coefficient finite.
bool isStable (const Coefficients& coefficients)
{
    const auto* c = coefficients.getRawCoefficients(); // b0, b1, b2, a1, a2, divided by a0

    for (int i = 0; i < 5; ++i)
        if (! std::isfinite (c[i]))
            return false;

    return std::abs (c[4]) < 1.0f && std::abs (c[3]) < 1.0f + c[4];
}

// A corner at or above half the sample rate (an 8 kHz host puts the treble's there) has no usable
// coefficients, and the single-precision design can lose stability just below it: such a band passes
// the signal unchanged instead of running away.
Coefficients::Ptr makeCoefficients (const ToneBand& band, float gainDb, double sampleRate)
{
    if (! ((double) band.frequencyHz < sampleRate * 0.5))
        return unity();

    auto coefficients = band.factory (sampleRate, band.frequencyHz, band.q, juce::Decibels::decibelsToGain (gainDb));
    return isStable (*coefficients) ? coefficients : unity();
}

// Both channels of a band share one coefficient object; each filter keeps its own state.
void updateBand (const ToneBand& band, std::array<juce::dsp::IIR::Filter<float>, 2>& filters,
                 float& lastDb, float newDb, double sampleRate)
{
    if (! (std::abs (newDb - lastDb) > rebuildThresholdDb))
        return;

    lastDb = newDb;

    const auto coefficients = makeCoefficients (band, newDb, sampleRate);

    for (auto& filter : filters)
        filter.coefficients = coefficients;
}
} // namespace

void SkorvelVSTAudioProcessor::updateFilters (float bassDb, float midDb, float trebleDb)
{
    updateBand (bassBand, lowShelf, lastBass, bassDb, lastSampleRate);
    updateBand (midBand, midPeak, lastMid, midDb, lastSampleRate);
    updateBand (trebleBand, highShelf, lastTreble, trebleDb, lastSampleRate);
}
