/*
 * Parses a version text from left to right with one cursor and packs its digits into eight 4-bit
 * fields, most significant part first, so that comparing the numbers compares the versions.
 */
#include "Runtime/ObjectModel/Utilities/VersionNumber.h"

namespace
{
int ReleaseType(char letter)
{
    switch (letter)
    {
    case 'a':
    case 'A':
        return 4;
    case 'b':
    case 'B':
        return 6;
    case 'd':
    case 'D':
        return 2;
    case 'f':
    case 'F':
    case 'r':
    case 'R':
        return 8;
    case 'p':
    case 'P':
        return 10;
    default:
        return 0;
    }
}

// One 4-bit field holding the last decimal digit of value (malformed digits wrap into it).
uint32_t Field(int value, int shift)
{
    return (static_cast<uint32_t>(value % 10) & 0xF) << shift;
}
}

uint32_t VersionStringToNumber(std::string_view text)
{
    if (text.empty())
        return 0;
    size_t at = 0;
    auto digit = [&](size_t i) { return text[i] - '0'; };

    int major = digit(at++);
    // A second major digit of 9 is not taken: it keeps 19, 29 and so on from parsing.
    if (at < text.size() && text[at] >= '0' && text[at] <= '8')
        major = 10 * major + digit(at++);

    int minorAndPatch[2] = {0, 0};
    for (int& part : minorAndPatch)
    {
        // A part is taken only when a character follows its dot, so a trailing '.' is never read
        // past. Each part is a single digit.
        if (at + 1 < text.size() && text[at] == '.')
        {
            part = digit(at + 1);
            at += 2;
        }
    }

    int release = ReleaseType('r');
    int build = 0;
    if (at < text.size())
    {
        // Whatever character comes next is taken as the release letter, followed by up to three
        // build digits.
        release = ReleaseType(text[at++]);
        for (int i = 0; i < 3 && at < text.size(); ++i)
            build = 10 * build + digit(at++);
    }

    // Field keeps the last decimal digit, so dividing by 10 or 100 selects the higher ones.
    // "4.6.3p4" packs to 0x0463A004, and "10.2" with the default release to 0x10208000.
    return Field(major / 10, 28) | Field(major, 24) | Field(minorAndPatch[0], 20) |
           Field(minorAndPatch[1], 16) | (static_cast<uint32_t>(release) << 12) | Field(build / 100, 8) |
           Field(build / 10, 4) | Field(build, 0);
}
