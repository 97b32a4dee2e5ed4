#pragma once
// OvrinEngine.Color32 (Color32.tav).

#include "Managed/Engine/Math/Color32.tav.h"
#include "Managed/Engine/Math/Mathf.h"

// The bodies are inline, so callers compile through them: the generated header includes this
// file last.
namespace ovrinengine
{
// A channel as a byte, written out: a plain cast of NaN or of a value outside the byte is undefined.
inline uint8_t ChannelByte(float value)
{
    if (value < 0.0f)
        return 0;
    if (value > 1.0f)
        return 255;
    if (!(value == value))
        return 0;
    return static_cast<uint8_t>(value * 255.0f);
}

inline uint8_t LerpedChannel(uint8_t from, uint8_t to, float t)
{
    const int32_t difference = int32_t(to) - int32_t(from);
    return static_cast<uint8_t>(static_cast<int32_t>(float(from) + float(difference) * t));
}

inline void Color32::CtorBody(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    this->r = r;
    this->g = g;
    this->b = b;
    this->a = a;
}

inline Color32 Color32::op_ImplicitBody(Color c)
{
    return {ChannelByte(c.r), ChannelByte(c.g), ChannelByte(c.b), ChannelByte(c.a)};
}
inline Color Color32::op_ImplicitBody(Color32 c)
{
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}
inline Color32 Color32::LerpBody(Color32 a, Color32 b, float t)
{
    // Clamped, t keeps each channel between its two bytes, so the truncation stays in range.
    t = Mathf::Clamp01(t);
    return {LerpedChannel(a.r, b.r, t), LerpedChannel(a.g, b.g, t), LerpedChannel(a.b, b.b, t),
            LerpedChannel(a.a, b.a, t)};
}
inline TavrecString* Color32::ToStringBody()
{
    return FormatValues("RGBA({0}, {1}, {2}, {3})", r, g, b, a);
}
}
