#pragma once
// The platform's text encoding.

namespace tavrec::os::Encoding
{
// The character set of the platform's text: always "UTF-8" here.
inline const char* GetCharSet()
{
    return "UTF-8";
}
}
