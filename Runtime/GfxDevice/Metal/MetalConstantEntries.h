#pragma once
// The Metal programs' constant entries as both of their writers see them: the writes from a
// prepared stream (GpuProgramMetal.cpp) and those from the built-in values (GpuProgramMetalValues.cpp).
// Internal to each file that includes this, so that each keeps the instrumentation its own file
// is compiled with.

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"

#include <cstdint>
#include <cstring>

namespace
{
const int kMatrixFloats = 16;

bool IsVectorEntry(const ValueParameter& entry)
{
    return entry.rows == 1;
}

int EntryComponents(const ValueParameter& entry)
{
    return IsVectorEntry(entry) ? entry.columns : kMatrixFloats;
}

// Fixed sizes for the usual widths: a variable-length copy of a few bytes costs more than the
// copy itself.
void CopyFloats(uint8_t* destination, const void* source, int count)
{
    switch (count)
    {
    case 4: std::memcpy(destination, source, 16); break;
    case 16: std::memcpy(destination, source, 64); break;
    case 1: std::memcpy(destination, source, 4); break;
    case 2: std::memcpy(destination, source, 8); break;
    case 3: std::memcpy(destination, source, 12); break;
    default: std::memcpy(destination, source, size_t(4) * count); break;
    }
}

// Bytes from one element of an array entry to the next in the block, as Metal lays out arrays:
// a three-component vector takes a four-component one's place.
int32_t ElementStride(const ValueParameter& entry)
{
    const int components = EntryComponents(entry);
    return MetalConstantValueBytes(entry.type, components == 3 ? 4 : components);
}

// Whether an entry's writes, every element of an array, stay inside a block of blockBytes.
bool EntryFitsBlock(const ValueParameter& entry, int32_t blockBytes)
{
    const int components = EntryComponents(entry);
    return blockBytes >= 0 && blockBytes <= MetalConstantRing::kMaxStageBytes && entry.index >= 0 &&
           entry.arraySize >= 1 && components >= 1 && components <= (IsVectorEntry(entry) ? 4 : kMatrixFloats) &&
           int64_t(entry.index) + int64_t(entry.arraySize - 1) * ElementStride(entry) +
                   MetalConstantValueBytes(entry.type, components) <=
               blockBytes;
}

// Apart from the float copy, whose callers' frames then hold no array: the sanitizer takes a
// frame off its stack per call for a function with a local whose address is taken.
[[gnu::noinline]] void WriteConvertedComponents(uint8_t* destination, int type, int components, const void* from)
{
    float source[kMatrixFloats];
    std::memcpy(source, from, size_t(4) * components);
    MetalWriteConstantValue(destination, type, source, components);
}

// Writes components floats at from to destination, converted to the type.
void WriteComponents(uint8_t* destination, int type, int components, const void* from)
{
    if (type == 0)
        CopyFloats(destination, from, components);
    else
        WriteConvertedComponents(destination, type, components, from);
}

// Writes an entry's components from floats at from, converted to the entry's type.
void WriteEntry(uint8_t* base, const ValueParameter& entry, const void* from)
{
    WriteComponents(base + entry.index, entry.type, EntryComponents(entry), from);
}
}
