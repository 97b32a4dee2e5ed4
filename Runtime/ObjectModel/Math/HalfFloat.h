#pragma once
// Conversion of 32-bit floats to 16-bit half floats through two tables indexed by the float's biased exponent.
// Mantissa bits below the half's precision are dropped (rounding towards zero); values beyond the half range
// become infinity.

#include <atomic>
#include <cstdint>
#include <cstring>

struct FloatToHalfConverter
{
    bool IsInitialized() const { return m_Initialized.load(std::memory_order_acquire) != 0; }

    uint16_t Convert(float value) const
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        uint32_t exponent = (bits >> 23) & 0xFF;
        uint32_t mantissa = bits & 0x7FFFFF;
        uint16_t half = uint16_t(((bits >> 16) & 0x8000) | m_Base[exponent] | (mantissa >> m_Shift[exponent]));
        // A NaN whose payload sits only in the dropped low bits would otherwise read as infinity.
        if (exponent == 0xFF && mantissa != 0 && (half & 0x03FF) == 0)
            half |= 0x0200;
        return half;
    }

    uint16_t m_Base[256];
    uint8_t m_Shift[256];
    std::atomic<uint8_t> m_Initialized{0};
};

// Fills both tables, then sets the initialised flag; filling again writes the same values.
void BuildFloatToHalfTable(FloatToHalfConverter& converter);

// The process-wide converter, filled on first use from any thread.
const FloatToHalfConverter& GetFloatToHalfConverter();

inline uint16_t FloatToHalf(float value)
{
    return GetFloatToHalfConverter().Convert(value);
}
