#pragma once
// The process's locale name as the environment gives it.

#include <string>

namespace tavrec::os
{
class Locale
{
public:
    // "LC_ALL", else "LANG", else the C library's current LC_ALL name; empty when none is set, or
    // when it is "C" or contains a space or '/'.
    static std::string GetCurrentName();
};
}
