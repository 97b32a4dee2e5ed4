#pragma once
// The humanoid description: 24 human bones mapped onto a human skeleton, two hands of 15
// phalanges, and the fixed assignment of the 52 body and 2 × 20 finger muscles to them.

#include "Runtime/Animation/corvalt/HumanPose.h"
#include "Runtime/Animation/corvalt/Skeleton.h"

#include <cstdint>

namespace corvalt::human
{
enum HumanBone : uint32_t
{
    kHips,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw,
    kHumanBoneCount
};

constexpr uint32_t kFingerCount = 5;
constexpr uint32_t kPhalanxCount = 3;
constexpr uint32_t kFingerMuscleCount = 4;
constexpr uint32_t kHandBoneCount = kFingerCount * kPhalanxCount;
constexpr uint32_t kBodyMuscleCount = HumanPose::kDoFCount;

// The system's name tables, each group in its fixed order.
extern const char* const kFingerNames[kFingerCount];
extern const char* const kPhalanxNames[kPhalanxCount];
extern const char* const kFingerMuscleNames[kFingerMuscleCount];
extern const char* const kHumanBoneNames[kHumanBoneCount];
extern const char* const kBodyMuscleNames[kBodyMuscleCount];

// The body muscle driving each lane (x twist, y, z) of each human bone; −1 keeps the lane at 0.
extern const int8_t kBoneMuscles[kHumanBoneCount][3];

struct Hand
{
    staticvector<int32_t, kHandBoneCount> m_HandBoneIndex; // finger-major, −1 when missing

    Hand();

    static const char* GetTypeString() { return "Hand"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_HandBoneIndex);
    }
};

struct alignas(16) Handle
{
    xform m_X;
    uint32_t m_ParentHumanIndex = 0xFFFFFFFF;
    uint32_t m_ID = 0xFFFFFFFF;

    static constexpr size_t kMinimumStreamSize = 56;
    static const char* GetTypeString() { return "Handle"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_X);
        TRANSFER(m_ParentHumanIndex);
        TRANSFER(m_ID);
    }
};

struct alignas(16) Collider
{
    xform m_X;
    uint32_t m_Type = 1;
    uint32_t m_XMotionType = 0;
    uint32_t m_YMotionType = 0;
    uint32_t m_ZMotionType = 0;
    float m_MinLimitX = 0;
    float m_MaxLimitX = 0;
    float m_MaxLimitY = 0;
    float m_MaxLimitZ = 0;

    static constexpr size_t kMinimumStreamSize = 80;
    static const char* GetTypeString() { return "Collider"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_X);
        TRANSFER(m_Type);
        TRANSFER(m_XMotionType);
        TRANSFER(m_YMotionType);
        TRANSFER(m_ZMotionType);
        TRANSFER(m_MinLimitX);
        TRANSFER(m_MaxLimitX);
        TRANSFER(m_MaxLimitY);
        TRANSFER(m_MaxLimitZ);
    }
};

struct alignas(16) Human
{
    xform m_RootX;
    OffsetPtr<skeleton::Skeleton> m_Skeleton; // node 0 is a root above the hips
    OffsetPtr<skeleton::SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    BlobArray<Handle> m_Handles;
    BlobArray<Collider> m_ColliderArray;
    staticvector<int32_t, kHumanBoneCount> m_HumanBoneIndex;
    staticvector<float, kHumanBoneCount> m_HumanBoneMass;
    staticvector<int32_t, kHumanBoneCount> m_ColliderIndex;
    float m_Scale = 1;
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0;
    bool m_HasLeftHand = false;
    bool m_HasRightHand = false;

    Human();

    static const char* GetTypeString() { return "Human"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_RootX);
        TRANSFER(m_Skeleton);
        TRANSFER(m_SkeletonPose);
        TRANSFER(m_LeftHand);
        TRANSFER(m_RightHand);
        TRANSFER(m_Handles);
        TRANSFER(m_ColliderArray);
        TRANSFER(m_HumanBoneIndex);
        TRANSFER(m_HumanBoneMass);
        TRANSFER(m_ColliderIndex);
        TRANSFER(m_Scale);
        TRANSFER(m_ArmTwist);
        TRANSFER(m_ForeArmTwist);
        TRANSFER(m_UpperLegTwist);
        TRANSFER(m_LegTwist);
        TRANSFER(m_ArmStretch);
        TRANSFER(m_LegStretch);
        TRANSFER(m_FeetSpacing);
        TRANSFER(m_HasLeftHand);
        TRANSFER(m_HasRightHand);
        transfer.Align();
    }
};

// Null when the description's skeleton, pose and every bone and phalanx index hold (see
// FindSkeletonFault); otherwise what is wrong.
const char* FindHumanFault(const Human& human);

// Muscles of missing neck, chest and shoulders move onto the neighbours that carry them.
void HumanFoldMissingMuscles(const Human* human, HumanPose* pose);
void HumanSetBoneDoF(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* skeletonPose,
                     uint32_t bone);
void HandSetDoF(const int32_t* handBoneIndex, const skeleton::Skeleton* skeleton, const float* handMuscles,
                skeleton::SkeletonPose* skeletonPose);
// Bones 1 to 23 (the hips take no muscles), then the flagged hands.
void HumanSetMuscles(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* skeletonPose);

enum HumanGoalIndex : uint32_t
{
    kLeftFootGoal,
    kRightFootGoal,
    kLeftHandGoal,
    kRightHandGoal
};
// The fixed rotation each goal's accessors combine with the goal's own.
float4 HumanGetGoalOrientationOffset(uint32_t goal);

// The muscle arrays of the body and both hands; unless musclesOnly, also the root and the goals'
// transforms. Look-at, goal weights, grab transforms and the hands' extra values are never copied.
void HumanPoseCopy(HumanPose* destination, const HumanPose* source, bool musclesOnly);

// Positions come from the global pose; a bone the human lacks reads as the skeleton root's position.
float4 HumanSegmentCenter(const Human* human, const skeleton::SkeletonPose* globalPose, uint32_t bone);
float4 HumanComputeCenterOfMass(const Human* human, const skeleton::SkeletonPose* globalPose);
float4 HumanComputeBodyOrientation(const Human* human, const skeleton::SkeletonPose* globalPose);

// The output human pose (root and goals in the avatar's frame) and the local pose of the human
// skeleton, whose root carries the body frame so that the body's centre of mass and orientation
// meet the output root. The second pose, when given, supplies the goals and the final muscles.
void HumanPoseComputeSkeletonPose(const Human* human, const HumanPose* input, const HumanPose* second,
                                  const xform& avatarX, HumanPose* output, skeleton::SkeletonPose* localPose,
                                  skeleton::SkeletonPose* scratchGlobal);

// Each limb bone keeps its twist factor of its own twist and hands the rest to the next bone,
// whose global rotation stays; lower pairs run before the upper pair of the same limb.
void HumanDistributeTwist(const Human* human, skeleton::SkeletonPose* localPose,
                          skeleton::SkeletonPose* scratchGlobal);
} // namespace corvalt::human
