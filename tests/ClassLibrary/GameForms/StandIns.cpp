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

bool SameText(TavrecString* a, TavrecString* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->length == b->length && std::memcmp(a->chars, b->chars, sizeof(char16_t) * static_cast<size_t>(a->length)) == 0;
}

Ref<ArrayOf<StringRef>> Split(StringRef text, std::initializer_list<char16_t> separators)
{
    TavrecString* whole = text.Get();
    if (whole == nullptr)
        Exception::ThrowNullReference();
    auto isSeparator = [&](char16_t unit) { return std::find(separators.begin(), separators.end(), unit) != separators.end(); };
    int32_t pieces = 1;
    for (int32_t i = 0; i < whole->length; ++i)
        pieces += isSeparator(whole->chars[i]) ? 1 : 0;
    Ref<ArrayOf<StringRef>> result = ArrayOf<StringRef>::New(pieces);
    int32_t start = 0, piece = 0;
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
        if (parsed > UINT32_MAX)
            return false;
    }
    if (negative && parsed != 0)
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

void Stream::CtorBody()
{
    bytes = ArrayOf<uint8_t>::New(16);
}
int32_t Stream::ReadByte()
{
    return Position < length ? bytes->Get(static_cast<int32_t>(Position++)) : -1;
}
int32_t Stream::Read(Ref<ArrayOf<uint8_t>> buffer, int32_t offset, int32_t count)
{
    int64_t available = length - Position;
    int32_t taken = available < count ? static_cast<int32_t>(available < 0 ? 0 : available) : count;
    for (int32_t i = 0; i < taken; ++i)
        buffer->Set(offset + i, bytes->Get(static_cast<int32_t>(Position++)));
    return taken;
}
void Stream::WriteByte(uint8_t value)
{
    if (length == bytes->Length())
    {
        Ref<ArrayOf<uint8_t>> grown = ArrayOf<uint8_t>::New(length * 2 + 16);
        std::memcpy(grown->Data(), bytes->Data(), static_cast<size_t>(length));
        bytes = grown;
    }
    bytes->Set(length++, value);
    Position = length;
}
void Stream::Write(Ref<ArrayOf<uint8_t>> buffer, int32_t offset, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        WriteByte(buffer->Get(offset + i));
}
// Past the end is allowed, as for a memory stream: the next read finds nothing.
int64_t Stream::Seek(int64_t offset, SeekOrigin origin)
{
    int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? Position : length;
    if (base + offset < 0)
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateArgument("offset", "Seek before the start of the stream"));
    Position = base + offset;
    return Position;
}
Ref<ArrayOf<uint8_t>> Stream::ToArray()
{
    Ref<ArrayOf<uint8_t>> copy = ArrayOf<uint8_t>::New(length);
    std::memcpy(copy->Data(), bytes->Data(), static_cast<size_t>(length));
    return copy;
}

void MemoryStream::CtorBody()
{
}
void MemoryStream::CtorBody(Ref<ArrayOf<uint8_t>> buffer)
{
    Write(buffer, 0, buffer->Length());
    Position = 0;
}

Ref<Encoding> Encoding::UTF8Body()
{
    return New<Encoding>();
}
Ref<ArrayOf<uint8_t>> Encoding::GetBytes(StringRef text)
{
    std::string utf8 = String::ToUtf8(text.Get());
    Ref<ArrayOf<uint8_t>> result = ArrayOf<uint8_t>::New(static_cast<int32_t>(utf8.size()));
    std::memcpy(result->Data(), utf8.data(), utf8.size());
    return result;
}
StringRef Encoding::GetString(Ref<ArrayOf<uint8_t>> data, int32_t index, int32_t count)
{
    if (index < 0 || count < 0 || index > data->Length() - count)
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateArgument("count", "Range outside the byte array"));
    return String::FromUtf8Length(reinterpret_cast<const char*>(data->Data()) + index, static_cast<size_t>(count));
}

void GameObject::SetActive(bool value)
{
    activeSelf = value;
}

void MonoBehaviour::Invoke(StringRef methodName, float time)
{
    invoked = methodName;
    invokeDelay = time;
}
void MonoBehaviour::CancelInvoke(StringRef methodName)
{
    if (SameText(invoked.Get(), methodName.Get()))
        invoked = nullptr;
}
void MonoBehaviour::DestroyBody(Ref<GameObject> target)
{
    target->destroyed = true;
    target->activeSelf = false;
}

void UISetPanelDepth::SetDepth()
{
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
