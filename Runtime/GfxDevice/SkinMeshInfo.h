#pragma once
// One CPU skinning job: a renderer's source vertices, its bone matrices and blend-shape weights, and
// where the deformed vertices go. The device queues these as jobs; the function that deforms them
// belongs to the mesh area above, which installs it through SetSkinningJobFunction.

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"

#include <cstdint>

struct BlendShapeData;
struct GPUSkinningInfo;

struct SkinMeshInfo
{
    int32_t bonesPerVertex = 0; // 1, 2 or 4; any other count skins nothing
    const void* influences = nullptr; // per vertex: int32 index; 2 weights, 2 indices; or a BoneInfluence
    int32_t boneCount = 0;
    const uint8_t* inVertices = nullptr;
    uint8_t* outVertices = nullptr;
    int32_t inStride = 0;
    int32_t outStride = 0;
    int32_t normalOffset = 0;
    int32_t tangentOffset = 0;
    bool skinNormals = false;
    bool skinTangents = false;
    int32_t vertexCount = 0;
    void* memoryBlock = nullptr; // the bone matrices followed by the weights; freed by ReleaseBuffers
    float* boneMatrices = nullptr; // boneCount column-major 4x4 matrices, bind poses applied
    float* blendShapeWeights = nullptr;
    int32_t blendShapeWeightCount = 0;
    const BlendShapeData* blendShapes = nullptr;
    bool gpu = false;
    GPUSkinningInfo* gpuRecord = nullptr;

    // One 64-byte-aligned block for boneCount matrices and blendShapeWeightCount weights; none when
    // both are 0. Negative counts allocate nothing either.
    void AllocateBuffers()
    {
        const size_t bones = boneCount > 0 ? size_t(boneCount) : 0;
        const size_t weights = blendShapeWeightCount > 0 ? size_t(blendShapeWeightCount) : 0;
        const size_t size = bones * 64 + weights * 4;
        if (size == 0)
            return;
        memoryBlock = OVRIN_MALLOC_ALIGNED(kMemSkinning, size, 64);
        uint8_t* block = static_cast<uint8_t*>(memoryBlock);
        boneMatrices = bones > 0 ? reinterpret_cast<float*>(block) : nullptr;
        blendShapeWeights = weights > 0 ? reinterpret_cast<float*>(block + bones * 64) : nullptr;
    }
    void ReleaseBuffers()
    {
        if (memoryBlock != nullptr)
            OVRIN_FREE(kMemSkinning, memoryBlock);
        memoryBlock = nullptr;
        boneMatrices = nullptr;
        blendShapeWeights = nullptr;
    }
};

// The function the device runs for each queued job (userData: the SkinMeshInfo). Until one is
// installed, jobs copy their source vertices through unchanged. Null restores that copy.
void SetSkinningJobFunction(JobFunction function);
int RunSkinningJob(void* userData);
