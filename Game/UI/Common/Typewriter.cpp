/*
 * Advances a line's typing by at most one visible character per call, with the caller holding the
 * offset and both times between frames.
 */
#include "Game/UI/Common/Typewriter.h"

#include "Managed/UIKit/NGUIText.tav.h"
#include "Managed/UIKit/RealTime.tav.h"

#include <algorithm>

namespace gameui
{
bool TypeDueCharacter(tavrec::vm::StringRef text, int32_t charsPerSecond, int32_t& offset, float& typedTime, float& nextChar)
{
    const int32_t length = text.Get() != nullptr ? text->length : 0;
    if (offset >= length)
        return false;
    typedTime += uikit::RealTime::get_deltaTime();
    if (typedTime < nextChar)
        return false;
    float delay = 1.0f / float(std::max(1, charsPerSecond));
    const char16_t c = text->chars[offset];
    if (c == u'.' || c == u'!' || c == u'?' || c == u'\n')
        delay *= 4.0f;
    if (c == u'[')
        while (offset < length && text->chars[offset] == u'[' && uikit::NGUIText::ParseSymbol(text, offset))
        {
        }
    // The next due time runs from this frame's typedTime, not from the old due time, so a slow
    // frame leaves no backlog of characters.
    nextChar = typedTime + delay;
    offset = std::min(offset + 1, length);
    return true;
}
}
