#pragma once
// Stand-in of the CPU skinning job record and its job function as the device base uses them: the
// job writes its skinned vertices to outVertices and may own an allocated output buffer.

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cstdint>
#include <cstring>

struct SkinMeshInfo
{
    const uint8_t* inVertices;
    uint8_t* outVertices;
    void* allocatedBuffer; // owned output, freed by ReleaseBuffers
    int32_t vertexCount;
    int32_t stride;

    void ReleaseBuffers()
    {
        if (allocatedBuffer != nullptr)
            OVRIN_FREE(kMemSkinning, allocatedBuffer);
        allocatedBuffer = nullptr;
    }
};

// Skins one job: the stand-in copies the bind-pose vertices through.
inline int DeformSkinnedMeshJob(void* userData)
{
    SkinMeshInfo& job = *static_cast<SkinMeshInfo*>(userData);
    if (job.inVertices != nullptr && job.outVertices != nullptr)
        std::memcpy(job.outVertices, job.inVertices, static_cast<size_t>(job.vertexCount) * job.stride);
    return 0;
}
