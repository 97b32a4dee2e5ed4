#pragma once
// Stand-in of the shader system's compiled sub-program as the device layer reads it: the parameter
// table of each fog variant (one table may serve several modes), the block the device's variant
// maker and threadable shader setting receive (the vertex channel assignment first), and the
// stage's GPU program. Records are made with new; the device that destroys one frees it.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

namespace Fragmora
{
struct SubProgram
{
    static constexpr int kFogVariantCount = 4;

    GpuProgramParameters* parameters[kFogVariantCount] = {}; // by fog mode; null for a variant not made
    VertexChannelAssigns channels;
    GpuProgram* program = nullptr; // null when the device could not make one

    // The block CreateProgramForVariant and SetShadersThreadable receive.
    void* VariantBlock() { return &channels; }

    // Releases the GPU program through the device, then each distinct parameter table once; the
    // caller frees the record.
    void Destroy(GfxDevice& device)
    {
        device.ReleaseProgramObject(program);
        program = nullptr;
        DestroyParameterTables();
    }

    // Each distinct parameter table once.
    void DestroyParameterTables()
    {
        for (int mode = 0; mode < kFogVariantCount; ++mode)
        {
            GpuProgramParameters* table = parameters[mode];
            for (int later = mode; later < kFogVariantCount; ++later)
                if (parameters[later] == table)
                    parameters[later] = nullptr;
            delete table;
        }
    }
};
}
