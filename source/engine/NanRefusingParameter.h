#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <utility>

// A parameter that keeps its value when a host sends a normalised value that is not a number. The
// framework clamps infinite and out-of-range values to the range ends, but a NaN passes its clamp and
// would reach the audio, the editor and the saved state.
template <typename Parameter>
class NanRefusingParameter : public Parameter,
                             private juce::AudioProcessorParameter::Listener
{
public:
    template <typename... Args>
    explicit NanRefusingParameter (Args&&... args)
        : Parameter (std::forward<Args> (args)...), keptValue (base().getValue())
    {
        // Listeners are called last-added first, so this one hears every announcement after the others.
        this->addListener (this);
    }

    ~NanRefusingParameter() override { this->removeListener (this); }

protected:
    juce::AudioProcessorParameter& base() { return *this; }
    const juce::AudioProcessorParameter& base() const { return *this; }

    // The framework's setter is private to it; this hook runs inside it, right after the value was stored.
    void valueChanged (decltype (std::declval<const Parameter&>().get())) override
    {
        const auto stored = base().getValue();

        if (std::isnan (stored))
            base().setValue (keptValue.load (std::memory_order_relaxed)); // comes back here with a number
        else
            keptValue.store (stored, std::memory_order_relaxed);
    }

private:
    // A host's wrapper announces the refused value to every listener all the same; announcing the kept
    // value after it puts attached controls back on what the parameter holds.
    void parameterValueChanged (int, float announcedValue) override
    {
        if (std::isnan (announcedValue))
            this->sendValueChangedMessageToListeners (base().getValue());
    }

    void parameterGestureChanged (int, bool) override {}

    std::atomic<float> keptValue; // normalised

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NanRefusingParameter)
};
