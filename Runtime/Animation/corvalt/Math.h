#pragma once
// The vector and transform records of blobs: plain floats at 16-byte alignment.

#include "Runtime/ObjectModel/Serialize/TransferTraits.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace corvalt
{
struct alignas(16) float4
{
    float x = 0, y = 0, z = 0, w = 0;

    static constexpr bool kTransfersItsBytes = true;
    static constexpr size_t kMinimumStreamSize = 16;
    static const char* GetTypeString() { return "float4"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
        TRANSFER(w);
    }
    friend bool operator==(const float4&, const float4&) = default;
};

// Whether every lane is finite (stored records are refused otherwise).
inline bool IsFinite(const float4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// Translation (w unused), rotation quaternion, scale (w unused); the default is the identity.
struct alignas(16) xform
{
    float4 t{0, 0, 0, 0};
    float4 q{0, 0, 0, 1};
    float4 s{1, 1, 1, 1};

    static constexpr bool kTransfersItsBytes = true;
    static constexpr size_t kMinimumStreamSize = 48;
    static const char* GetTypeString() { return "xform"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(t);
        TRANSFER(q);
        TRANSFER(s);
    }
    friend bool operator==(const xform&, const xform&) = default;
};

static_assert(sizeof(float4) == 16 && sizeof(xform) == 48);
} // namespace corvalt
