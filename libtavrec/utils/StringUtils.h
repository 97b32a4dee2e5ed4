#pragma once
// Byte-string predicates, the case-insensitive name comparison and formatting into byte strings.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrec::utils
{
class StringUtils
{
public:
    static bool Equals(std::string_view text, std::string_view other) { return text == other; }
    // Compares two NUL-terminated UTF-8 names unit by unit after folding each UTF-16 unit to lower
    // case; no unit folds to two, so "straße" and "STRASSE" differ.
    static bool CaseInsensitiveEquals(const char* a, const char* b);
    static bool EndsWith(std::string_view text, std::string_view suffix);

    // The formatted text; empty when the format cannot be produced.
    static std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // As Printf, cut to at most sizeLimit - 1 bytes.
    static std::string NPrintf(const char* format, size_t sizeLimit, ...)
        __attribute__((format(printf, 1, 3)));

    // The lower-case unit of one UTF-16 unit by the name comparison's own folding table, which
    // keeps the older rows compiled names were made with (CharData::FoldNameCase, not
    // System.Char's Unicode lower case); units outside the folding tables map to themselves.
    static char16_t FoldCase(char16_t unit);
};

// The djb2 hash of a name's bytes.
size_t StringHash(std::string_view text);
}
