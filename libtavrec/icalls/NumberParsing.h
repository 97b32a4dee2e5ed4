#pragma once
// Number text parsed the same way whatever the process locale: the managed side hands over text it
// has already normalised to a '.' decimal point.

#include <cstdint>

namespace tavrec::icalls
{
// strtod in the C locale; true when the whole text was consumed. result gets strtod's value either
// way (0 for an empty or null text, which fails).
bool ParseDoubleInCLocale(const char* text, double* result);

// "System.Double::ParseImpl(System.Byte*,System.Double&)".
bool DoubleParseImpl(const uint8_t* text, double* result);
}
