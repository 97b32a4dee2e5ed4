#include "Managed/ClassLibrary/Convert.tav.h"
#include "Managed/ClassLibrary/Convert.h"

#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

namespace tavrec::vm::corlib
{
size_t Base64Encode(const uint8_t* data, size_t length, char* out)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t written = 0;
    size_t i = 0;
    for (; i + 3 <= length; i += 3)
    {
        const uint32_t triple = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
        out[written++] = kAlphabet[triple >> 18 & 63];
        out[written++] = kAlphabet[triple >> 12 & 63];
        out[written++] = kAlphabet[triple >> 6 & 63];
        out[written++] = kAlphabet[triple & 63];
    }
    if (i < length)
    {
        const bool two = i + 1 < length;
        const uint32_t triple = uint32_t(data[i]) << 16 | (two ? uint32_t(data[i + 1]) << 8 : 0);
        out[written++] = kAlphabet[triple >> 18 & 63];
        out[written++] = kAlphabet[triple >> 12 & 63];
        out[written++] = two ? kAlphabet[triple >> 6 & 63] : '=';
        out[written++] = '=';
    }
    return written;
}

StringRef Convert::ToBase64StringBody(Ref<ArrayOf<uint8_t>> inArray)
{
    if (inArray.Get() == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("inArray"));
    return ToBase64String(inArray, 0, inArray->Length());
}

StringRef Convert::ToBase64StringBody(Ref<ArrayOf<uint8_t>> inArray, int32_t offset, int32_t length)
{
    if (inArray.Get() == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("inArray"));
    if (offset < 0 || length < 0 || int64_t(offset) + length > inArray->Length())
        Exception::Throw(Exception::CreateArgument("length", "The range lies outside the array."));
    std::string text(Base64EncodedSize(size_t(length)), '\0');
    Base64Encode(inArray->Data() + offset, size_t(length), text.data());
    return String::New(text.c_str());
}
}
