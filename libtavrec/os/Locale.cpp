#include "libtavrec/os/Locale.h"

#include <clocale>
#include <cstdlib>

namespace tavrec::os
{
std::string Locale::GetCurrentName()
{
    const char* name = std::getenv("LC_ALL");
    if (name == nullptr || *name == '\0')
        name = std::getenv("LANG");
    if (name == nullptr || *name == '\0')
        name = std::setlocale(LC_ALL, nullptr);
    if (name == nullptr)
        return {};
    const std::string text(name);
    if (text == "C" || text.find_first_of(" /") != std::string::npos)
        return {};
    return text;
}
}
