#pragma once
// The process-wide context one parse runs in (the tree, the error list, the renderer type, the
// token string pool, the pass-state stack, the pending programs), the parse driver and the
// messages scanner and parser record.

#include "Runtime/Shaders/Fragmora/ParseTree.h"
#include "Runtime/Shaders/Fragmora/ParserServices.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class StackAllocator;

namespace Fragmora
{
struct ParseContext
{
    ParserShader* shader = nullptr;
    ShaderErrors* errors = nullptr;
    int rendererType = 0;
    StackAllocator* strings = nullptr;
    // The bottom entry is the root state; every block pushes a copy of the top.
    std::vector<std::unique_ptr<ParserPassState>> passStates;
    std::unique_ptr<ParserProgram> pendingPrograms[kProgramSlotCount];
    bool skipSubProgram = false;
    // A declaration of the subprogram being read had a number outside the device's range.
    bool subProgramHadErrors = false;
};

// The context of the parse that runs; empty (no tree, no errors) between parses.
ParseContext& CurrentParseContext();
// The name the last parsed text declared; it outlives the parse.
std::string& CurrentShaderName();

// Pushes a copy of the top pass state and returns it.
ParserPassState& PushPassState();
void PopPassState();
ParserPassState& TopPassState();

// Records "Parse error: <message>" at the scanner's line; returns 0.
int ReportParseError(const char* message);
// Records a message at the scanner's line.
void ReportAtCurrentLine(const std::string& message, bool warning);

// A copy of a token text in the parse's string pool, NUL-terminated, and its release.
char* CopyTokenText(const char* start, size_t length);
void ReleaseTokenText(char* text);

// Parses a shader text for a renderer type; the tree, or null when the parse failed (the errors
// say why). The context is empty again afterwards.
std::unique_ptr<ParserShader> RunParser(const char* text, size_t length, int rendererType, ShaderErrors& errors);
// RunParser for the renderer type of the current graphics device.
std::unique_ptr<ParserShader> RunParserForCurrentDevice(const char* text, size_t length, ShaderErrors& errors);

// True when the renderer type has a name ("gles " for 8) that the text does not contain.
bool IsRendererNotListed(int rendererType, const char* text);

// Frees the parser's process-wide tables at shutdown: the property names, the shader tags (new tag
// IDs start again at 0) and the keywords.
void CleanupParserTables();

namespace Parser
{
// 0 accepted, 1 syntax error, 2 stacks past their limit. Runs on the current scanner buffer.
int Parse();
}
}
