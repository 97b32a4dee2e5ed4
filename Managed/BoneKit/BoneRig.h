#pragma once
// The native half of a bone animation: its character, the playback over it and the mesh of its
// pose. Owned by the component from its character's load to its destruction.

#include "Managed/BoneKit/Format/BoneMesh.h"

namespace bonekit
{
struct BoneRig
{
    explicit BoneRig(BoneCharacter loaded)
        : character(std::move(loaded))
    {
    }
    BoneRig(const BoneRig&) = delete;
    BoneRig& operator=(const BoneRig&) = delete;

    BoneCharacter character;
    BonePlayback playback{character};
    BoneMeshBuilder builder;
    BoneMesh mesh;
};
}
