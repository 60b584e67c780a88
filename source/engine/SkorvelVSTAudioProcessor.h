/*
 * Declares the processor the host drives, with its working state public so the engine's helper
 * functions can reach it. Each block, processBlock feeds eight smoothers from the parameter tree
 * and runs every channel through the tone filters and wobble delay line. It also draws noise from
 * noiseRandom, advances lfoPhase and writes the two meter peaks. prepareToPlay must accept a
 * sample rate first. It sets prepared, resets the smoothers, sizes the delay lines and builds the
 * filter coefficients through updateFilters.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <vector>

#include "engine/Preset.h"

class SkorvelVSTAudioProcessor : public juce::AudioProcessor
{
public:
    SkorvelVSTAudioProcessor();
    ~SkorvelVSTAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    static const std::vector<Preset>& getPresets();
    void applyPreset (int presetIndex);
    juce::String getPresetName (int presetIndex) const;
    int getNumPresets() const;

    // Rebuilds a band only when its gain differs from the last applied one by more than 0.0001 dB,
    // and designs it at lastSampleRate.
    void updateFilters (float bassDb, float midDb, float trebleDb);

    using Filter = juce::dsp::IIR::Filter<float>;
    using WobbleDelayLine = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;

    juce::AudioProcessorValueTreeState parameters;

    juce::SmoothedValue<float> smoothedDrive;
    // Holds decibels, 12 while highGain is above 0.5 and 0 otherwise, so switching high gain
    // glides over 20 ms instead of jumping.
    juce::SmoothedValue<float> smoothedBoost;
    juce::SmoothedValue<float> smoothedSaturation;
    juce::SmoothedValue<float> smoothedOutput;
    juce::SmoothedValue<float> smoothedCrush;
    juce::SmoothedValue<float> smoothedNoise;
    // Ramps over 50 ms, while the other smoothers take 20 ms.
    juce::SmoothedValue<float> smoothedWobble;
    juce::SmoothedValue<float> smoothedMix;

    // Indexed by channel; for a mono layout only the first of each pair runs.
    std::array<Filter, 2> lowShelf;
    std::array<Filter, 2> midPeak;
    std::array<Filter, 2> highShelf;

    // Each line holds 12 ms at the prepared rate, twice the longest wobble delay.
    std::array<WobbleDelayLine, 2> wobbleDelay;

    juce::Random noiseRandom;

    // In radians, kept within one turn by processBlock and reset to zero by each preparation.
    double lfoPhase = 0.0;
    // Only a usable rate overwrites it, so a rejected preparation leaves the previous rate.
    double lastSampleRate = 44100.0;

    // Until a preparation with a usable sample rate, processBlock hands the audio back untouched: some
    // hosts process before activating, and the delay lines have no storage yet.
    bool prepared = false;

    // Far from any real gain, so the first updateFilters after construction or preparation
    // rebuilds all three bands.
    float lastBass = -999.0f;
    float lastMid = -999.0f;
    float lastTreble = -999.0f;

    // Written once per block by the audio thread, read by the editor's timer: whole-value atomics
    // with relaxed ordering are all the sharing needs.
    std::atomic<float> outputPeak { 0.0f };
    // Peak of the wet signal's difference from the dry input, capped at 1.2, falling by a factor
    // of 0.85 per block unless exceeded; outputPeak falls by 0.88.
    std::atomic<float> trashPeak { 0.0f };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkorvelVSTAudioProcessor)
};
