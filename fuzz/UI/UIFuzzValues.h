#pragma once
// What the toolkit's fuzz targets take from their input: floats that are now and then the values
// that break arithmetic, finite ones for what the input sets on rect transforms itself, and
// components added by type.

#include "Managed/Engine/Objects/ComponentLookups.h"
#include "fuzz/Support/FuzzInput.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace uifuzz
{
// A float of the input, or now and then one of the values that break arithmetic.
inline float TakeFloat(const uint8_t*& data, size_t& size)
{
    switch (fuzzinput::Take<uint8_t>(data, size) % 8)
    {
    case 0: return std::nanf("");
    case 1: return INFINITY;
    case 2: return -INFINITY;
    case 3: return 0;
    default: return fuzzinput::Take<float>(data, size);
    }
}

// A finite float for what the input sets on rect transforms itself.
inline float TakeFiniteFloat(const uint8_t*& data, size_t& size)
{
    const float value = fuzzinput::Take<float>(data, size);
    return std::isfinite(value) ? std::fmod(value, 4096.0f) : 0;
}

template <class T> tavrec::vm::Ref<T> Add(ovrinengine::GameObject* go)
{
    return ovrinengine::ComponentAs<T>(go->AddComponent(ovrinengine::TypeObjectOf<T>()).Get());
}
}
