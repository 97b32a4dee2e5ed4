#include "libtavrec/icalls/NumberParsing.h"

#include "libtavrec/icalls/ImplementedCalls.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace tavrec::icalls
{
namespace
{
// Made once and never freed: parsing may run on any thread until exit.
locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}
}

bool ParseDoubleInCLocale(const char* text, double* result)
{
    *result = 0.0;
    if (text == nullptr || *text == '\0')
        return false;
    char* end = nullptr;
    *result = strtod_l(text, &end, CLocale());
    return end != text && *end == '\0';
}

bool DoubleParseImpl(const uint8_t* text, double* result)
{
    return ParseDoubleInCLocale(reinterpret_cast<const char*>(text), result);
}

// This file's class-library calls.
static const ImplementedCalls s_NumberParsingCalls{
    {"System.Double::ParseImpl(System.Byte*,System.Double&)", Call(&DoubleParseImpl)},
};
}
