/*
 * Holds a colour as four floats or as four bytes, each with its own serialization. Both forms give
 * the same type name, but the float form transfers four named channels while the byte form goes
 * through GetPacked and FromPacked as a single integer.
 */
#pragma once
// Colours: four floats, and four bytes packed as r | g << 8 | b << 16 | a << 24.

#include <cstdint>

struct ColorRGBAf
{
    // Leaves the channels uninitialised in a plain declaration; empty braces zero them.
    ColorRGBAf() = default;
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }

    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }

    float r;
    float g;
    float b;
    float a;
};

struct ColorRGBA32
{
    ColorRGBA32() = default;
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    static constexpr ColorRGBA32 FromPacked(uint32_t packed)
    {
        // Each cast keeps the low eight bits: 0x80FF4020 gives r 0x20, g 0x40, b 0xFF, a 0x80.
        return ColorRGBA32(uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16), uint8_t(packed >> 24));
    }

    constexpr uint32_t GetPacked() const
    {
        // Widened before shifting, since a byte promotes to signed int and an alpha of 128 or more
        // would reach its sign bit.
        return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
    }

    // Serialized as one packed "rgba" value.
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        uint32_t rgba = GetPacked();
        // Version 2 is the packed layout; the one value stands for the four channels, hence hidden.
        transfer.SetVersion(2);
        transfer.Transfer(rgba, "rgba", 1u);
        if (transfer.IsReading())
            *this = FromPacked(rgba);
    }

    bool operator==(const ColorRGBA32& c) const { return GetPacked() == c.GetPacked(); }
    bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }

    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;
};
static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 is stored as four bytes");
