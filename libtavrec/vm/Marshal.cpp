// Marshalling of strings, arrays and structures.

#include "libtavrec/vm/Marshal.h"

#include "libtavrec/utils/Utf8.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace tavrec::vm::Marshal
{
namespace
{
// The malloc block belongs to the caller and goes back through std::free. Copying size() + 1 bytes
// from c_str() includes the terminator, so an empty string still yields a one-byte block.
char* CopyToHeap(const std::string& text)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy == nullptr)
        Exception::ThrowOutOfMemory();
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}
}

char* StringToNativeUtf8(const TavrecString* string)
{
    if (string == nullptr)
        return nullptr;
    // Conversion stops at the first 0 unit, so "ab\0cd" arrives in native code as "ab".
    return CopyToHeap(utils::Utf8::FromUtf16(string->chars, -1));
}

char* PathToNativeUtf8(const TavrecString* path)
{
    // The search is bounded by length, not by a terminator, so it sees 0 units inside the string.
    // It has to run before the conversion, which would silently cut the text there. A null path
    // skips the check and stays null.
    if (path != nullptr && std::char_traits<char16_t>::find(path->chars, static_cast<size_t>(path->length), u'\0') != nullptr)
        Exception::Throw(Exception::CreateArgument("path", "Illegal characters in path."));
    return StringToNativeUtf8(path);
}

TavrecString* NativeUtf8ToString(const char* text)
{
    return text != nullptr ? String::FromUtf8(text) : nullptr;
}

void FreeNativeString(char* text)
{
    std::free(text);
}

// The vector needs room for maxLength entries; no closing null entry is written. A null element
// gives a null entry.
void StringArrayToNative(TavrecArray* strings, char** vector)
{
    auto* elements = static_cast<TavrecString**>(Array::GetElementAddress(strings, sizeof(TavrecString*), 0));
    for (int32_t i = 0; i < strings->maxLength; ++i)
        vector[i] = StringToNativeUtf8(elements[i]);
}

// Frees the copies first, then the vector itself, which must therefore come from malloc too. Null
// entries are harmless to std::free.
void FreeNativeStringArray(char** vector, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        FreeNativeString(vector[i]);
    std::free(vector);
}

void CharArrayToNativeBytes(TavrecArray* chars, uint8_t* bytes)
{
    auto* units = static_cast<const char16_t*>(Array::GetElementAddress(chars, sizeof(char16_t), 0));
    for (int32_t i = 0; i < chars->maxLength; ++i)
        bytes[i] = static_cast<uint8_t>(units[i] & 0xff);
}

TavrecArray* NativeBytesToCharArray(const uint8_t* bytes, int32_t count)
{
    if (bytes == nullptr)
        return nullptr;
    TavrecArray* chars = Array::AllocateOfElementClass(g_CoreClasses.charClass, count);
    auto* units = static_cast<char16_t*>(Array::GetElementAddress(chars, sizeof(char16_t), 0));
    // The int8_t step makes the widening signed: 0xE9 becomes -23, then 0xFFE9, while 0x41 stays
    // 0x41.
    for (int32_t i = 0; i < count; ++i)
        units[i] = static_cast<char16_t>(static_cast<int16_t>(static_cast<int8_t>(bytes[i])));
    return chars;
}

namespace
{
void CheckMarshallable(void* function)
{
    if (function == nullptr)
        Exception::Throw(Exception::CreateArgument("structure", "The specified structure must be blittable or have layout information."));
}
}

void StructureToNative(void* value, void* native, const TavrecClass* klass)
{
    CheckMarshallable(reinterpret_cast<void*>(klass->marshalToNative));
    klass->marshalToNative(value, native);
}

void StructureFromNative(void* native, void* value, const TavrecClass* klass)
{
    CheckMarshallable(reinterpret_cast<void*>(klass->marshalFromNative));
    klass->marshalFromNative(native, value);
}

// Unlike the two conversions, a class without the function is no error here.
int32_t CleanupNativeStructure(void* native, const TavrecClass* klass)
{
    if (klass->marshalCleanup == nullptr)
        return 0;
    klass->marshalCleanup(native);
    return 1;
}
}
