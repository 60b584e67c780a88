#pragma once

// One factory preset: plain values in each parameter's own unit, in parameter order.
struct Preset
{
    const char* name;
    float drive;
    float saturation;
    float bass;
    float mid;
    float treble;
    float output;
    bool highGain;
    float crush;
    float noise;
    float wobble;
    float mix;
};
