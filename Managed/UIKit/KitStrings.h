#pragma once
// Managed strings as the kit's UTF-16 views, and back.

#include "libtavrec/vm/GeneratedClass.h"
#include "libtavrec/vm/String.h"

#include <string>
#include <string_view>

namespace uikit
{
// Empty for null.
inline std::u16string_view ViewOf(tavrec::vm::StringRef text)
{
    return text.Get() != nullptr ? std::u16string_view(text->chars, size_t(text->length)) : std::u16string_view();
}

inline tavrec::vm::StringRef ManagedOf(std::u16string_view text)
{
    return tavrec::vm::String::NewFromUtf16(text.data(), int32_t(text.size()));
}
}
