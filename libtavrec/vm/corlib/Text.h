#pragma once
// Text for managed code: concatenation, the class library's number texts and
// System.Text.StringBuilder, all in UTF-16 (no round trip through UTF-8).

#include "libtavrec/vm/Managed.h"

#include <initializer_list>

namespace tavrec::vm::corlib
{
// String.Concat: the parts in order, a null part counting as empty; never null.
TavrecString* Concat(std::initializer_list<TavrecString*> parts);
template <class... S>
TavrecString* Concat(S... parts)
{
    return Concat({static_cast<TavrecString*>(parts)...});
}

// The texts of ToString() without a format: integers in decimal; Single with 7 and Double with
// 15 significant digits, exponent form "1.5E-05" / "1E+20" when the exponent is -5 or less or not
// below the digit count; "NaN", "Infinity", "-Infinity"; negative zero as "0".
TavrecString* FormatInt32(int32_t value);
TavrecString* FormatInt64(int64_t value);
TavrecString* FormatSingle(float value);
TavrecString* FormatDouble(double value);
// The same texts into a buffer of at least kNumberTextCapacity units; returns the unit count.
constexpr int32_t kNumberTextCapacity = 32;
int32_t FormatInteger(int64_t value, char16_t* out);
int32_t FormatFloatingPoint(double value, int significantDigits, char16_t* out);

// System.Text.StringBuilder: the text so far lives in the first _length units of _str, which
// grows by doubling.
struct StringBuilder : ManagedObject
{
    TAVREC_FIELDS(StringBuilder, (int32_t) _length, (Ref<TavrecString>) _str, (Ref<TavrecString>) _cached_str, (int32_t) _maxCapacity);
    TAVREC_CONSTRUCTOR(int32_t capacity);
    TAVREC_OVERRIDE(ToString);
    TAVREC_METHOD(StringBuilder*, Append, TavrecString* text);
    StringBuilder* Append(const char16_t* units, int32_t count);
    StringBuilder* Append(char16_t unit);
    StringBuilder* Append(int32_t value);
    StringBuilder* Append(int64_t value);
    StringBuilder* Append(float value);
    StringBuilder* Append(double value);
    int32_t Length() const { return _length; }

private:
    void Reserve(int32_t count);
};
}
