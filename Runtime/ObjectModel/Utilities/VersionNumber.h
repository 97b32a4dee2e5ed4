#pragma once
// Engine version texts ("4.6.3p4": major.minor.patch, a release letter, a build number) packed
// into numbers whose order is the order of the versions.

#include <cstdint>
#include <string_view>

// One decimal digit per 4-bit field: major (two digits), minor, patch, the release type
// ('d' 2 < 'a' 4 < 'b' 6 < 'f'/'r' 8 < 'p' 10, other letters 0) and the build (three digits).
// Missing parts default to 0 and release 'r'; an empty text gives 0. Malformed text (a
// non-digit where a digit belongs, a major such as 19 whose second digit is 9) gives some
// number, never a failure.
uint32_t VersionStringToNumber(std::string_view text);
