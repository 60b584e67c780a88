#pragma once

#include "engine/NanRefusingParameter.h"

#include <cmath>

// A float parameter that also keeps its value when typed text reads as not a number. The framework
// reads "nan" as a NaN and would hand it to a host's value box or to the editor's as the value to set.
class NanRefusingFloatParameter final : public NanRefusingParameter<juce::AudioParameterFloat>
{
public:
    using NanRefusingParameter::NanRefusingParameter;

private:
    // The framework's own reading is private to it. With no text functions installed it is the text's
    // number normalised by the range (which clamps infinities), and so is this.
    float getValueForText (const juce::String& text) const override
    {
        const auto plainValue = text.getFloatValue();
        return std::isnan (plainValue) ? base().getValue() : convertTo0to1 (plainValue);
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NanRefusingFloatParameter)
};
