#pragma once
// The skinned arm's animation (Game/Sample/SampleArm.h): its avatar, its controller with the clips
// "Idle" and "Wave", and the Animator that plays them. Apart from the writer: the clips' packed
// curves and the mesh's compressed channels name their bit vectors alike, so the two headers never
// meet in one file.

#include <cstdint>
#include <vector>

class GameObject;
class Object;

struct SampleArmRig
{
    Object* avatar = nullptr;
    Object* controller = nullptr;
    std::vector<Object*> clips; // Idle, Wave
};

// The name hash of animation (Animator::StringToHash), for the writer's mesh bones.
uint32_t SampleArmNameHash(const char* name);
// Made from code; the caller destroys every object.
SampleArmRig MakeSampleArmRig();
// The game object's new Animator over the rig, without a transform hierarchy and without root
// motion; null when it cannot be added.
Object* AddSampleArmAnimator(GameObject& gameObject, const SampleArmRig& rig);
