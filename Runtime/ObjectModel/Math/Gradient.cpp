#include "Runtime/ObjectModel/Math/Gradient.h"

#include <algorithm>
#include <cmath>

void Gradient::Init()
{
    std::fill(m_Keys, m_Keys + kMaxKeys, ColorRGBA32(0, 0, 0, 0));
    std::fill(m_ColorTimes, m_ColorTimes + kMaxKeys, uint16_t(0));
    std::fill(m_AlphaTimes, m_AlphaTimes + kMaxKeys, uint16_t(0));
    m_Keys[0] = m_Keys[1] = ColorRGBA32(255, 255, 255, 255);
    m_ColorTimes[1] = m_AlphaTimes[1] = kEndTime;
    m_NumColorKeys = m_NumAlphaKeys = 2;
}

void Gradient::SetColorKeys(const ColorRGBA32* colors, const uint16_t* times, int count)
{
    int stored = std::clamp(count, 2, int(kMaxKeys));
    for (int i = 0; i < stored; ++i)
    {
        int source = std::min(i, count - 1);
        m_Keys[i].r = colors[source].r;
        m_Keys[i].g = colors[source].g;
        m_Keys[i].b = colors[source].b;
        m_ColorTimes[i] = times[source];
    }
    m_NumColorKeys = uint8_t(stored);
}

void Gradient::SetAlphaKeys(const uint8_t* alphas, const uint16_t* times, int count)
{
    int stored = std::clamp(count, 2, int(kMaxKeys));
    for (int i = 0; i < stored; ++i)
    {
        int source = std::min(i, count - 1);
        m_Keys[i].a = alphas[source];
        m_AlphaTimes[i] = times[source];
    }
    m_NumAlphaKeys = uint8_t(stored);
}

void Gradient::RepairKeyCounts()
{
    // The arrays hold eight keys; a larger count from a file would index past them.
    m_NumColorKeys = std::min(m_NumColorKeys, uint8_t(kMaxKeys));
    m_NumAlphaKeys = std::min(m_NumAlphaKeys, uint8_t(kMaxKeys));
    if (m_NumColorKeys < 2)
    {
        m_NumColorKeys = 2;
        m_Keys[1].r = m_Keys[0].r;
        m_Keys[1].g = m_Keys[0].g;
        m_Keys[1].b = m_Keys[0].b;
        m_ColorTimes[0] = 0;
        m_ColorTimes[1] = kEndTime;
    }
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTimes[0] = 0;
        m_AlphaTimes[1] = kEndTime;
    }
}

namespace
{
// The key k (1 <= k < count) of the first time at or after position, and the 0..256 fraction of the way from key
// k - 1 to key k. The search stops at the last key, so unsorted times cannot lead past the keys in use.
void FindKeyAndFraction(const uint16_t* times, int count, uint32_t position, int& k, uint32_t& fraction)
{
    uint32_t held = std::min<uint32_t>(times[count - 1], std::max<uint32_t>(times[0], position));
    k = 1;
    while (k < count - 1 && times[k] < held)
        ++k;
    uint32_t span = times[k] != times[k - 1] ? uint32_t(times[k] - times[k - 1]) : 1u;
    fraction = (((held - times[k - 1]) << 16) / span) >> 8;
    // Only unsorted times from data can give more than 256; capped so the blend stays within a byte.
    fraction = std::min(fraction, 256u);
}

// c0 + floor((c1 - c0) * fraction / 256).
uint32_t BlendChannel(uint8_t c0, uint8_t c1, uint32_t fraction)
{
    return uint32_t(int(c0) + ((int(c1) - int(c0)) * int(fraction) >> 8)) & 0xFF;
}

ColorRGBA32 BlendColor(const ColorRGBA32& c0, const ColorRGBA32& c1, uint32_t fraction)
{
    return ColorRGBA32(uint8_t(BlendChannel(c0.r, c1.r, fraction)), uint8_t(BlendChannel(c0.g, c1.g, fraction)),
                       uint8_t(BlendChannel(c0.b, c1.b, fraction)), uint8_t(BlendChannel(c0.a, c1.a, fraction)));
}
}

void OptimizedGradient::Build(const Gradient& gradient, OptimizedGradient& out)
{
    // In-memory counts are bounded here too, so that the merged table never outgrows its arrays.
    int colorCount = std::min<int>(gradient.m_NumColorKeys, Gradient::kMaxKeys);
    int alphaCount = std::min<int>(gradient.m_NumAlphaKeys, Gradient::kMaxKeys);

    int n = 0;
    for (int i = 0; i < colorCount; ++i)
        out.times[n++] = gradient.m_ColorTimes[i];
    for (int i = 0; i < alphaCount; ++i)
        out.times[n++] = gradient.m_AlphaTimes[i];
    for (int i = 0; i < n - 1; ++i)
    {
        for (int j = i + 1; j < n;)
        {
            if (out.times[j] == out.times[i])
                out.times[j] = out.times[--n];
            else
                ++j;
        }
    }
    std::sort(out.times, out.times + n);

    for (int j = 0; j < n; ++j)
    {
        float f = std::max(float(out.times[j]) / 65535.0f, 0.0f);
        uint32_t position = f > 1.0f ? 65535u : uint32_t(f * 65535.0f + 0.5f);

        ColorRGBA32 color(255, 255, 255, 255);
        int k;
        uint32_t fraction;
        if (colorCount >= 2)
        {
            FindKeyAndFraction(gradient.m_ColorTimes, colorCount, position, k, fraction);
            color = BlendColor(gradient.m_Keys[k - 1], gradient.m_Keys[k], fraction);
        }
        if (alphaCount >= 2)
        {
            FindKeyAndFraction(gradient.m_AlphaTimes, alphaCount, position, k, fraction);
            color.a = uint8_t(BlendChannel(gradient.m_Keys[k - 1].a, gradient.m_Keys[k].a, fraction));
        }
        out.colors[j] = color.GetPacked();
    }

    out.keyCount = uint32_t(n);
    for (int k = 1; k < n; ++k)
    {
        uint32_t span = out.times[k] != out.times[k - 1] ? out.times[k] - out.times[k - 1] : 1u;
        out.reciprocals[k] = 0x1000000u / span + 1;
    }
}

ColorRGBA32 OptimizedGradient::Evaluate(float t) const
{
    if (keyCount == 0)
        return ColorRGBA32(255, 255, 255, 255);
    float clamped = std::clamp(t, 0.0f, 1.0f);
    uint32_t position = clamped == clamped ? uint32_t(clamped * 65535.0f + 0.5f) : 0u;
    if (keyCount == 1 || position <= times[0])
        return ColorRGBA32::FromPacked(colors[0]);
    uint32_t k = 1;
    while (k < keyCount - 1 && times[k] < position)
        ++k;
    if (position >= times[k])
        return ColorRGBA32::FromPacked(colors[k]);
    // reciprocals[k] is 2^24 / span, so this is the 0..256 fraction of the span.
    uint32_t fraction = ((position - times[k - 1]) * reciprocals[k]) >> 16;
    fraction = std::min(fraction, 256u);
    return BlendColor(ColorRGBA32::FromPacked(colors[k - 1]), ColorRGBA32::FromPacked(colors[k]), fraction);
}
