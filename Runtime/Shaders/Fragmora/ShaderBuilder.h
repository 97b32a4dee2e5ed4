#pragma once
// From a shader text to a runtime shader: the parse, then the subshaders, passes and programs of
// the tree, keeping only the program variants this device runs.

#include "Runtime/Shaders/Fragmora/ParseTree.h"
#include "Runtime/Shaders/Fragmora/RuntimeShader.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Fragmora
{
class ShaderErrors;

// A variant with its GPU program made by the device and its parameter table filled from the
// parsed declarations; the pass's property use gains its parameters.
SubProgram* BuildSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors, PropertyUse& use);
// The variants of a slot this device runs, one list per keyword set (usable ones preferred); the
// caller holds the one reference.
Program* BuildProgram(const ParserProgram& parsed, int slot, int32_t gpuProgramID, ShaderErrors& errors,
                      PropertyUse& use);
// Vectors first, then matrices, into the table's own list (constantBuffer -1) or a buffer's.
void AddProgramValueParams(GpuProgramParameters& table, const std::vector<ParserValueParam>& matrices,
                           const std::vector<ParserValueParam>& values, int constantBuffer, PropertyUse& use);

Pass* BuildPass(const ParserPass& parsed, ShaderErrors& errors, std::vector<int32_t>& subShaderProperties);
Pass* BuildGrabPass(const ParserGrabPass& parsed);
// Null when a use pass finds nothing (or its text names no pass): the subshader is dropped.
SubShader* BuildSubShader(const ParserSubShader& parsed, const ShaderNameLookup& lookup, ShaderErrors& errors);
Shader* BuildShader(const ParserShader& tree, const ShaderNameLookup& lookup, ShaderErrors& errors);
// Parses and builds; null on a scan or parse error, or when no subshader runs here (with the
// warning "No subshaders can run on this graphics card" unless the text turned its fallback off).
// The tree is handed out either way (null when the parse failed outright).
Shader* ParseShader(const char* text, size_t length, const ShaderNameLookup& lookup,
                    std::unique_ptr<ParserShader>& outTree, ShaderErrors& errors, int rendererType);
}
