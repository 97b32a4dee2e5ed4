#include "libtavrec/icalls/Base64.h"

#include "libtavrec/icalls/ImplementedCalls.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"

#include <cstring>

namespace tavrec::icalls
{
namespace
{
[[noreturn]] void ThrowFormat(Base64Error error)
{
    vm::Exception::Throw(vm::Exception::CreateFormat(Base64ErrorMessage(error)));
}

TavrecArray* ToByteArray(const char16_t* units, int32_t count, bool allowWhiteSpaceOnly)
{
    std::vector<uint8_t> bytes;
    if (const Base64Error error = DecodeBase64(units, count, allowWhiteSpaceOnly, bytes); error != Base64Error::None)
        ThrowFormat(error);
    TavrecArray* array = vm::Array::AllocateOfElementClass(vm::g_CoreClasses.byteClass, int32_t(bytes.size()));
    if (!bytes.empty())
        std::memcpy(vm::Array::GetElementAddress(array, 1, 0), bytes.data(), bytes.size());
    return array;
}
}

TavrecArray* ConvertFromBase64String(TavrecString* text, bool allowWhiteSpaceOnly)
{
    if (text == nullptr)
        vm::Exception::Throw(vm::Exception::CreateArgumentNull("s"));
    return ToByteArray(text->chars, text->length, allowWhiteSpaceOnly);
}

TavrecArray* ConvertFromBase64CharArray(TavrecArray* units, int32_t offset, int32_t length)
{
    if (units == nullptr)
        vm::Exception::Throw(vm::Exception::CreateArgumentNull("inArray"));
    // The managed caller checks the range; a bad one is refused here rather than read past the array.
    if (offset < 0 || length < 0 || int64_t(offset) + length > units->maxLength)
        vm::Exception::Throw(vm::Exception::CreateArgument("offset", "Offset and length do not fit the array."));
    return ToByteArray(static_cast<const char16_t*>(vm::Array::GetElementAddress(units, 2, size_t(offset))), length, false);
}

// This file's class-library calls.
static const ImplementedCalls s_Base64Calls{
    {"System.Convert::InternalFromBase64CharArray(System.Char[],System.Int32,System.Int32)", Call(&ConvertFromBase64CharArray)},
    {"System.Convert::InternalFromBase64String(System.String,System.Boolean)", Call(&ConvertFromBase64String)},
};
}
