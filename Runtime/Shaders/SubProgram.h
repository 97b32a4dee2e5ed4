#pragma once
// Stand-in of the shader system's compiled program variant as the devices destroy it: one
// parameter table per fog mode (one table may serve several modes), the channels it reads and
// its GPU program. Records are made with new; the device that destroys one frees it.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

namespace Fragmora
{
struct SubProgram
{
    GpuProgramParameters* parameters[4] = {}; // by fog mode
    VertexChannelAssigns channels;
    GpuProgram* program = nullptr; // null when the device could not make one

    // Releases the GPU program through the device, then each distinct parameter table once; the
    // caller frees the record.
    void Destroy(GfxDevice& device)
    {
        device.ReleaseProgramObject(program);
        program = nullptr;
        for (int mode = 0; mode < 4; ++mode)
        {
            GpuProgramParameters* table = parameters[mode];
            for (int later = mode; later < 4; ++later)
                if (parameters[later] == table)
                    parameters[later] = nullptr;
            delete table;
        }
    }
};
}
