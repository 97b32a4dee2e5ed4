#pragma once
// Stand-in of the shader system's compiled sub-program as the device layer reads it: the parameter
// table of each fog variant, the block the device's variant maker and threadable shader setting
// receive (the vertex channel assignment first), and the stage's GPU program.

#include "Runtime/GfxDevice/GpuProgramParameters.h"

class GpuProgram;

namespace Fragmora
{
struct SubProgram
{
    static constexpr int kFogVariantCount = 4;

    GpuProgramParameters* parameters[kFogVariantCount] = {}; // by fog mode; null for a variant not made
    VertexChannelAssigns channels;
    GpuProgram* program = nullptr;

    // The block CreateProgramForVariant and SetShadersThreadable receive.
    void* VariantBlock() { return &channels; }
};
}
