/*
 * Supplies string splitting and number parsing, along with simple engine objects that record what
 * was asked of them. Invoke stores a method name and delay without running anything, and Destroy
 * only sets flags, so both can be inspected afterwards.
 */
#include "tests/ClassLibrary/GameForms/StandIns.h"

#include "libtavrec/vm/String.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace gameforms
{
namespace
{
bool IsWhiteSpace(char16_t unit)
{
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
}
}

Ref<ArrayOf<StringRef>> Split(StringRef text, std::initializer_list<char16_t> separators)
{
    TavrecString* whole = text.Get();
    if (whole == nullptr)
        Exception::ThrowNullReference();
    auto isSeparator = [&](char16_t unit) { return std::find(separators.begin(), separators.end(), unit) != separators.end(); };
    // Counted first because the array's length is fixed when it is created.
    int32_t pieces = 1;
    for (int32_t i = 0; i < whole->length; ++i)
        pieces += isSeparator(whole->chars[i]) ? 1 : 0;
    Ref<ArrayOf<StringRef>> result = ArrayOf<StringRef>::New(pieces);
    int32_t start = 0, piece = 0;
    // Runs one step past the last character so that the end of the text closes the final piece:
    // "a,b," gives "a", "b" and "".
    for (int32_t i = 0; i <= whole->length; ++i)
        if (i == whole->length || isSeparator(whole->chars[i]))
        {
            result->Set(piece++, String::NewFromUtf16(text->chars + start, i - start));
            start = i + 1;
        }
    return result;
}

bool UInt32::TryParse(StringRef text, uint32_t& value)
{
    // Callers see zero whenever parsing fails.
    value = 0;
    if (text == nullptr)
        return false;
    const char16_t* at = text->chars;
    const char16_t* end = at + text->length;
    while (at < end && IsWhiteSpace(*at))
        ++at;
    while (end > at && IsWhiteSpace(end[-1]))
        --end;
    bool negative = at < end && *at == u'-';
    if (at < end && (*at == u'-' || *at == u'+'))
        ++at;
    if (at == end)
        return false;
    uint64_t parsed = 0;
    for (; at < end; ++at)
    {
        if (*at < u'0' || *at > u'9')
            return false;
        parsed = parsed * 10 + static_cast<uint64_t>(*at - u'0');
        // Checking after each digit keeps the 64-bit total far from overflow, however long the
        // text is.
        if (parsed > UINT32_MAX)
            return false;
    }
    // "-0" passes as zero, while "-1" is rejected.
    if (negative && parsed != 0)
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}


void GameObject::SetActive(bool value)
{
    activeSelf = value;
}

void MonoBehaviour::Invoke(StringRef methodName, float time)
{
    // Holds one pending call; a second Invoke replaces the first.
    invoked = methodName;
    invokeDelay = time;
}
void MonoBehaviour::CancelInvoke(StringRef methodName)
{
    if (invoked == methodName)
        invoked = nullptr;
}
void MonoBehaviour::DestroyBody(Ref<GameObject> target)
{
    target->destroyed = true;
    target->activeSelf = false;
}

void UISetPanelDepth::SetDepth()
{
    // Computed only when called, so a change in the parent's depth shows after the next call.
    depth = parent->depth + step;
}
int32_t UISetPanelDepth::GetDepth()
{
    return depth;
}
void UISetPanelDepth::ResetPanel()
{
    ++resets;
}
}
