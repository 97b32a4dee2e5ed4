// Fuzzes the type-name and assembly-name scanner: no read past the text, no unbounded allocation
// from an arity, and a name that parses formats its assembly part without failing.

#include "libtavrec/vm/TypeNameParser.h"

#include <cstddef>
#include <cstdint>

using namespace tavrec::vm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // libFuzzer hands each input in a heap block of its own size: reading one byte past the text
    // is a heap overflow the fuzzer sees.
    const std::string_view view(reinterpret_cast<const char*>(data), size);

    ParsedTypeName parsed;
    if (TypeNameParser::ParseTypeName(view, &parsed))
    {
        ParsedTypeName copy = parsed;
        (void)TypeNameParser::FormatAssemblyName(copy.Root().Assembly());
    }
    ParsedTypeName trailing;
    TypeNameScanner scanner(view, &trailing, true);
    (void)scanner.ParseTypeName(false);
    ParsedAssemblyName assembly;
    if (TypeNameParser::ParseAssemblyName(view, &assembly))
        (void)TypeNameParser::FormatAssemblyName(assembly);
    return 0;
}
