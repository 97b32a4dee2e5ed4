#pragma once
// The state-machine animation layer as the rest of the engine sees it: the skeleton services the
// skinned renderers use to take their bones from an Animator. The module owns the object and
// clears the slot before deleting it; callers fetch the pointer each time and do nothing when it
// is null (the module is not part of the build or not started).

#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"

#include <cstdint>

class Object;

// What one skin-matrix job reads and writes: output[i] = rootMatrix x (world matrix of skeleton
// node skeletonIndices[i] in the pose) x bindPoses[i], for i below boneCount. The pose is the
// module's own snapshot, taken on the main thread, so the job reads no scene object.
struct AnimationSkinRecord
{
    const void* skeletonPose = nullptr; // set when the record was filled
    const uint16_t* skeletonIndices = nullptr;
    Matrix4x4f rootMatrix;
    int32_t boneCount = 0;
    const Matrix4x4f* bindPoses = nullptr; // null: identity bind poses
    float* output = nullptr;               // boneCount column-major 4x4 matrices
};

class IAnimation
{
public:
    virtual ~IAnimation() = default;

    // The Animator's current skeleton pose, or null (not an Animator, no skeleton).
    virtual const void* GetSkeletonPose(Object& animator)
    {
        (void)animator;
        return nullptr;
    }
    // World matrices of the given skeleton nodes; false when a node is not in the skeleton.
    virtual bool GetBoneWorldMatrices(Object& animator, const uint16_t* skeletonIndices, int count, Matrix4x4f* out)
    {
        (void)animator, (void)skeletonIndices, (void)count, (void)out;
        return false;
    }
    // The job that fills one AnimationSkinRecord (its user data); null when not offered.
    virtual JobFunction GetSkinMatrixJob() { return nullptr; }
    // The skeleton node of each bone name hash; false when one names no node.
    virtual bool MapBoneNameHashes(Object& animator, const uint32_t* hashes, int count, uint16_t* out)
    {
        (void)animator, (void)hashes, (void)count, (void)out;
        return false;
    }
};

// The process-wide slot: null until the module's start-up sets it.
IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* instance);
