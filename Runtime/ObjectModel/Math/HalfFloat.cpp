#include "Runtime/ObjectModel/Math/HalfFloat.h"

void BuildFloatToHalfTable(FloatToHalfConverter& converter)
{
    for (int i = 0; i < 256; ++i)
    {
        int e = i - 127;
        uint16_t base;
        uint8_t shift;
        if (e < -24) // too small even for a subnormal half
        {
            base = 0;
            shift = 24;
        }
        else if (e < -14) // subnormal half: the implicit leading bit moves into the mantissa
        {
            base = uint16_t(0x0400 >> (-e - 14));
            shift = uint8_t(-e - 1);
        }
        else if (e <= 15)
        {
            base = uint16_t((e + 15) << 10);
            shift = 13;
        }
        else if (e < 128) // overflow to infinity
        {
            base = 0x7C00;
            shift = 24;
        }
        else // infinity and NaN keep the top mantissa bits
        {
            base = 0x7C00;
            shift = 13;
        }
        converter.m_Base[i] = base;
        converter.m_Shift[i] = shift;
    }
    converter.m_Initialized.store(1, std::memory_order_release);
}

const FloatToHalfConverter& GetFloatToHalfConverter()
{
    static const FloatToHalfConverter* const converter = []
    {
        static FloatToHalfConverter instance;
        BuildFloatToHalfTable(instance);
        return &instance;
    }();
    return *converter;
}
