#pragma once

#include <juce_graphics/juce_graphics.h>

// The faceplate's recurring colours; a shade used by one drawing step only stays next to that step.
namespace FaceplateColours
{
inline const juce::Colour navy { 0xff10264a };
inline const juce::Colour cyan { 0xff5ec8ff };
inline const juce::Colour warningRed { 0xffff728f };
inline const juce::Colour knobBlue { 0xff155bc7 };
inline const juce::Colour shadowBlue { 0xff06152e };
inline const juce::Colour capShade { 0xffb8d0eb };
}
