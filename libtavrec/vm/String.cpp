#include "libtavrec/vm/String.h"

#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/utils/Utf8.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

namespace tavrec::vm::String
{
namespace
{
// Key into the intern table: the units point into the interned string itself.
struct InternKey
{
    int32_t length;
    const char16_t* units;
};

// Hashed by the characters: a hash of the length alone puts every string of one length in one
// bucket and makes interning many such strings quadratic.
struct InternKeyHash
{
    size_t operator()(const InternKey& key) const { return HashUnits(key.units, key.length); }
};

struct InternKeyEqual
{
    bool operator()(const InternKey& a, const InternKey& b) const
    {
        return a.length == b.length && std::memcmp(a.units, b.units, sizeof(char16_t) * static_cast<size_t>(a.length)) == 0;
    }
};

// Interned strings live for the process: the scanned map keeps them.
std::mutex s_InternMutex;

gc::ScannedMap<InternKey, TavrecString*, InternKeyHash, InternKeyEqual>& InternTable()
{
    static auto* table = new gc::ScannedMap<InternKey, TavrecString*, InternKeyHash, InternKeyEqual>(10);
    return *table;
}

TavrecString* AllocateString(int32_t count)
{
    if (count < 0)
        Exception::ThrowOutOfMemory();
    uint64_t size = kStringCharsOffset + sizeof(char16_t) * (uint64_t{static_cast<uint32_t>(count)} + 1);
    if (size > std::numeric_limits<uint32_t>::max())
        Exception::ThrowOutOfMemory();
    TavrecClass* stringClass = g_CoreClasses.stringClass;
    Class::EnsureInitialized(stringClass);
    auto* string = static_cast<TavrecString*>(Object::AllocatePointerFree(static_cast<size_t>(size), stringClass));
    string->length = count;
    string->chars[count] = 0;
    return string;
}
}

TavrecString* FromUtf16(const char16_t* units, int32_t count)
{
    TavrecString* string = AllocateString(count);
    if (count > 0)
        std::memcpy(string->chars, units, sizeof(char16_t) * static_cast<size_t>(count));
    return string;
}

TavrecString* NewFromUtf16(const char16_t* units, int32_t count)
{
    return FromUtf16(units, count);
}

TavrecString* NewSize(int32_t count)
{
    TavrecString* string = AllocateString(count);
    std::memset(string->chars, 0, sizeof(char16_t) * static_cast<size_t>(count));
    return string;
}

TavrecString* FromUtf8Length(const char* bytes, size_t byteCount)
{
    // ASCII (most texts built in code: numbers, names, paths) widens byte for byte, without the
    // decoder's intermediate buffer. The test ORs every byte, with no exit on the first wide one,
    // so that it runs in vectors: a text that is not ASCII is walked whole by the decoder anyway.
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes);
    unsigned char every = 0;
    for (size_t i = 0; i < byteCount; ++i)
        every |= begin[i];
    if (byteCount <= static_cast<size_t>(std::numeric_limits<int32_t>::max()) && every < 0x80)
    {
        TavrecString* string = AllocateString(static_cast<int32_t>(byteCount));
        std::copy(begin, begin + byteCount, string->chars);
        return string;
    }
    std::u16string units = utils::Utf8::ToUtf16(bytes, byteCount);
    if (units.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        Exception::ThrowOutOfMemory();
    return FromUtf16(units.data(), static_cast<int32_t>(units.size()));
}

TavrecString* FromUtf8(const char* text)
{
    return FromUtf8Length(text, std::strlen(text));
}

TavrecString* New(const char* text)
{
    return FromUtf8(text);
}

uint32_t HashUnits(const char16_t* units, int32_t count)
{
    // 31 * hash + unit, four units a step: the same value (mod 2^32) without waiting on each
    // multiplication in turn.
    constexpr uint32_t k31 = 31, k31p2 = k31 * k31, k31p3 = k31p2 * k31, k31p4 = k31p3 * k31;
    uint32_t hash = 0;
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
        hash = k31p4 * hash + k31p3 * units[i] + k31p2 * units[i + 1] + k31 * units[i + 2] + units[i + 3];
    for (; i < count; ++i)
        hash = 31 * hash + units[i];
    return hash;
}

int32_t GetHash(const TavrecString* string)
{
    return static_cast<int32_t>(HashUnits(string->chars, string->length));
}

std::string ToUtf8(const TavrecString* string)
{
    return utils::Utf8::FromUtf16(string->chars, string->length);
}

bool ToUtf8Name(const TavrecString* string, std::string& name)
{
    if (string == nullptr || std::find(string->chars, string->chars + string->length, u'\0') != string->chars + string->length)
        return false;
    name = ToUtf8(string);
    return true;
}

TavrecString* InternChars(const char16_t* units, int32_t count)
{
    std::lock_guard<std::mutex> lock(s_InternMutex);
    auto found = InternTable().find(InternKey{count, units});
    if (found != InternTable().end())
        return found->second;
    TavrecString* interned = FromUtf16(units, count);
    InternTable().emplace(InternKey{count, interned->chars}, interned);
    return interned;
}

TavrecString* Intern(TavrecString* string)
{
    return InternChars(string->chars, string->length);
}

TavrecString* IsInterned(TavrecString* string)
{
    std::lock_guard<std::mutex> lock(s_InternMutex);
    auto found = InternTable().find(InternKey{string->length, string->chars});
    return found != InternTable().end() ? found->second : nullptr;
}
}
