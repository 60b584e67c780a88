#include "EngineTestHelpers.h"

#include <complex>

using namespace engine_test;

namespace
{
using CoefficientsPtr = juce::dsp::IIR::Coefficients<float>::Ptr;

struct Bands
{
    CoefficientsPtr low, mid, high;
};

Bands coefficientsOf (const SkorvelVSTAudioProcessor& p, size_t channel)
{
    return { p.lowShelf[channel].coefficients, p.midPeak[channel].coefficients, p.highShelf[channel].coefficients };
}

// Steady-state gain of a filter at one frequency, measured by running a sine through it and
// correlating one second of the output (a whole number of periods) with the input's frequency.
double measuredGainDb (juce::dsp::IIR::Filter<float>& filter, double sampleRate, double frequencyHz)
{
    const auto samples = (int) sampleRate;
    const auto omega = juce::MathConstants<double>::twoPi * frequencyHz / sampleRate;

    for (int n = 0; n < samples / 2; ++n) // settle
        filter.processSample ((float) std::sin (omega * n));

    std::complex<double> sum;

    for (int n = 0; n < samples; ++n)
    {
        const auto y = (double) filter.processSample ((float) std::sin (omega * n));
        sum += y * std::polar (1.0, -omega * n);
    }

    return 20.0 * std::log10 (2.0 * std::abs (sum) / samples);
}
} // namespace

TEST (ToneFilters, ChannelsShareOneCoefficientObjectPerBandAndUnchangedGainsKeepIt)
{
    SkorvelVSTAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    const auto before = coefficientsOf (processor, 0);
    for (const auto& band : { before.low, before.mid, before.high })
        EXPECT_NE (band, nullptr);

    const auto right = coefficientsOf (processor, 1);
    EXPECT_EQ (before.low, right.low);
    EXPECT_EQ (before.mid, right.mid);
    EXPECT_EQ (before.high, right.high);

    processor.updateFilters (4.0f, 1.5f, -4.0f); // the defaults again
    EXPECT_EQ (coefficientsOf (processor, 0).low, before.low);
    EXPECT_EQ (coefficientsOf (processor, 0).mid, before.mid);
    EXPECT_EQ (coefficientsOf (processor, 0).high, before.high);

    processor.updateFilters (4.0f, -3.0f, -4.0f);
    const auto after = coefficientsOf (processor, 0);
    EXPECT_NE (after.mid, before.mid);
    EXPECT_EQ (after.mid, coefficientsOf (processor, 1).mid);
    EXPECT_EQ (after.low, before.low);
    EXPECT_EQ (after.high, before.high);
}

TEST (ToneFilters, MovesOfAtMostOneTenThousandthDecibelAreNoMovement)
{
    SkorvelVSTAudioProcessor processor;
    processor.prepareToPlay (44100.0, 256);
    processor.updateFilters (1.5f, 1.5f, -4.0f);
    const auto built = processor.lowShelf[0].coefficients;

    processor.updateFilters (1.50005f, 1.5f, -4.0f);
    EXPECT_EQ (processor.lowShelf[0].coefficients, built);
    EXPECT_EQ (processor.lastBass, 1.5f);

    processor.updateFilters (1.5002f, 1.5f, -4.0f);
    EXPECT_NE (processor.lowShelf[0].coefficients, built);
    EXPECT_EQ (processor.lowShelf[1].coefficients, processor.lowShelf[0].coefficients);
    EXPECT_EQ (processor.lastBass, 1.5002f);

    // A gain the parameters cannot reach (-100 dB, a factor of 0) still gives finite coefficients.
    processor.updateFilters (-100.0f, -100.0f, -100.0f);
    for (const auto& band : { processor.lowShelf[0].coefficients, processor.midPeak[0].coefficients,
                              processor.highShelf[0].coefficients })
        for (auto c : band->coefficients)
            EXPECT_TRUE (std::isfinite (c));
}

TEST (ToneFilters, APreparationAtAnotherRateRebuildsEveryBand)
{
    SkorvelVSTAudioProcessor processor;
    processor.prepareToPlay (44100.0, 256);
    const auto at44k = coefficientsOf (processor, 0);

    processor.prepareToPlay (96000.0, 256);
    const auto at96k = coefficientsOf (processor, 0);
    EXPECT_NE (at96k.low, at44k.low);
    EXPECT_NE (at96k.mid, at44k.mid);
    EXPECT_NE (at96k.high, at44k.high);

    // The peak keeps its full gain at 850 Hz at the new rate.
    EXPECT_NEAR (measuredGainDb (processor.midPeak[0], 96000.0, 850.0), 1.5, 0.01);
}

TEST (ToneFilters, ShelvesAndBellHaveTheirGainsWhereExpected)
{
    // Second-order shelves reach half their gain (in dB) at the corner and nearly all of it two and a
    // half octaves beyond; the bell has its full gain at its centre and next to none far away.
    struct Case
    {
        const char* band;
        float gainDb;
        double frequencyHz;
        double expectedDb;
        double toleranceDb;
    };

    constexpr double rate = 48000.0;

    for (const auto& c : { Case { "bass", 9.0f, 20.0, 9.0, 0.1 },     Case { "bass", 9.0f, 120.0, 4.5, 0.01 },
                           Case { "bass", 9.0f, 10000.0, 0.0, 0.01 },  Case { "mid", -6.0f, 50.0, 0.0, 0.1 },
                           Case { "mid", -6.0f, 850.0, -6.0, 0.01 },   Case { "mid", -6.0f, 15000.0, 0.0, 0.1 },
                           Case { "treble", 6.0f, 100.0, 0.0, 0.01 },  Case { "treble", 6.0f, 4200.0, 3.0, 0.01 },
                           Case { "treble", 6.0f, 20000.0, 6.0, 0.3 } })
    {
        SkorvelVSTAudioProcessor processor;
        processor.prepareToPlay (rate, 256);
        const juce::String band (c.band);
        processor.updateFilters (band == "bass" ? c.gainDb : 0.0f, band == "mid" ? c.gainDb : 0.0f,
                                 band == "treble" ? c.gainDb : 0.0f);

        auto& filter = band == "bass" ? processor.lowShelf[0] : band == "mid" ? processor.midPeak[0] : processor.highShelf[0];
        EXPECT_NEAR (measuredGainDb (filter, rate, c.frequencyHz), c.expectedDb, c.toleranceDb)
            << c.band << " at " << c.frequencyHz << " Hz";
    }
}

TEST (ToneFilters, ARebuildDuringPlaybackKeepsTheFilterMemory)
{
    SkorvelVSTAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    // A held DC level: after the change the first output continues from the old state instead of
    // restarting from silence (a cleared low shelf would give b0 x 0.5 only).
    for (int i = 0; i < 48000; ++i)
        processor.lowShelf[0].processSample (0.5f);

    processor.updateFilters (4.1f, 1.5f, -4.0f);
    const auto next = processor.lowShelf[0].processSample (0.5f);
    EXPECT_NEAR (next, 0.5f * std::pow (10.0f, 4.0f / 20.0f), 0.01f);
}
