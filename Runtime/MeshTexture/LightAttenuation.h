#pragma once
// The light attenuation curve lights and the built-in falloff lookup texture share.

// x is the squared distance over the squared range: 1 / (1 + 25 x), faded linearly to 0 between
// x = 0.64 and x = 1, and 0 beyond.
inline float ComputeLightAttenuation(float x)
{
    const float attenuation = 1.0f / (25.0f * x + 1.0f);
    if (x < 0.64000005f)
        return attenuation;
    if (x > 1.0f)
        return 0.0f;
    return attenuation * ((x - 0.64000005f) / -0.35999995f + 1.0f);
}
