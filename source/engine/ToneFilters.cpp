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

// Both channels of a band share one coefficient object; each filter keeps its own state.
void updateBand (const ToneBand& band, std::array<juce::dsp::IIR::Filter<float>, 2>& filters,
                 float& lastDb, float newDb, double sampleRate)
{
    if (! (std::abs (newDb - lastDb) > rebuildThresholdDb))
        return;

    lastDb = newDb;

    const auto coefficients = band.factory (sampleRate, band.frequencyHz, band.q,
                                            juce::Decibels::decibelsToGain (newDb));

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
