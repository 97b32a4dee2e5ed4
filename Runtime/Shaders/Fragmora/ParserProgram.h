#pragma once
// Parsed GPU programs: the subprograms of one PROGRAM block with the declarations of everything
// their compiled code expects the engine to supply.

#include "Runtime/Shaders/Fragmora/ParserPassState.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Fragmora
{
// Element types of value and matrix declarations.
enum ParserValueKind : int32_t
{
    kValueFloat = 0,
    kValueInt,
    kValueBool,
    kValueHalf,
    kValueShort
};

struct ParserValueParam
{
    std::string name;
    int32_t kind;
    int32_t index;
    int32_t count; // components of a value, rows of a matrix
};

struct ParserTextureParam
{
    std::string name;
    int32_t index;
    int32_t samplerIndex;
    int32_t dimension;
};

struct ParserBufferBinding
{
    std::string name;
    int32_t index;
};

struct ParserConstantBuffer
{
    std::string name;
    std::vector<ParserValueParam> matrixParams;
    std::vector<ParserValueParam> valueParams;
    int32_t size;
};

// The range the device takes for the numbers of a declaration: register, location, sampler and
// bind indices and byte sizes, and component or row counts. A number outside drops its subprogram.
inline constexpr int32_t kMaxProgramParameterIndex = 65535;
inline constexpr int32_t kMaxProgramParameterCount = 4;
inline constexpr int32_t kMaxConstantBufferBytes = 65536;

struct ParserSubProgram
{
    ParserSubProgram();

    std::string text;
    ParserChannelBindings channels;
    uint64_t keywords = 0;
    std::vector<ParserValueParam> valueParams;
    std::vector<ParserValueParam> matrixParams;
    std::vector<ParserTextureParam> textureParams;
    std::vector<ParserBufferBinding> bufferParams;
    std::vector<ParserConstantBuffer> constantBuffers;
    std::vector<ParserBufferBinding> bufferBindings;
};

class ParserProgram
{
public:
    std::vector<std::unique_ptr<ParserSubProgram>> subPrograms;
};

// Replaces the keyword set by the indices of the texts; a text that gets no index below 64 sets
// no bit.
void SetSubProgramKeywords(ParserSubProgram& program, const std::vector<std::string>& keywords);
// Value and matrix declarations go to the last constant buffer once one is declared.
void AddValueParam(ParserSubProgram& program, ParserValueKind kind, int index, int count, const char* name);
void AddMatrixParam(ParserSubProgram& program, ParserValueKind kind, int index, const char* name, int rows);
void AddTextureParam(ParserSubProgram& program, int index, const char* name, int dimension, int samplerIndex);
void AddConstantBuffer(ParserSubProgram& program, const char* name, int size);
void AddBufferBinding(ParserSubProgram& program, const char* name, int bindPoint);
}
