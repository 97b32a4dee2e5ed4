#pragma once
// A skinned mesh's record for skinning on the GPU: the renderer sets the vertex count, channels,
// stride, destination buffer and bones per vertex, hands over the source vertices with their bone
// influences, then each frame the bone matrices, and asks for the skinning.

#include <cstdint>

class VBO;
class Matrix4x4f;

// Channel bits of channelMap (the mesh's channel numbers).
inline constexpr uint32_t kSkinPositionChannel = 1u << 0;
inline constexpr uint32_t kSkinNormalChannel = 1u << 1;
inline constexpr uint32_t kSkinTangentChannel = 1u << 5;

struct GPUSkinningInfo
{
    virtual ~GPUSkinningInfo() = default;

    virtual int GetVertexCount() const { return vertexCount; }
    virtual uint32_t GetChannelMap() const { return channelMap; }
    virtual int GetStride() const { return stride; }
    virtual VBO* GetDestVBO() const { return destVBO; }
    virtual int GetBonesPerVertex() const { return bonesPerVertex; }
    virtual void SetVertexCount(int count) { vertexCount = count; }
    virtual void SetChannelMap(uint32_t map) { channelMap = map; }
    virtual void SetStride(int bytes) { stride = bytes; }
    virtual void SetDestVBO(VBO* buffer) { destVBO = buffer; }
    virtual void SetBonesPerVertex(int bones) { bonesPerVertex = bones; }

    // Influences per vertex: 1 bone, its int32 index; 2 bones, two float weights then two int32
    // indices; 4 bones, four weights then four indices. A dirty record uploads again.
    virtual void UpdateSourceData(const void* vertices, const void* boneInfluences, bool dirty) = 0;
    // Column-major 4x4 matrices, one per bone.
    virtual void UpdateBonePoses(int boneCount, const Matrix4x4f* poses) = 0;
    // Queues the skinning; the last request of a frame runs the queue.
    virtual void SkinOnGPU(bool lastThisFrame) = 0;

    int32_t vertexCount = 0;
    uint32_t channelMap = 0;
    int32_t stride = 0;
    VBO* destVBO = nullptr;
    int32_t bonesPerVertex = 4;
};
