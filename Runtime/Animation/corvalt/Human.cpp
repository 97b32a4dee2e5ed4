#include "Runtime/Animation/corvalt/Human.h"

#include "Runtime/Animation/corvalt/Muscle.h"
#include "Runtime/Animation/corvalt/XformMath.h"


#include <utility>

namespace corvalt::human
{
const char* const kFingerNames[kFingerCount] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kPhalanxNames[kPhalanxCount] = {"Proximal", "Intermediate", "Distal"};
const char* const kFingerMuscleNames[kFingerMuscleCount] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};
const char* const kHumanBoneNames[kHumanBoneCount] = {
    "Hips",          "LeftUpperLeg",  "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",
    "RightFoot",     "Spine",         "Chest",         "Neck",         "Head",          "LeftShoulder",
    "RightShoulder", "LeftUpperArm",  "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",
    "RightHand",     "LeftToes",      "RightToes",     "LeftEye",      "RightEye",      "Jaw"};
const char* const kBodyMuscleNames[kBodyMuscleCount] = {
    "Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right", "Chest Front-Back", "Chest Left-Right",
    "Chest Twist Left-Right", "Neck Nod Down-Up", "Neck Tilt Left-Right", "Neck Turn Left-Right", "Head Nod Down-Up",
    "Head Tilt Left-Right", "Head Turn Left-Right", "Left Eye Down-Up", "Left Eye In-Out", "Right Eye Down-Up",
    "Right Eye In-Out", "Jaw Close", "Jaw Left-Right", "Left Upper Leg Front-Back", "Left Upper Leg In-Out",
    "Left Upper Leg Twist In-Out", "Left Lower Leg Stretch", "Left Lower Leg Twist In-Out", "Left Foot Up-Down",
    "Left Foot Twist In-Out", "Left Toes Up-Down", "Right Upper Leg Front-Back", "Right Upper Leg In-Out",
    "Right Upper Leg Twist In-Out", "Right Lower Leg Stretch", "Right Lower Leg Twist In-Out", "Right Foot Up-Down",
    "Right Foot Twist In-Out", "Right Toes Up-Down", "Left Shoulder Down-Up", "Left Shoulder Front-Back",
    "Left Arm Down-Up", "Left Arm Front-Back", "Left Arm Twist In-Out", "Left Forearm Stretch",
    "Left Forearm Twist In-Out", "Left Hand Down-Up", "Left Hand In-Out", "Right Shoulder Down-Up",
    "Right Shoulder Front-Back", "Right Arm Down-Up", "Right Arm Front-Back", "Right Arm Twist In-Out",
    "Right Forearm Stretch", "Right Forearm Twist In-Out", "Right Hand Down-Up", "Right Hand In-Out"};

namespace
{
// Body muscle numbers, in the order of kBodyMuscleNames.
enum BodyMuscle : int8_t
{
    kSpineFrontBack, kSpineLeftRight, kSpineTwist, kChestFrontBack, kChestLeftRight, kChestTwist, kNeckNod, kNeckTilt,
    kNeckTurn, kHeadNod, kHeadTilt, kHeadTurn, kLeftEyeDownUp, kLeftEyeInOut, kRightEyeDownUp, kRightEyeInOut,
    kJawClose, kJawLeftRight, kLeftLegMuscles, kRightLegMuscles = kLeftLegMuscles + 8,
    kLeftArmMuscles = kRightLegMuscles + 8, kRightArmMuscles = kLeftArmMuscles + 9
};
// Within a leg: upper leg front-back, in-out, twist; lower leg stretch, twist; foot up-down, twist; toes.
// Within an arm: shoulder down-up, front-back; arm down-up, front-back, twist; forearm stretch, twist;
// hand down-up, in-out.
constexpr int8_t kNone = -1;
} // namespace

const int8_t kBoneMuscles[kHumanBoneCount][3] = {
    {kNone, kNone, kNone},
    {kLeftLegMuscles + 2, kLeftLegMuscles + 1, kLeftLegMuscles + 0},
    {kRightLegMuscles + 2, kRightLegMuscles + 1, kRightLegMuscles + 0},
    {kLeftLegMuscles + 4, kNone, kLeftLegMuscles + 3},
    {kRightLegMuscles + 4, kNone, kRightLegMuscles + 3},
    {kNone, kLeftLegMuscles + 6, kLeftLegMuscles + 5},
    {kNone, kRightLegMuscles + 6, kRightLegMuscles + 5},
    {kSpineTwist, kSpineLeftRight, kSpineFrontBack},
    {kChestTwist, kChestLeftRight, kChestFrontBack},
    {kNeckTurn, kNeckTilt, kNeckNod},
    {kHeadTurn, kHeadTilt, kHeadNod},
    {kNone, kLeftArmMuscles + 1, kLeftArmMuscles + 0},
    {kNone, kRightArmMuscles + 1, kRightArmMuscles + 0},
    {kLeftArmMuscles + 4, kLeftArmMuscles + 3, kLeftArmMuscles + 2},
    {kRightArmMuscles + 4, kRightArmMuscles + 3, kRightArmMuscles + 2},
    {kLeftArmMuscles + 6, kNone, kLeftArmMuscles + 5},
    {kRightArmMuscles + 6, kNone, kRightArmMuscles + 5},
    {kNone, kLeftArmMuscles + 8, kLeftArmMuscles + 7},
    {kNone, kRightArmMuscles + 8, kRightArmMuscles + 7},
    {kNone, kNone, kLeftLegMuscles + 7},
    {kNone, kNone, kRightLegMuscles + 7},
    {kNone, kLeftEyeInOut, kLeftEyeDownUp},
    {kNone, kRightEyeInOut, kRightEyeDownUp},
    {kNone, kJawLeftRight, kJawClose}};

Hand::Hand()
{
    for (int32_t& index : m_HandBoneIndex.m_Data)
        index = -1;
}

Human::Human()
{
    // The default masses, normalised by their sum.
    static constexpr float kDefaultMass[kHumanBoneCount] = {12, 10, 10, 4,   4,   0.8f, 0.8f, 2.5f, 24,  1,   4, 0.5f,
                                                            0.5f, 2, 2,  1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0, 0, 0};
    float sum = 0;
    for (float mass : kDefaultMass)
        sum += mass;
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        m_HumanBoneIndex[bone] = -1;
        m_ColliderIndex[bone] = -1;
        m_HumanBoneMass[bone] = kDefaultMass[bone] / sum;
    }
}

const char* FindHumanFault(const Human& human)
{
    const skeleton::Skeleton* skeleton = human.m_Skeleton.Get();
    if (skeleton == nullptr)
        return "a human has no skeleton";
    if (const char* fault = skeleton::FindSkeletonFault(*skeleton))
        return fault;
    if (const skeleton::SkeletonPose* pose = human.m_SkeletonPose.Get())
        if (const char* fault = skeleton::FindSkeletonPoseFault(*pose, skeleton->m_Count))
            return fault;
    auto outside = [count = skeleton->m_Count](int32_t index) {
        return index < -1 || (index != -1 && uint32_t(index) >= count);
    };
    for (int32_t index : human.m_HumanBoneIndex.m_Data)
        if (outside(index))
            return "a human bone lies outside the human skeleton";
    for (auto [flagged, hand] : {std::pair{human.m_HasLeftHand, human.m_LeftHand.Get()},
                                 std::pair{human.m_HasRightHand, human.m_RightHand.Get()}})
    {
        if (flagged && hand == nullptr)
            return "a human has a hand flagged but no hand";
        if (hand != nullptr)
            for (int32_t index : hand->m_HandBoneIndex.m_Data)
                if (outside(index))
                    return "a human's finger bone lies outside the human skeleton";
    }
    return nullptr;
}

void HumanFoldMissingMuscles(const Human* human, HumanPose* pose)
{
    float* dof = pose->m_DoFArray.m_Data;
    auto fold = [dof](int into, int from, float weight) {
        dof[into] += weight * dof[from];
        dof[from] = 0;
    };
    if (human->m_HumanBoneIndex[kNeck] == -1)
        for (int k = 0; k < 3; ++k)
            fold(kHeadNod + k, kNeckNod + k, 1.0f);
    if (human->m_HumanBoneIndex[kChest] == -1)
        for (int k = 0; k < 3; ++k)
            fold(kSpineFrontBack + k, kChestFrontBack + k, 1.0f);
    for (auto [bone, arm] : {std::pair{kLeftShoulder, int(kLeftArmMuscles)}, std::pair{kRightShoulder, int(kRightArmMuscles)}})
        if (human->m_HumanBoneIndex[bone] == -1)
        {
            fold(arm + 2, arm + 0, 0.15f);
            fold(arm + 3, arm + 1, 0.28125f);
        }
}

void HumanSetBoneDoF(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* skeletonPose, uint32_t bone)
{
    const int32_t node = human->m_HumanBoneIndex[bone];
    if (node == -1)
        return;
    float lanes[3];
    for (int lane = 0; lane < 3; ++lane)
    {
        const int8_t muscle = kBoneMuscles[bone][lane];
        lanes[lane] = muscle == kNone ? 0.0f : pose->m_DoFArray[uint32_t(muscle)];
    }
    skeleton::SkeletonSetDoF(human->m_Skeleton.Get(), skeletonPose, {lanes[0], lanes[1], lanes[2], 0}, node);
}

void HandSetDoF(const int32_t* handBoneIndex, const skeleton::Skeleton* skeleton, const float* handMuscles,
                skeleton::SkeletonPose* skeletonPose)
{
    for (uint32_t finger = 0; finger < kFingerCount; ++finger)
    {
        const float* m = handMuscles + finger * kFingerMuscleCount;
        // Proximal: spread and first stretch; intermediate and distal: their own stretch.
        const float4 phalanx[kPhalanxCount] = {{0, m[1], m[0], 0}, {0, 0, m[2], 0}, {0, 0, m[3], 0}};
        for (uint32_t p = 0; p < kPhalanxCount; ++p)
        {
            const int32_t node = handBoneIndex[finger * kPhalanxCount + p];
            if (node != -1)
                skeleton::SkeletonSetDoF(skeleton, skeletonPose, phalanx[p], node);
        }
    }
}

void HumanSetMuscles(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* skeletonPose)
{
    for (uint32_t bone = 1; bone < kHumanBoneCount; ++bone)
        HumanSetBoneDoF(human, pose, skeletonPose, bone);
    const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
    if (human->m_HasLeftHand)
        HandSetDoF(human->m_LeftHand->m_HandBoneIndex.m_Data, skeleton, pose->m_LeftHandPose.m_DoFArray.m_Data,
                   skeletonPose);
    if (human->m_HasRightHand)
        HandSetDoF(human->m_RightHand->m_HandBoneIndex.m_Data, skeleton, pose->m_RightHandPose.m_DoFArray.m_Data,
                   skeletonPose);
}
float4 HumanGetGoalOrientationOffset(uint32_t goal)
{
    static constexpr float4 kOffsets[] = {{0.5f, -0.5f, 0.5f, 0.5f},
                                          {0.5f, -0.5f, 0.5f, 0.5f},
                                          {0.707107f, 0, 0.707107f, 0},
                                          {0, 0.707107f, 0, 0.707107f}};
    return kOffsets[goal];
}

void HumanPoseCopy(HumanPose* destination, const HumanPose* source, bool musclesOnly)
{
    destination->m_DoFArray = source->m_DoFArray;
    destination->m_LeftHandPose.m_DoFArray = source->m_LeftHandPose.m_DoFArray;
    destination->m_RightHandPose.m_DoFArray = source->m_RightHandPose.m_DoFArray;
    if (musclesOnly)
        return;
    destination->m_RootX = source->m_RootX;
    for (uint32_t goal = 0; goal < HumanPose::kGoalCount; ++goal)
        destination->m_GoalArray[goal].m_X = source->m_GoalArray[goal].m_X;
}

void HumanDistributeTwist(const Human* human, skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* scratchGlobal)
{
    struct TwistPair
    {
        HumanBone parent, child;
        float Human::*factor;
    };
    static constexpr TwistPair kPairs[] = {
        {kLeftLowerArm, kLeftHand, &Human::m_ForeArmTwist},    {kLeftUpperArm, kLeftLowerArm, &Human::m_ArmTwist},
        {kRightLowerArm, kRightHand, &Human::m_ForeArmTwist},  {kRightUpperArm, kRightLowerArm, &Human::m_ArmTwist},
        {kLeftLowerLeg, kLeftFoot, &Human::m_LegTwist},        {kLeftUpperLeg, kLeftLowerLeg, &Human::m_UpperLegTwist},
        {kRightLowerLeg, kRightFoot, &Human::m_LegTwist},      {kRightUpperLeg, kRightLowerLeg, &Human::m_UpperLegTwist}};
    const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
    const skeleton::Node* nodes = skeleton->m_Node.Get();
    xform* global = scratchGlobal->m_X.Begin();
    xform* local = localPose->m_X.Begin();
    for (const TwistPair& pair : kPairs)
    {
        const int32_t parent = human->m_HumanBoneIndex[pair.parent];
        if (parent == -1)
            continue;
        const int32_t child = human->m_HumanBoneIndex[pair.child];
        // The child's global rotation before the parent's twist changes, from fresh globals along its chain.
        float4 childGlobalQ{};
        if (child != -1)
        {
            skeleton::SkeletonPoseComputeGlobalRotationChain(skeleton, localPose, scratchGlobal, child, 0);
            childGlobalQ = global[child].q;
        }
        float4 muscles = skeleton::SkeletonGetDoF(skeleton, localPose, parent);
        muscles.x *= human->*pair.factor;
        skeleton::SkeletonSetDoF(skeleton, localPose, muscles, parent);
        if (child == -1)
            continue;
        const int32_t above = nodes[child].m_ParentId;
        if (above == -1)
            continue;
        skeleton::SkeletonPoseComputeGlobalRotationChain(skeleton, localPose, scratchGlobal, above, 0);
        local[child].q = math::normalize(math::quatMul(math::quatConj(global[above].q), childGlobalQ));
    }
}
} // namespace corvalt::human
