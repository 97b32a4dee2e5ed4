#pragma once
// What several call files hand back alike: managed strings from UTF-8 text, and the fixed answers
// of calls this runtime does not offer on this platform.

#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavrec::icalls
{
inline TavrecString* ManagedString(const std::string& text)
{
    return vm::String::FromUtf8Length(text.data(), text.size());
}

// A new System.String array of the texts, in order.
inline TavrecArray* ManagedStrings(const std::vector<std::string>& texts)
{
    static TavrecClass* const stringArrayClass = vm::Array::GetArrayClass(vm::g_CoreClasses.stringClass, 1, false);
    TavrecArray* array = vm::Array::AllocateOfArrayClass(stringArrayClass, int32_t(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        *static_cast<TavrecString**>(vm::Array::GetElementAddress(array, sizeof(TavrecString*), i)) = ManagedString(texts[i]);
    return array;
}

namespace Answer
{
inline bool False()
{
    return false;
}
inline void* Null()
{
    return nullptr;
}
inline int32_t Zero()
{
    return 0;
}
inline int64_t Zero64()
{
    return 0;
}
inline void NoEffect()
{
}
}
}
