// The parse driver and the context scanner and parser share while one parse runs.

#include "Runtime/Shaders/Fragmora/ParseContext.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/Memory/StackAllocator.h"
#include "Runtime/Shaders/Fragmora/Scanner.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/ShaderNames/FastPropertyName.h"

#include <cstring>
#include <iterator>

namespace Fragmora
{
// RunParser fills one shared context, hands the text to the scanner, runs the parser and then
// empties the context again. In between, the helpers here reach the state stack, string pool and
// error list through that context rather than through parameters, so two parses must not overlap
// or nest. The stack helpers need the root state RunParser pushes, and the token helpers need its
// pool.
ParseContext& CurrentParseContext()
{
    static ParseContext context;
    return context;
}

std::string& CurrentShaderName()
{
    static std::string name;
    return name;
}

// The new state is heap-allocated, so references to outer states stay valid when the vector grows.
// The stack must not be empty, because the copy is taken from its top.
ParserPassState& PushPassState()
{
    auto& states = CurrentParseContext().passStates;
    states.push_back(std::make_unique<ParserPassState>(*states.back()));
    return *states.back();
}

void PopPassState()
{
    CurrentParseContext().passStates.pop_back();
}

ParserPassState& TopPassState()
{
    return *CurrentParseContext().passStates.back();
}

// Outside a parse the error list is null and the message is dropped.
void ReportAtCurrentLine(const std::string& message, bool warning)
{
    if (ShaderErrors* errors = CurrentParseContext().errors)
        AddShaderError(*errors, message, Scanner::CurrentLine(), warning);
}

int ReportParseError(const char* message)
{
    ReportAtCurrentLine(std::string("Parse error: ") + message, false);
    return 0;
}

// The extra byte holds the terminator: a 2-character token takes 3 bytes. The text dies with the
// pool when RunParser returns, so anything kept in the tree needs its own copy.
char* CopyTokenText(const char* start, size_t length)
{
    // Word-aligned: the pool keeps a header of words in front of each entry.
    char* text = static_cast<char*>(CurrentParseContext().strings->Allocate(length + 1, alignof(void*)));
    std::memcpy(text, start, length);
    text[length] = 0;
    return text;
}

void ReleaseTokenText(char* text)
{
    if (text != nullptr)
        CurrentParseContext().strings->Deallocate(text);
}

// This is a plain substring search, so the trailing space in "gles " matters: "glesdesktop " does
// not count as naming type 8. Null text, types outside the table and unnamed types give false.
bool IsRendererNotListed(int rendererType, const char* text)
{
    static const char* const kNames[] = {"opengl", "d3d9",  "d3d11",        "ps3",  nullptr, nullptr, "xbox360", nullptr,
                                         "gles ",  "flash", "glesdesktop ", nullptr, "psp2", "ps4",   "xboxone"};
    if (text == nullptr || rendererType < 0 || rendererType >= static_cast<int>(std::size(kNames)) ||
        kNames[rendererType] == nullptr)
        return false;
    return std::strstr(text, kNames[rendererType]) == nullptr;
}

std::unique_ptr<ParserShader> RunParser(const char* text, size_t length, int rendererType, ShaderErrors& errors)
{
    // Skips a UTF-8 byte order mark; the length test comes first so that memcmp never reads past a
    // shorter text.
    if (length > 2 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0)
    {
        text += 3;
        length -= 3;
    }
    ParseContext& context = CurrentParseContext();
    context.rendererType = rendererType;
    context.passStates.push_back(std::make_unique<ParserPassState>(MakeRootPassState()));
    CurrentShaderName().clear();
    CurrentShaderName().reserve(99);
    context.errors = &errors;
    auto shader = std::make_unique<ParserShader>();
    context.shader = shader.get();
    StackAllocator strings(32768, "ALLOC_TEMP_STRINGS");
    context.strings = &strings;
    context.skipSubProgram = false;
    context.subProgramHadErrors = false;

    Scanner::BeginFromMemory(text, length);
    const int result = Parser::Parse();
    Scanner::ReleaseBuffer();

    // A parse that stopped early leaves its blocks' states and programs behind.
    context.strings = nullptr;
    context.shader = nullptr;
    context.errors = nullptr;
    // Programs left pending would otherwise still be there when the next parse starts.
    for (std::unique_ptr<ParserProgram>& program : context.pendingPrograms)
        program.reset();
    context.passStates.clear();
    if (result != 0)
        return nullptr;
    return shader;
}

std::unique_ptr<ParserShader> RunParserForCurrentDevice(const char* text, size_t length, ShaderErrors& errors)
{
    return RunParser(text, length, CurrentRendererKind(), errors);
}

void CleanupParserTables()
{
    FastPropertyName::Cleanup();
    ClearShaderTags();
    ShaderKeywordMap::Destroy();
}
}
