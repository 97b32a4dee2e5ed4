#pragma once
// The class library's float rules the value types' Equals and GetHashCode follow.

#include "Managed/ClassLibrary/Text.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/corlib/DefaultEquality.h"
#include "libtavrec/vm/corlib/NumberText.h"

#include <cstddef>
#include <cstdint>

namespace ovrinengine
{
// System.Single::GetHashCode: its bits as a signed integer (0 for both zeros and every NaN).
inline int32_t SingleHash(float value)
{
    return tavrec::vm::corlib::DefaultHash(value);
}

// System.Single::Equals: as ==, and NaN equals itself.
inline bool SingleEquals(float a, float b)
{
    return tavrec::vm::corlib::DefaultEquals(a, b);
}

// The angle conversions of the math types, in single precision.
inline constexpr float kRadiansPerDegree = 0.017453292f;
inline constexpr float kDegreesPerRadian = 57.29578f;

// Left shifts wrap as C#'s do; right shifts of int32_t are arithmetic.
inline int32_t ShiftLeft(int32_t value, int bits)
{
    return int32_t(uint32_t(value) << bits);
}

// A vector's indexer refusing an index: IndexOutOfRangeException with the type's message.
[[noreturn]] inline void ThrowBadIndex(const char* message)
{
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateIndexOutOfRange(message));
}

// The component of a vector's indexer, fields listing the components in index order; another
// index raises IndexOutOfRangeException with the type's message.
template <class V, size_t N> float& IndexedComponent(V& vector, float V::*const (&fields)[N], int32_t index, const char* message)
{
    if (static_cast<uint32_t>(index) >= N)
        ThrowBadIndex(message);
    return vector.*fields[index];
}

// The squared-length test every vector's == makes: below the single-precision value of 1e-10.
inline bool NearlyEqualSquared(float squaredDistance)
{
    return squaredDistance < 9.99999944e-11f;
}

// The value of a boxed T that Equals(object) receives; null when other is no boxed T.
template <class T> const T* Unboxed(TavrecObjectHeader* other)
{
    if (tavrec::vm::Object::AsInstanceOf(other, tavrec::vm::ManagedClassOf<T>()) == nullptr)
        return nullptr;
    return static_cast<const T*>(tavrec::vm::Object::UnboxedData(other));
}

// ToString of a value type: String.Format of format with the floats boxed, in order.
template <class... F> TavrecString* FormatSingles(const char* format, F... values)
{
    auto arguments = tavrec::vm::ArrayOf<tavrec::vm::ObjectRef>::New(int32_t{sizeof...(values)});
    int32_t i = 0;
    ((arguments->Data()[i++] = tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<float>(), &values)), ...);
    return tavrec::vm::corlib::FormatItems(tavrec::vm::String::New(format), arguments);
}

// String.Format of format with each value boxed by its own class (an enum prints its name); a
// reference (a string) passes as it is.
template <class... V> TavrecString* FormatValues(const char* format, V... values)
{
    auto arguments = tavrec::vm::ArrayOf<tavrec::vm::ObjectRef>::New(int32_t{sizeof...(values)});
    int32_t i = 0;
    auto boxed = [](auto& value) -> TavrecObjectHeader* {
        using Value = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_convertible_v<Value, TavrecObjectHeader*>)
            return value;
        else
            return tavrec::vm::Object::BoxValue(tavrec::vm::ClassOfType(tavrec::vm::TypeOf<Value>()), &value);
    };
    ((arguments->Data()[i++] = boxed(values)), ...);
    return tavrec::vm::corlib::FormatItems(tavrec::vm::String::New(format), arguments);
}

// ToString(format) of a value type: each float formatted alone (Single.ToString(format)), the
// texts then put into items, "({0}, {1}, {2})" and the like.
template <class... F> TavrecString* FormatSinglesEach(const char* items, TavrecString* format, F... values)
{
    auto arguments = tavrec::vm::ArrayOf<tavrec::vm::ObjectRef>::New(int32_t{sizeof...(values)});
    int32_t i = 0;
    ((arguments->Data()[i++] = tavrec::vm::corlib::FormatSingle(values, format)), ...);
    return tavrec::vm::corlib::FormatItems(tavrec::vm::String::New(items), arguments);
}
}
