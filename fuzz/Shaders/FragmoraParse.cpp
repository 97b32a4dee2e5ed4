// Any bytes scanned and parsed, for the ES 2.0 renderer (which drops other renderers'
// subprograms) and the ES 3.0 one. No input may crash; each ends with a tree or with errors that
// say why, and leaves the parse context as it found it.
// Slow per input by nature (a few thousand a second): the seeds are whole shaders of up to 42 KB,
// each scanned and parsed twice, once per renderer.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Shaders/Fragmora/ParseContext.h"
#include "fuzz/Support/FuzzInput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Fragmora;
    SetPrintfHook(DiscardConsoleOutput);
    for (int renderer : {kRendererGLES20, kRendererGLES30})
    {
        ShaderErrors errors;
        const auto shader = RunParser(reinterpret_cast<const char*>(data), size, renderer, errors);
        bool hasError = false;
        for (const ShaderError& error : errors.GetErrors())
            hasError |= !error.warning;
        fuzzinput::Require(shader != nullptr || hasError);
        const ParseContext& context = CurrentParseContext();
        fuzzinput::Require(context.passStates.empty() && context.shader == nullptr && context.errors == nullptr &&
                           context.strings == nullptr);
        for (const auto& program : context.pendingPrograms)
            fuzzinput::Require(program == nullptr);
    }
    // The tag, keyword and property name tables would grow with every input's names.
    CleanupParserTables();
    return 0;
}
