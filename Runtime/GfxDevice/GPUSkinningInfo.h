#pragma once
// The record through which a skinned mesh is skinned on the GPU: the renderer fills in what the
// source vertices look like and where the skinned ones go, hands over the source data once and the
// bone matrices each frame, then asks for the skinning. Each device implements the last three.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class VBO;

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
    virtual void UpdateSourceData(const void* vertices, const void* boneInfluences, bool dirty) = 0;
    virtual void UpdateBonePoses(int boneCount, const Matrix4x4f* poses) = 0;
    virtual void SkinOnGPU(bool lastThisFrame) = 0;

    int32_t vertexCount = 0;
    uint32_t channelMap = 0; // bit 0 position, bit 1 normal, bit 5 tangent
    int32_t stride = 0;
    VBO* destVBO = nullptr;
    int32_t bonesPerVertex = 4;
};
