#include "Runtime/Animation/corvalt/Human.h"

#include "Runtime/Animation/corvalt/Muscle.h"
#include "Runtime/Animation/corvalt/XformMath.h"

#include <cmath>
#include <initializer_list>

#include <utility>

namespace corvalt::human
{
const char* const kFingerNames[kFingerCount] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kPhalanxNames[kPhalanxCount] = {"Proximal", "Intermediate", "Distal"};
const char* const kFingerMuscleNames[kFingerMuscleCount] = {"1 Stretched", "Spread", "2 Stretched",
                                                            "3 Stretched"};
const char* const kHumanBoneNames[kHumanBoneCount] = {
    "Hips",          "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",
    "RightFoot",     "Spine",        "Chest",         "Neck",         "Head",          "LeftShoulder",
    "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",
    "RightHand",     "LeftToes",     "RightToes",     "LeftEye",      "RightEye",      "Jaw"};
const char* const kBodyMuscleNames[kBodyMuscleCount] = {"Spine Front-Back",
                                                        "Spine Left-Right",
                                                        "Spine Twist Left-Right",
                                                        "Chest Front-Back",
                                                        "Chest Left-Right",
                                                        "Chest Twist Left-Right",
                                                        "Neck Nod Down-Up",
                                                        "Neck Tilt Left-Right",
                                                        "Neck Turn Left-Right",
                                                        "Head Nod Down-Up",
                                                        "Head Tilt Left-Right",
                                                        "Head Turn Left-Right",
                                                        "Left Eye Down-Up",
                                                        "Left Eye In-Out",
                                                        "Right Eye Down-Up",
                                                        "Right Eye In-Out",
                                                        "Jaw Close",
                                                        "Jaw Left-Right",
                                                        "Left Upper Leg Front-Back",
                                                        "Left Upper Leg In-Out",
                                                        "Left Upper Leg Twist In-Out",
                                                        "Left Lower Leg Stretch",
                                                        "Left Lower Leg Twist In-Out",
                                                        "Left Foot Up-Down",
                                                        "Left Foot Twist In-Out",
                                                        "Left Toes Up-Down",
                                                        "Right Upper Leg Front-Back",
                                                        "Right Upper Leg In-Out",
                                                        "Right Upper Leg Twist In-Out",
                                                        "Right Lower Leg Stretch",
                                                        "Right Lower Leg Twist In-Out",
                                                        "Right Foot Up-Down",
                                                        "Right Foot Twist In-Out",
                                                        "Right Toes Up-Down",
                                                        "Left Shoulder Down-Up",
                                                        "Left Shoulder Front-Back",
                                                        "Left Arm Down-Up",
                                                        "Left Arm Front-Back",
                                                        "Left Arm Twist In-Out",
                                                        "Left Forearm Stretch",
                                                        "Left Forearm Twist In-Out",
                                                        "Left Hand Down-Up",
                                                        "Left Hand In-Out",
                                                        "Right Shoulder Down-Up",
                                                        "Right Shoulder Front-Back",
                                                        "Right Arm Down-Up",
                                                        "Right Arm Front-Back",
                                                        "Right Arm Twist In-Out",
                                                        "Right Forearm Stretch",
                                                        "Right Forearm Twist In-Out",
                                                        "Right Hand Down-Up",
                                                        "Right Hand In-Out"};

namespace
{
// Body muscle numbers, in the order of kBodyMuscleNames.
enum BodyMuscle : int8_t
{
    kSpineFrontBack,
    kSpineLeftRight,
    kSpineTwist,
    kChestFrontBack,
    kChestLeftRight,
    kChestTwist,
    kNeckNod,
    kNeckTilt,
    kNeckTurn,
    kHeadNod,
    kHeadTilt,
    kHeadTurn,
    kLeftEyeDownUp,
    kLeftEyeInOut,
    kRightEyeDownUp,
    kRightEyeInOut,
    kJawClose,
    kJawLeftRight,
    kLeftLegMuscles,
    kRightLegMuscles = kLeftLegMuscles + 8,
    kLeftArmMuscles = kRightLegMuscles + 8,
    kRightArmMuscles = kLeftArmMuscles + 9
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
    static constexpr float kDefaultMass[kHumanBoneCount] = {12,   10,   10,   4,    4,    0.8f, 0.8f, 2.5f,
                                                            24,   1,    4,    0.5f, 0.5f, 2,    2,    1.5f,
                                                            1.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0,    0,    0};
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
    auto outside = [count = skeleton->m_Count](int32_t index)
    { return index < -1 || (index != -1 && uint32_t(index) >= count); };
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
    auto fold = [dof](int into, int from, float weight)
    {
        dof[into] += weight * dof[from];
        dof[from] = 0;
    };
    if (human->m_HumanBoneIndex[kNeck] == -1)
        for (int k = 0; k < 3; ++k)
            fold(kHeadNod + k, kNeckNod + k, 1.0f);
    if (human->m_HumanBoneIndex[kChest] == -1)
        for (int k = 0; k < 3; ++k)
            fold(kSpineFrontBack + k, kChestFrontBack + k, 1.0f);
    for (auto [bone, arm] :
         {std::pair{kLeftShoulder, int(kLeftArmMuscles)}, std::pair{kRightShoulder, int(kRightArmMuscles)}})
        if (human->m_HumanBoneIndex[bone] == -1)
        {
            fold(arm + 2, arm + 0, 0.15f);
            fold(arm + 3, arm + 1, 0.28125f);
        }
}

void HumanSetBoneDoF(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* skeletonPose,
                     uint32_t bone)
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
        HandSetDoF(human->m_LeftHand->m_HandBoneIndex.m_Data, skeleton,
                   pose->m_LeftHandPose.m_DoFArray.m_Data, skeletonPose);
    if (human->m_HasRightHand)
        HandSetDoF(human->m_RightHand->m_HandBoneIndex.m_Data, skeleton,
                   pose->m_RightHandPose.m_DoFArray.m_Data, skeletonPose);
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

namespace
{
float4 Cross(const float4& a, const float4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
float4 Normalized(const float4& v)
{
    return math::normalize({v.x, v.y, v.z, 0});
}

// The rotation of the matrix with columns X, Y, Z, by the trace or the largest diagonal.
float4 QuaternionOfColumns(const float4& X, const float4& Y, const float4& Z)
{
    const float m00 = X.x, m11 = Y.y, m22 = Z.z;
    const float m10 = X.y, m20 = X.z, m01 = Y.x, m21 = Y.z, m02 = Z.x, m12 = Z.y;
    const float trace = m00 + m11 + m22;
    float4 q;
    if (trace > 0)
    {
        const float s = 0.5f / std::sqrt(trace + 1.0f);
        q = {(m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25f / s};
    }
    else if (m00 > m11 && m00 > m22)
    {
        const float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    }
    else if (m11 > m22)
    {
        const float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    }
    else
    {
        const float s = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return math::normalize(q);
}

struct Positions
{
    const Human* human;
    const xform* global;

    bool Has(uint32_t bone) const { return human->m_HumanBoneIndex[bone] != -1; }
    float4 P(uint32_t bone) const
    {
        const int32_t node = human->m_HumanBoneIndex[bone];
        const float4& t = global[node == -1 ? 0 : node].t;
        return {t.x, t.y, t.z, 0};
    }
};
} // namespace

float4 HumanSegmentCenter(const Human* human, const skeleton::SkeletonPose* globalPose, uint32_t bone)
{
    const Positions at{human, globalPose->m_X.Begin()};
    auto mean = [](std::initializer_list<float4> points)
    {
        float4 sum{0, 0, 0};
        for (const float4& p : points)
            sum = sum + p;
        return sum * (1.0f / float(points.size()));
    };
    float4 c;
    switch (bone)
    {
    case kHips:
        c = mean({at.P(kLeftUpperLeg), at.P(kRightUpperLeg), at.P(kSpine)});
        break;
    case kLeftUpperLeg:
    case kRightUpperLeg:
    case kLeftLowerLeg:
    case kRightLowerLeg:
        // Each leg segment runs to the next bone of the same side, two numbers on.
        c = mean({at.P(bone), at.P(bone + 2)});
        break;
    case kSpine:
        c = at.Has(kChest) ? mean({at.P(kSpine), at.P(kChest)})
                           : at.P(kSpine) * 0.1f + (at.P(kLeftUpperArm) + at.P(kRightUpperArm)) * 0.45f;
        break;
    case kChest:
        c = at.Has(kNeck) && at.Has(kLeftShoulder) && at.Has(kRightShoulder)
                ? mean({at.P(kChest), at.P(kNeck), at.P(kLeftShoulder), at.P(kRightShoulder)})
                : mean({at.P(kRightUpperArm), at.P(kLeftUpperArm), at.P(kChest)});
        break;
    case kNeck:
        c = mean({at.P(kNeck), at.P(kHead)});
        break;
    case kLeftShoulder:
    case kRightShoulder:
    case kLeftUpperArm:
    case kRightUpperArm:
        c = mean({at.P(bone), at.P(bone + 2)});
        break;
    // The left side takes the upper arm, not the lower arm.
    case kLeftLowerArm:
        c = mean({at.P(kLeftUpperArm), at.P(kLeftHand)});
        break;
    case kRightLowerArm:
        c = mean({at.P(kRightLowerArm), at.P(kRightHand)});
        break;
    default:
        c = at.P(bone);
        break;
    }
    return {c.x, c.y, c.z, 0};
}

float4 HumanComputeCenterOfMass(const Human* human, const skeleton::SkeletonPose* globalPose)
{
    float4 sum{0, 0, 0};
    float mass = 0;
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
        if (human->m_HumanBoneIndex[bone] != -1)
        {
            const float4 c = HumanSegmentCenter(human, globalPose, bone);
            sum = sum + float4{c.x, c.y, c.z, 0} * human->m_HumanBoneMass[bone];
            mass += human->m_HumanBoneMass[bone];
        }
    return math::rcp({mass, mass, mass, 1}) * float4{sum.x, sum.y, sum.z, 0};
}

float4 HumanComputeBodyOrientation(const Human* human, const skeleton::SkeletonPose* globalPose)
{
    const Positions at{human, globalPose->m_X.Begin()};
    const float4 up = Normalized((at.P(kLeftUpperArm) + at.P(kRightUpperArm)) * 0.5f -
                                 (at.P(kLeftUpperLeg) + at.P(kRightUpperLeg)) * 0.5f);
    const float4 side = Normalized((at.P(kRightUpperLeg) - at.P(kLeftUpperLeg)) +
                                   (at.P(kRightUpperArm) - at.P(kLeftUpperArm)));
    // Z is left unnormalised: that difference from an orthonormal frame is part of the result.
    const float4 Z = Cross(side, up);
    const float4 Y = up;
    const float4 X = Cross(Y, Z);
    return QuaternionOfColumns(X, Y, Z);
}

void HumanPoseComputeSkeletonPose(const Human* human, const HumanPose* input, const HumanPose* second,
                                  const xform& avatarX, HumanPose* output, skeleton::SkeletonPose* localPose,
                                  skeleton::SkeletonPose* scratchGlobal)
{
    HumanPoseCopy(output, input, false);
    const HumanPose* goals = second != nullptr ? second : input;
    const float4 scale{human->m_Scale, human->m_Scale, human->m_Scale, 1};
    auto placed = [&](xform x)
    {
        x.t = x.t * scale;
        return math::compose(avatarX, x);
    };
    output->m_RootX = placed(input->m_RootX);
    const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
    for (uint32_t goal = 0; goal < HumanPose::kGoalCount; ++goal)
    {
        xform& x = output->m_GoalArray[goal].m_X;
        x = placed(goals->m_GoalArray[goal].m_X);
        if (goal == kLeftFootGoal || goal == kRightFootGoal)
        {
            const int32_t node = human->m_HumanBoneIndex[goal == kLeftFootGoal ? kLeftFoot : kRightFoot];
            const int32_t axesId = node == -1 ? -1 : skeleton->m_Node.Get()[node].m_AxesId;
            const float length = axesId == -1 ? 0.0f : skeleton->m_AxesArray.Get()[axesId].m_Length;
            x.t = x.t + math::rotate(x.q, x.s * float4{-length, 0, 0, 0});
        }
    }
    if (const skeleton::SkeletonPose* defaultPose = human->m_SkeletonPose.Get())
        skeleton::SkeletonPoseCopy(defaultPose, localPose);
    HumanFoldMissingMuscles(human, output);
    HumanSetMuscles(human, output, localPose);
    skeleton::SkeletonPoseComputeGlobal(skeleton, localPose, scratchGlobal);

    const int32_t hips = human->m_HumanBoneIndex[kHips];
    if (hips != -1)
    {
        const xform& global = scratchGlobal->m_X[uint32_t(hips)];
        // A body without mass, or whose legs and arms meet in one point, has no centre or
        // orientation of its own (both come out NaN): the hips are its frame then.
        float4 center = HumanComputeCenterOfMass(human, scratchGlobal);
        float4 orientation = HumanComputeBodyOrientation(human, scratchGlobal);
        if (!IsFinite(center))
            center = global.t;
        if (!IsFinite(orientation))
            orientation = global.q;
        const float4 bodyConj = math::quatConj(orientation);
        xform& local = localPose->m_X[uint32_t(hips)];
        local.t = math::rotate(bodyConj, global.t - center);
        local.q = math::normalize(math::quatMul(bodyConj, global.q));
        local.s = global.s;
    }
    if (second != nullptr)
    {
        // The hips take no muscles, so they keep the body frame placed above.
        HumanPoseCopy(output, second, true);
        HumanFoldMissingMuscles(human, output);
        HumanSetMuscles(human, output, localPose);
    }
    localPose->m_X[0] = output->m_RootX;
}

void HumanDistributeTwist(const Human* human, skeleton::SkeletonPose* localPose,
                          skeleton::SkeletonPose* scratchGlobal)
{
    struct TwistPair
    {
        HumanBone parent, child;
        float Human::*factor;
    };
    static constexpr TwistPair kPairs[] = {{kLeftLowerArm, kLeftHand, &Human::m_ForeArmTwist},
                                           {kLeftUpperArm, kLeftLowerArm, &Human::m_ArmTwist},
                                           {kRightLowerArm, kRightHand, &Human::m_ForeArmTwist},
                                           {kRightUpperArm, kRightLowerArm, &Human::m_ArmTwist},
                                           {kLeftLowerLeg, kLeftFoot, &Human::m_LegTwist},
                                           {kLeftUpperLeg, kLeftLowerLeg, &Human::m_UpperLegTwist},
                                           {kRightLowerLeg, kRightFoot, &Human::m_LegTwist},
                                           {kRightUpperLeg, kRightLowerLeg, &Human::m_UpperLegTwist}};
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
