#pragma once
// Text helpers of tests over managed code: managed strings from UTF-8 and back, a file's bytes.

#include "libtavrec/vm/String.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ovrintest
{
inline tavrec::vm::StringRef M(const std::string& text)
{
    return tavrec::vm::String::FromUtf8Length(text.data(), text.size());
}

// "<null>" for a null string.
inline std::string U(TavrecString* text)
{
    return text != nullptr ? tavrec::vm::String::ToUtf8(text) : std::string("<null>");
}

inline std::string FileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
}
