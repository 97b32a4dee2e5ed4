#pragma once
// Stand-in of a material property block as the device receives it: property records and the
// 32-bit value words they index.

#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <cstdint>

struct ShaderPropertyRecord
{
    int32_t nameID;
    int32_t type;
    int32_t firstValue;
    int32_t valueCount;
};

class PropertyOverrideBlock
{
public:
    DynamicArray<ShaderPropertyRecord> properties;
    DynamicArray<uint32_t> values;
};
