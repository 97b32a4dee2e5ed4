// Declarations of parsed subprograms.

#include "Runtime/Shaders/Fragmora/ParserProgram.h"

#include "Runtime/Shaders/Fragmora/ParserServices.h"

namespace Fragmora
{
// Subprogram declarations are appended in the order they are read, with capacity reserved up front
// but no entries made. That order matters: declaring a constant buffer redirects the value and
// matrix declarations after it into that buffer. Textures and buffer bindings stay on the
// subprogram itself.
ParserSubProgram::ParserSubProgram()
{
    valueParams.reserve(8);
    matrixParams.reserve(4);
    textureParams.reserve(4);
}

void SetSubProgramKeywords(ParserSubProgram& program, const std::vector<std::string>& keywords)
{
    program.keywords = 0;
    for (const std::string& keyword : keywords)
    {
        const int index = ShaderKeywordIndex(keyword.c_str());
        // The 64-bit one is needed for indices above 31; index 40 sets bit 40, and a repeated
        // keyword changes nothing.
        if (index >= 0 && index < 64)
            program.keywords |= uint64_t{1} << index;
    }
}

void AddValueParam(ParserSubProgram& program, ParserValueKind kind, int index, int count, const char* name)
{
    auto& list = program.constantBuffers.empty() ? program.valueParams : program.constantBuffers.back().valueParams;
    list.push_back({name, kind, index, count});
}

void AddMatrixParam(ParserSubProgram& program, ParserValueKind kind, int index, const char* name, int rows)
{
    auto& list = program.constantBuffers.empty() ? program.matrixParams : program.constantBuffers.back().matrixParams;
    list.push_back({name, kind, index, rows});
}

void AddTextureParam(ParserSubProgram& program, int index, const char* name, int dimension, int samplerIndex)
{
    // The record stores the sampler index before the dimension, the reverse of the parameter
    // order.
    program.textureParams.push_back({name, index, samplerIndex, dimension});
}

void AddConstantBuffer(ParserSubProgram& program, const char* name, int size)
{
    // The two empty lists are the buffer's matrix and value parameters, filled by later
    // declarations.
    program.constantBuffers.push_back({name, {}, {}, size});
}

void AddBufferBinding(ParserSubProgram& program, const char* name, int bindPoint)
{
    program.bufferBindings.push_back({name, bindPoint});
}
}
