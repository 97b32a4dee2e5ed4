#include "Game/UI/Common/Typewriter.h"

#include "Managed/UIKit/NGUIText.tav.h"

#include <algorithm>

namespace gameui
{
TypedLine TypeDueCharacter(tavrec::vm::StringRef text, int32_t charsPerSecond, float elapsed, TypedLine line)
{
    const int32_t length = text.Get() != nullptr ? text->length : 0;
    if (line.offset >= length)
        return line;
    line.time += elapsed;
    if (line.time < line.nextChar)
        return line;
    float delay = 1.0f / float(std::max(1, charsPerSecond));
    const char16_t c = text->chars[line.offset];
    if (c == u'.' || c == u'!' || c == u'?' || c == u'\n')
        delay *= 4.0f;
    if (c == u'[')
        while (line.offset < length && text->chars[line.offset] == u'[' && uikit::NGUIText::ParseSymbol(text, line.offset))
        {
        }
    line.nextChar = line.time + delay;
    line.offset = std::min(line.offset + 1, length);
    return line;
}
}
