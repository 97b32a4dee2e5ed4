#include "Runtime/Text/RichText.h"

#include "Runtime/ObjectModel/Utilities/StringUtility.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace
{
// By tag number.
constexpr const char* kTagNames[] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
constexpr int32_t kTagCount = int32_t(sizeof kTagNames / sizeof kTagNames[0]);

struct NamedColor
{
    const char* name;
    ColorRGBA32 color;
};
// In the order they are tried.
constexpr NamedColor kNamedColors[] = {
    {"red", {255, 0, 0, 255}},       {"cyan", {0, 255, 255, 255}},      {"blue", {0, 0, 255, 255}},
    {"darkblue", {0, 0, 160, 255}},  {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},
    {"yellow", {255, 255, 0, 255}},  {"lime", {0, 255, 0, 255}},       {"fuchsia", {255, 0, 255, 255}},
    {"white", {255, 255, 255, 255}}, {"silver", {192, 192, 192, 255}}, {"grey", {128, 128, 128, 255}},
    {"black", {0, 0, 0, 255}},       {"orange", {255, 165, 0, 255}},   {"brown", {165, 42, 42, 255}},
    {"maroon", {128, 0, 0, 255}},    {"green", {0, 128, 0, 255}},      {"olive", {128, 128, 0, 255}},
    {"navy", {0, 0, 128, 255}},      {"teal", {0, 128, 128, 255}},     {"aqua", {0, 255, 255, 255}},
    {"magenta", {255, 0, 255, 255}},
};

constexpr ColorRGBA32 kWhite{255, 255, 255, 255};

// The low 8 bits of a code unit with A-Z folded to a-z.
char FoldedByte(uint16_t unit)
{
    return ToLowerAscii(char(unit & 0xFF));
}

// Whether the code unit at position is the character c (the whole unit, not its low byte).
bool At(TextUnits text, int32_t position, char c)
{
    return position >= 0 && size_t(position) < text.size() && text[size_t(position)] == uint16_t(uint8_t(c));
}

// A value's integer as the C library reads it, saturated to 32 bits.
int32_t ValueToInt32(const std::string& value)
{
    const long number = StringToInt(value);
    return number > INT32_MAX ? INT32_MAX : number < INT32_MIN ? INT32_MIN : int32_t(number);
}

// Whether the name's letters stand at position (the text not ending inside it).
bool NameAt(TextUnits text, int32_t position, const char* name)
{
    for (const char* letter = name; *letter != '\0'; ++letter, ++position)
    {
        if (size_t(position) >= text.size() || FoldedByte(text[size_t(position)]) != *letter)
            return false;
    }
    return true;
}

int32_t NameLength(int32_t tag)
{
    return int32_t(std::char_traits<char>::length(kTagNames[tag]));
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
}

int32_t ClampTextPixelSize(double size)
{
    if (!(size > 0.0))
        return 0;
    const double rounded = std::floor(size + 0.5);
    return rounded >= double(kLargestTextPixelSize) ? kLargestTextPixelSize : int32_t(rounded);
}

namespace RichText
{
int32_t MatchTag(TextUnits text, int32_t& position, bool& closing)
{
    closing = false;
    if (!At(text, position, '<') || size_t(position) + 1 >= text.size())
        return kTagNone;
    closing = At(text, position + 1, '/');
    const int32_t nameStart = position + (closing ? 2 : 1);
    for (int32_t tag = 0; tag < kTagCount; ++tag)
    {
        if (!NameAt(text, nameStart, kTagNames[tag]))
            continue;
        const int32_t after = nameStart + NameLength(tag);
        if ((At(text, after, '=') && !closing) || (At(text, after, ' ') && tag == kTagQuad) || At(text, after, '>'))
        {
            position = after;
            return tag;
        }
    }
    return kTagNone;
}

std::string ReadValue(TextUnits text, int32_t& position, bool blankEndsValue)
{
    std::string value;
    if (!At(text, position, '='))
        return value;
    ++position;
    while (size_t(position) < text.size() && !At(text, position, '>') && !(blankEndsValue && At(text, position, ' ')))
        value.push_back(char(text[size_t(position++)] & 0xFF));
    if (value.size() >= 3 && value.front() == value.back() && (value.front() == '"' || value.front() == '\''))
        value = value.substr(1, value.size() - 2);
    return value;
}

ColorRGBA32 ParseColor(const std::string& value)
{
    if (!value.empty() && value[0] == '#')
    {
        std::string hex = value;
        if (hex.size() == 4 || hex.size() == 5)
        {
            hex = "#";
            for (size_t i = 1; i < value.size(); ++i)
                hex.append(2, value[i]);
        }
        if (hex.size() != 7 && hex.size() != 9)
            return kWhite;
        for (size_t i = 1; i < hex.size(); ++i)
            if (!IsHexDigit(hex[i]))
                return kWhite;
        uint8_t channels[4] = {255, 255, 255, 255};
        HexStringToBytes(std::string_view(hex).substr(1), (hex.size() - 1) / 2, channels);
        return ColorRGBA32(channels[0], channels[1], channels[2], channels[3]);
    }
    for (const NamedColor& named : kNamedColors)
        if (CompareStringsCaseInsensitive(value, named.name) == 0)
            return named.color;
    return kWhite;
}

int32_t MatchAttribute(TextUnits text, int32_t& position)
{
    for (int32_t tag = 0; tag < kTagCount; ++tag)
    {
        if (NameAt(text, position, kTagNames[tag]) && At(text, position + NameLength(tag), '='))
        {
            position += NameLength(tag);
            return tag;
        }
    }
    return kTagNone;
}

void ParseTag(TextUnits text, int32_t& position, FormatChange& change)
{
    while (size_t(position) < text.size() && !At(text, position, '>'))
    {
        const int32_t attribute = MatchAttribute(text, position);
        switch (attribute)
        {
        case kTagColor:
            change.flags |= kFormatTextColor;
            change.format.color = ParseColor(ReadValue(text, position, true));
            break;
        case kTagSize:
            change.flags |= kFormatSize;
            change.format.size = ClampTextPixelSize(double(StringToInt(ReadValue(text, position, true))));
            break;
        case kTagMaterial:
            change.flags |= kFormatMaterial;
            change.format.material = ValueToInt32(ReadValue(text, position, true));
            break;
        case kTagX:
        case kTagY:
        case kTagWidth:
        case kTagHeight:
        {
            float* const fields[] = {&change.format.x, &change.format.y, &change.format.width, &change.format.height};
            const std::string value = ReadValue(text, position, true);
            float parsed = 0.0f;
            if (std::sscanf(value.c_str(), "%f", &parsed) == 1)
                *fields[attribute - kTagX] = parsed;
            break;
        }
        case kTagNone:
            ++position;
            break;
        default:
            // b, i or quad followed by "=": nothing; the "=" is passed over next.
            break;
        }
    }
}

void ParseTags(TextUnits text, std::vector<FormatChange>& changes, float scale)
{
    changes.clear();
    const int32_t length = int32_t(text.size());
    for (int32_t position = 0; position < length;)
    {
        int32_t reached = position;
        bool closing = false;
        const int32_t tag = MatchTag(text, reached, closing);
        if (tag == kTagNone)
        {
            ++position;
            continue;
        }
        FormatChange change;
        change.start = position;
        change.flags = kFormatClosing;
        if (tag <= kTagQuad)
            change.flags = closing ? (kFormatClosing | (1 << tag)) : (1 << tag);
        if (!closing)
        {
            switch (tag)
            {
            case kTagColor:
                change.format.color = ParseColor(ReadValue(text, reached, false));
                break;
            case kTagSize:
                change.format.size = ClampTextPixelSize(double(StringToInt(ReadValue(text, reached, false))) * scale);
                break;
            case kTagMaterial:
                change.format.material = ValueToInt32(ReadValue(text, reached, false));
                break;
            case kTagQuad:
                ParseTag(text, reached, change);
                break;
            default:
                break;
            }
        }
        // Whatever stands between the name (or value) and the ">" belongs to the tag.
        while (reached < length && !At(text, reached, '>'))
            ++reached;
        change.length = reached - change.start + 1;
        changes.push_back(change);
        if (tag == kTagQuad)
        {
            FormatChange closingRecord = change;
            closingRecord.flags |= kFormatClosing;
            closingRecord.length = 0;
            changes.push_back(closingRecord);
        }
        position = reached + 1;
    }
    if (!ValidateNesting(changes))
        changes.clear();
}

bool ValidateNesting(const std::vector<FormatChange>& changes)
{
    std::vector<int32_t> open;
    for (const FormatChange& change : changes)
    {
        if ((change.flags & kFormatClosing) == 0)
        {
            open.push_back(change.flags);
            continue;
        }
        if (open.empty() || open.back() != (change.flags & ~kFormatClosing))
            return false;
        open.pop_back();
    }
    return open.empty();
}
}

FormatStack::FormatStack(ColorRGBA32 color, int32_t size, int32_t style)
{
    m_Inline[0].style = style;
    m_Inline[0].color = color;
    m_Inline[0].size = size;
}

void FormatStack::Apply(const FormatChange& change)
{
    if ((change.flags & kFormatClosing) != 0)
    {
        if (m_Depth > kInlineDepth)
            m_Deeper.pop_back();
        if (m_Depth > 1)
            --m_Depth;
        return;
    }
    TextFormat next = Top();
    if ((change.flags & kFormatBold) != 0)
        next.style |= 1;
    if ((change.flags & kFormatItalic) != 0)
        next.style |= 2;
    if ((change.flags & kFormatTextColor) != 0)
        next.color = change.format.color;
    if ((change.flags & kFormatSize) != 0)
        next.size = change.format.size;
    if ((change.flags & kFormatMaterial) != 0)
        next.material = change.format.material;
    if (m_Depth < kInlineDepth)
        m_Inline[m_Depth] = next;
    else
        m_Deeper.push_back(next);
    ++m_Depth;
}
