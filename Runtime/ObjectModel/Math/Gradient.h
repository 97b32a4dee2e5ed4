#pragma once
// A colour gradient over normalised time: up to eight colour keys and eight alpha keys, stored compactly (packed
// colours, 16-bit times where 65535 is the end) so that particle systems embed it by value; and the table form
// the particle system evaluates per particle.

#include "Runtime/ObjectModel/Math/Color.h"

#include <cstdint>

class Gradient
{
public:
    static constexpr int kMaxKeys = 8;
    static constexpr uint16_t kEndTime = 65535;

    // Two white opaque keys at 0 and 65535 for both colour and alpha.
    Gradient() { Init(); }
    void Init();

    int GetNumColorKeys() const { return m_NumColorKeys; }
    int GetNumAlphaKeys() const { return m_NumAlphaKeys; }
    // Stores the keys and their count, limited to 2..8 keys (missing keys repeat the last given one).
    void SetColorKeys(const ColorRGBA32* colors, const uint16_t* times, int count);
    void SetAlphaKeys(const uint8_t* alphas, const uint16_t* times, int count);

    static const char* GetTypeString() { return "Gradient"; }
    // 66 bytes (eight packed colours, eight colour times, eight alpha times, two counts), then alignment to 4.
    // Counts read from data are limited to the eight keys the arrays hold and repaired when below 2.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const keyNames[kMaxKeys] = {"key0", "key1", "key2", "key3",
                                                       "key4", "key5", "key6", "key7"};
        static const char* const colorTimeNames[kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                             "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const alphaTimeNames[kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                             "atime4", "atime5", "atime6", "atime7"};
        const uint32_t metaFlags = 1;
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(m_Keys[i], keyNames[i], metaFlags);
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(m_ColorTimes[i], colorTimeNames[i], metaFlags);
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(m_AlphaTimes[i], alphaTimeNames[i], metaFlags);
        transfer.Transfer(m_NumColorKeys, "m_NumColorKeys", metaFlags);
        transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys", metaFlags);
        transfer.Align();
        if (transfer.IsReading())
            RepairKeyCounts();
    }
    // Limits counts above 8 to 8; a count below 2 becomes 2 keys spanning 0 to 65535 with the first key's value.
    void RepairKeyCounts();

    ColorRGBA32 m_Keys[kMaxKeys]; // colour key i uses r, g, b; alpha key i uses a
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
};

// The merged, sorted key times of a gradient with the colour precomputed at each.
struct OptimizedGradient
{
    static constexpr int kMaxKeys = 2 * Gradient::kMaxKeys;

    static void Build(const Gradient& gradient, OptimizedGradient& out);
    // The colour at normalised time t in [0, 1], interpolated linearly between the table's keys.
    ColorRGBA32 Evaluate(float t) const;

    uint32_t colors[kMaxKeys]; // r | g << 8 | b << 16 | a << 24
    uint32_t times[kMaxKeys];  // 0 to 65535, ascending
    uint32_t reciprocals[kMaxKeys]; // 0x1000000 / (times[k] - times[k - 1]) + 1; entry 0 unused
    uint32_t keyCount;
};
