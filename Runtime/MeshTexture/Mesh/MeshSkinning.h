#pragma once
// CPU deformation of skinned meshes: blend shapes first, then 1, 2 or 4 bones per vertex. The
// device runs DeformSkinnedMeshJob for every queued SkinMeshInfo on the job scheduler's workers; a
// job reads only its record, its source stream and blend shapes, and writes only its destination.

#include "Runtime/GfxDevice/SkinMeshInfo.h"

#include <cstdint>

struct BlendShapeData;

// Installs DeformSkinnedMeshJob as the device's skinning job function.
void InstallCPUSkinning();

// The job-scheduler entry point: userData is the SkinMeshInfo. 0 when the job was skinned; 1 when
// its record was unusable (nothing written) or an influence named a bone outside 0..boneCount-1
// (those vertices keep their unskinned positions).
int DeformSkinnedMeshJob(void* userData);
bool DeformSkinnedMeshCPU(const SkinMeshInfo& job);

// Copies the job's source into buffer (inStride x vertexCount bytes) and adds the weighted frames.
void ApplyBlendShapes(const SkinMeshInfo& job, uint8_t* buffer);

enum class SkinOutcome
{
    kSkinned,
    kDeclined,           // the layout is not one the packed routines handle
    kBoneOutsideBones,   // some vertex named a bone outside 0..boneCount-1 and was left unskinned
};
// The packed-vertex routines: declined when the job's layout is not the packed 12-, 24- or 40-byte
// one they handle (tangents without normals, other strides or offsets).
SkinOutcome SkinVerticesVectorized(const SkinMeshInfo& job);
// The loops over the job's real strides and offsets, for any layout; never declines. A stream
// wider than the skinned channels has its other bytes copied through.
SkinOutcome SkinVerticesByBoneCount(const SkinMeshInfo& job);

// One routine per bone count and channel set. Source and destination hold packed vertices
// (position; position, normal; position, normal, tangent); the range [begin, end) is not empty;
// the destination is written up to the last vertex's own bytes. False when an influence named a
// bone at or past boneCount (or below 0): that vertex is copied through unskinned.
using SkinVerticesFunction = bool (*)(const float* boneMatrices, int32_t boneCount, const uint8_t* begin,
                                      const uint8_t* end, const void* influences, uint8_t* destination);
bool SkinVertices1BonePos(const float*, int32_t, const uint8_t*, const uint8_t*, const void*, uint8_t*);
bool SkinVertices1BonePosNormal(const float*, int32_t, const uint8_t*, const uint8_t*, const void*, uint8_t*);
bool SkinVertices1BonePosNormalTangent(const float*, int32_t, const uint8_t*, const uint8_t*, const void*, uint8_t*);
bool SkinVertices2BonesPos(const float*, int32_t, const uint8_t*, const uint8_t*, const void*, uint8_t*);
bool SkinVertices2BonesPosNormal(const float*, int32_t, const uint8_t*, const uint8_t*, const void*, uint8_t*);
bool SkinVertices2BonesPosNormalTangent(const float*, int32_t, const uint8_t*, const uint8_t*, const void*, uint8_t*);
bool SkinVertices4BonesPos(const float*, int32_t, const uint8_t*, const uint8_t*, const void*, uint8_t*);
bool SkinVertices4BonesPosNormal(const float*, int32_t, const uint8_t*, const uint8_t*, const void*, uint8_t*);
bool SkinVertices4BonesPosNormalTangent(const float*, int32_t, const uint8_t*, const uint8_t*, const void*, uint8_t*);
