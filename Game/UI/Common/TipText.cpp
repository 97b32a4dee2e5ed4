/*
 * Turns tip templates and managed strings into the text that boxes show and the log keeps.
 * FillPlaceholders walks a UTF-8 template once, sends each value through Aligned, and logs a
 * single warning however many placeholders stay open. The other helpers guard the crossing between
 * managed and native strings: null text, a log that is off, or a box manager that is gone.
 */
#include "Game/UI/Common/TipText.h"

#include "Game/Login/Debuger.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"

#include <charconv>
#include <cstdlib>

namespace gameui
{
namespace
{
// The value padded to the alignment's width: a positive width pads on the left, a negative on the
// right. The width counts code points, as the label shows them.
std::string Aligned(const std::string& value, int width)
{
    size_t points = 0;
    // UTF-8 continuation bytes look like 10xxxxxx and are not counted, so a three-byte character
    // adds one point, not three.
    for (unsigned char c : value)
        points += (c & 0xC0) != 0x80;
    const size_t wanted = size_t(std::abs(width));
    if (points >= wanted)
        return value;
    const std::string pad(wanted - points, ' ');
    // {0,4} turns "ab" into two spaces and ab; {0,-4} puts the two spaces after it.
    return width > 0 ? pad + value : value + pad;
}
}

std::string FillPlaceholders(uint32_t row, const std::string& text, const std::vector<std::string>& values)
{
    std::string out;
    bool unfilled = false;
    for (size_t at = 0; at < text.size();)
    {
        const char c = text[at];
        if ((c == '{' || c == '}') && at + 1 < text.size() && text[at + 1] == c)
        {
            out += c;
            at += 2;
            continue;
        }
        if (c != '{')
        {
            out += c;
            ++at;
            continue;
        }
        // "{index[,alignment][:format]}"; the format is not used for texts.
        const size_t close = text.find('}', at);
        size_t index = 0;
        int width = 0;
        const char* begin = text.data() + at + 1;
        const char* end = close != std::string::npos ? text.data() + close : begin;
        // from_chars needs a digit first, so "{name}" does not parse; in "{1,-6}" it stops at the
        // comma with index 1.
        auto [next, error] = std::from_chars(begin, end, index);
        bool parsed = close != std::string::npos && error == std::errc() && next != begin;
        if (parsed && next < end && *next == ',')
        {
            const char* widthBegin = next + 1;
            auto [afterWidth, widthError] = std::from_chars(widthBegin, end, width);
            parsed = widthError == std::errc() && afterWidth != widthBegin;
            next = afterWidth;
        }
        parsed = parsed && (next == end || *next == ':');
        if (!parsed || index >= values.size())
        {
            unfilled = true;
            // A well-formed placeholder without a value is copied whole. Anything malformed gives
            // up just its opening brace, and the scan resumes right behind it, so a placeholder
            // further in can still be filled: "{a{0}" with the value x becomes "{ax".
            const size_t stop = close != std::string::npos && parsed ? close + 1 : at + 1;
            out.append(text, at, stop - at);
            at = stop;
            continue;
        }
        out += Aligned(values[index], width);
        at = close + 1;
    }
    if (unfilled)
        gamelogin::Debuger::LogWarning(
            tavrec::vm::String::New(("Msgtip " + std::to_string(row) + ": placeholders without a value are left as written").c_str()));
    return out;
}

std::string Utf8Of(tavrec::vm::StringRef text)
{
    return text.Get() != nullptr ? tavrec::vm::String::ToUtf8(text.Get()) : std::string();
}

void LogLine(const std::string& text)
{
    // No managed string while the log is off: screens log a line on every step of their runs.
    if (gamelogin::Debuger::EnableLog)
        gamelogin::Debuger::Log(tavrec::vm::String::New(text.c_str()));
}

void ShowCommonTip(tavrec::vm::StringRef text)
{
    if (tavrec::vm::Ref<UIBoxManager> boxes = UIBoxManager::instance; ovrinengine::Object::op_Implicit(boxes))
        boxes->CommonTips(text);
}

void SetLabelText(tavrec::vm::Ref<uikit::UILabel> label, const std::string& text)
{
    SetLabelText(label, tavrec::vm::StringRef(tavrec::vm::String::New(text.c_str())));
}
}
