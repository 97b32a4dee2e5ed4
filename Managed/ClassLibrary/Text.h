#pragma once
// Text for managed code: concatenation and System.Text.StringBuilder, all in UTF-16 (no round trip
// through UTF-8). The number texts they share with the primitive values are the runtime's
// (libtavrec/vm/corlib/NumberText.h).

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
