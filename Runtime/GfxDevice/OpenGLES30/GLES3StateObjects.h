#pragma once
// The OpenGL ES 3.0 device's state objects: the descriptor with its GL translations, interned per
// device under the whole descriptor. Descriptor values come from shader data: a value outside its
// table is refused when the object is made, never used as an index.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstring>
#include <map>

struct DeviceBlendState
{
    GfxBlendStateDescriptor descriptor;
};

struct DeviceDepthState
{
    GfxDepthStateDescriptor descriptor;
    uint32_t glComparison;
};

struct DeviceStencilState
{
    GfxStencilStateDescriptor descriptor;
    uint32_t frontFunction, frontFail, frontDepthFail, frontPass;
    uint32_t backFunction, backFail, backDepthFail, backPass;
};

struct DeviceRasterState
{
    GfxRasterStateDescriptor descriptor;
};

// The GL enum of an engine value; false for a value outside the table.
bool TranslateGLES3Comparison(int32_t comparison, uint32_t& out);
bool TranslateGLES3StencilOperation(int32_t operation, uint32_t& out);
bool TranslateGLES3BlendFactor(int32_t factor, uint32_t& out);
bool TranslateGLES3BlendOperation(int32_t operation, uint32_t& out);

// The object of a descriptor; false when a value is out of range.
bool MakeGLES3BlendState(const GfxBlendStateDescriptor& descriptor, DeviceBlendState& out);
bool MakeGLES3DepthState(const GfxDepthStateDescriptor& descriptor, DeviceDepthState& out);
bool MakeGLES3StencilState(const GfxStencilStateDescriptor& descriptor, DeviceStencilState& out);
bool MakeGLES3RasterState(const GfxRasterStateDescriptor& descriptor, DeviceRasterState& out);

// Logs that a descriptor of the kind holds a value outside its table.
void ReportRefusedGLESStateDescriptor(const char* kind);

// Ordered by the descriptor's bytes, as memcmp orders them. Compared here rather than by memcmp,
// whose fuzz-build hook records every probe of the cache: compares of descriptors met before with
// the one asked for, which tell the fuzzer nothing about the device's checks.
template <typename Descriptor> struct DescriptorBytesLess
{
    bool operator()(const Descriptor& a, const Descriptor& b) const
    {
        const auto* left = reinterpret_cast<const unsigned char*>(&a);
        const auto* right = reinterpret_cast<const unsigned char*>(&b);
        for (size_t i = 0; i < sizeof(Descriptor); ++i)
            if (left[i] != right[i])
                return left[i] < right[i];
        return false;
    }
};
template <typename Descriptor, typename Object>
using GLES3StateCache = std::map<Descriptor, Object, DescriptorBytesLess<Descriptor>>;

// The cached object of the descriptor's bytes, made on first use; null (logged) for null bytes or
// a descriptor the make function refuses. Both OpenGL ES devices intern their states this way.
template <typename Descriptor, typename Object, typename Make>
Object* FindOrInsertGLESState(GLES3StateCache<Descriptor, Object>& cache, const void* bytes, Make make,
                              const char* kind)
{
    if (bytes == nullptr)
        return nullptr;
    Descriptor descriptor;
    std::memcpy(&descriptor, bytes, sizeof(descriptor));
    auto found = cache.find(descriptor);
    if (found != cache.end())
        return &found->second;
    Object object;
    if (!make(descriptor, object))
    {
        ReportRefusedGLESStateDescriptor(kind);
        return nullptr;
    }
    return &cache.emplace(descriptor, object).first->second;
}

// One, zero, one, zero is no blending whatever the operations.
inline bool IsGLESBlendOff(const GfxBlendStateDescriptor& blend)
{
    return blend.sourceColor == 1 && blend.destColor == 0 && blend.sourceAlpha == 1 && blend.destAlpha == 0;
}
