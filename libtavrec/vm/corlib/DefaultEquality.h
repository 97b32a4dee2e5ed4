#pragma once
// Equality and hash codes as the core library defines them by default: Equals and GetHashCode for
// references (null equal to null), the value itself for numbers and enums (every NaN equal to every
// NaN, as a floating-point Equals has it, so a NaN key is found again). The boxed primitives
// hash with them, and the class library's collections compare and hash their keys and elements.

#include "libtavrec/vm/Managed.h"

#include <cstring>
#include <type_traits>

namespace tavrec::vm::corlib
{
template <class T>
constexpr bool kIsReferenceElement = kIsObjectPointer<T> || IsRef<T>::value;

template <class T>
bool DefaultEquals(T a, T b)
{
    if constexpr (kIsReferenceElement<T>)
    {
        auto* left = reinterpret_cast<TavrecObjectHeader*>(static_cast<void*>(a));
        auto* right = reinterpret_cast<TavrecObjectHeader*>(static_cast<void*>(b));
        if (left == nullptr || right == nullptr)
            return left == right;
        return static_cast<ManagedObject*>(left)->Equals(right);
    }
    else
    {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "default equality covers references, numbers and enums");
        if constexpr (std::is_floating_point_v<T>)
            return a == b || (a != a && b != b);
        else
            return a == b;
    }
}

template <class T>
int32_t DefaultHash(T value)
{
    if constexpr (kIsReferenceElement<T>)
        return static_cast<ManagedObject*>(reinterpret_cast<TavrecObjectHeader*>(static_cast<void*>(value)))->GetHashCode();
    else if constexpr (std::is_enum_v<T>)
        return DefaultHash(static_cast<std::underlying_type_t<T>>(value));
    else if constexpr (std::is_floating_point_v<T>)
    {
        if (value == 0 || value != value)
            return 0; // +0 and -0 are equal, and so is every NaN
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(value));
        return static_cast<int32_t>(bits ^ (bits >> 32));
    }
    else if constexpr (sizeof(T) == 8)
        return static_cast<int32_t>(static_cast<uint64_t>(value) ^ (static_cast<uint64_t>(value) >> 32));
    else
        return static_cast<int32_t>(value);
}
}
