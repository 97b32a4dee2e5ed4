// Any bytes through the Fragmora scanner alone. No input may crash; the token stream ends, every
// token text comes back to the pool, and the scanner is released clean.
// Slow per input by nature (a few thousand a second): the seeds are whole shaders of up to 42 KB,
// each scanned to its end.

#include "Runtime/ObjectModel/Memory/StackAllocator.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Shaders/Fragmora/ParseContext.h"
#include "Runtime/Shaders/Fragmora/Scanner.h"
#include "fuzz/Support/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Fragmora;
    SetPrintfHook(DiscardConsoleOutput);
    StackAllocator strings(32768, "ALLOC_TEMP_STRINGS");
    ShaderErrors errors;
    ParseContext& context = CurrentParseContext();
    context.strings = &strings;
    context.errors = &errors;
    Scanner::BeginFromMemory(reinterpret_cast<const char*>(data), size);
    // Every token takes at least one byte, and once the end came it stays (a negative code is no
    // end for the scanner: the parser treats it as one).
    size_t tokens = 0;
    for (int token = Scanner::NextToken(); token != 0; token = Scanner::NextToken())
    {
        fuzzinput::Require(++tokens <= size);
        const std::string name = TokenName(token);
        if (name == "Identifier" || name == "QuotedString" || name == "PropertyReference")
            ReleaseTokenText(Scanner::Value().text);
    }
    fuzzinput::Require(Scanner::NextToken() == 0);
    Scanner::ReleaseBuffer();
    fuzzinput::Require(strings.IsEmpty());
    context.strings = nullptr;
    context.errors = nullptr;
    return 0;
}
