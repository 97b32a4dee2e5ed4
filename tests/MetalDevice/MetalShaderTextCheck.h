#pragma once
// Checks generated Metal shading-language text with clang's C++ front end over a prelude of our
// own that declares the types and functions the texts use. It catches undeclared names and broken
// text; it does not compile the shading language.

#include <string>
#include <vector>

namespace ovrintest
{
// Empty when the text passes; else the compiler's messages.
std::string MetalTextSyntaxErrors(const std::string& text);
// Many texts in one compiler run, each in a namespace of its own ("text0", "text1", ...).
std::string MetalTextsSyntaxErrors(const std::vector<std::string>& texts);
}
