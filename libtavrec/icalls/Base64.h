#pragma once
// Base64 decoding of UTF-16 units as System.Convert expects it: white space anywhere, '=' padding
// only at the end.

#include <cstdint>
#include <vector>

struct TavrecArray;
struct TavrecString;

namespace tavrec::icalls
{
enum class Base64Error
{
    None,
    InvalidCharacter, // "Invalid character found."
    InvalidLength,    // "Invalid length."
    InvalidFormat,    // "Invalid format."
};

// Decodes count units into bytes; on an error bytes is left empty. A text of white space only is
// empty output when allowWhiteSpaceOnly, else InvalidLength.
Base64Error DecodeBase64(const char16_t* units, int32_t count, bool allowWhiteSpaceOnly, std::vector<uint8_t>& bytes);
const char* Base64ErrorMessage(Base64Error error);

// The internal calls (Base64Calls.cpp): a new byte array, or System.FormatException with the
// error's message.
TavrecArray* ConvertFromBase64String(TavrecString* text, bool allowWhiteSpaceOnly);
TavrecArray* ConvertFromBase64CharArray(TavrecArray* units, int32_t offset, int32_t length);
}
