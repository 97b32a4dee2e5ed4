/*
 * Checks the human body calculations on a small skeleton whose joint positions can be added up by
 * hand. A new BodyFixture is built for each test or case, which then changes a bone index, mass,
 * rotation or scale and queries the poses. The global pose is derived from a local one, so it has
 * to be computed again after a local change. The last test also feeds a solved pose back through
 * the centre of mass and the orientation, which must meet at the root it was solved for.
 */
#include "Runtime/Animation/corvalt/Human.h"
#include "Runtime/Animation/corvalt/Muscle.h"
#include "Runtime/Animation/corvalt/XformMath.h"
#include "tests/Animation/PoseTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace corvalt;
using namespace corvalt::human;
using namespace corvalt::skeleton;

namespace
{
// A standing body: node 0 the root, then Hips … RightHand (bones 0 to 18) as nodes 1 to 19; no toes,
// eyes or jaw. Rotations are identity, so the global positions are sums of the translations.
struct BodyFixture
{
    // One root and nineteen bones. Since the root takes node 0, the node of a bone is always its
    // bone number plus one.
    static constexpr uint32_t kNodes = 20;
    // These vectors are the storage behind the skeleton and the poses: a test can edit defaultX or
    // read localX and see the same data the functions use. They must not be resized after binding.
    std::vector<Node> nodes;
    std::vector<uint32_t> ids = std::vector<uint32_t>(kNodes);
    std::vector<Axes> axes = std::vector<Axes>(kNodes);
    std::vector<xform> defaultX = std::vector<xform>(kNodes), localX = std::vector<xform>(kNodes),
                       globalX = std::vector<xform>(kNodes);
    Skeleton skeleton;
    SkeletonPose defaultPose, local, global;
    Human human;

    BodyFixture()
    {
        struct Placement
        {
            int32_t parent;
            float4 t;
        };
        // Each parent comes before its children. Adding up the chains gives the hips at y 1, chest
        // 1.3, neck 1.5 and head 1.6, and the left hand at (-0.7, 1.45, 0); the expected values in
        // the tests rest on these sums.
        const Placement placements[kNodes] = {
            {-1, {0, 0, 0, 0}},         {0, {0, 1, 0, 0}},         {1, {-0.1f, 0, 0, 0}},
            {1, {0.1f, 0, 0, 0}},       {2, {0, -0.45f, 0, 0}},    {3, {0, -0.45f, 0, 0}},
            {4, {0, -0.45f, 0, 0}},     {5, {0, -0.45f, 0, 0}},    {1, {0, 0.1f, 0, 0}},
            {8, {0, 0.2f, 0, 0}},       {9, {0, 0.2f, 0, 0}},      {10, {0, 0.1f, 0, 0}},
            {9, {-0.05f, 0.15f, 0, 0}}, {9, {0.05f, 0.15f, 0, 0}}, {12, {-0.15f, 0, 0, 0}},
            {13, {0.15f, 0, 0, 0}},     {14, {-0.25f, 0, 0, 0}},   {15, {0.25f, 0, 0, 0}},
            {16, {-0.25f, 0, 0, 0}},    {17, {0.25f, 0, 0, 0}}};
        for (uint32_t n = 0; n < kNodes; ++n)
        {
            // The root has no axes, marked by -1; every other node uses the axes with its own
            // number.
            nodes.push_back({placements[n].parent, n == 0 ? -1 : int32_t(n)});
            defaultX[n].t = placements[n].t;
            axes[n].m_Limit.m_Min = {-1, -1, -1, 0};
            axes[n].m_Limit.m_Max = {1, 1, 1, 0};
            axes[n].m_Type = kAxesSwingTwist;
        }
        // The two feet have different lengths so that a mix-up of sides would show. The left one,
        // 0.1, is the offset expected of the left foot goal.
        axes[1 + kLeftFoot].m_Length = 0.1f;
        axes[1 + kRightFoot].m_Length = 0.2f;
        BindSkeleton(skeleton, nodes, ids, axes);
        BindPose(defaultPose, defaultX);
        BindPose(local, localX);
        BindPose(global, globalX);
        human.m_Skeleton.Set(&skeleton);
        human.m_SkeletonPose.Set(&defaultPose);
        // Only the bones that have a node get an index here, up to and including the right hand.
        for (uint32_t bone = kHips; bone <= kRightHand; ++bone)
            human.m_HumanBoneIndex[bone] = int32_t(1 + bone);
        SkeletonPoseComputeGlobal(&skeleton, &defaultPose, &global);
    }
    // The skeleton, the poses and the human point into this object, so a copy would still refer to
    // the original's storage.
    BodyFixture(const BodyFixture&) = delete;
};

void ExpectNear3(const float4& a, const float4& b, float tolerance, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// A quaternion and its negative mean the same rotation, so a is flipped to b's side before the
// four components are compared.
void ExpectSameRotation(const float4& a, const float4& b, float tolerance, const std::string& what)
{
    const float sign = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0 ? -1.0f : 1.0f;
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_NEAR((&a.x)[lane] * sign, (&b.x)[lane], tolerance) << what << " lane " << lane;
}
} // namespace

TEST(HumanBody, SegmentCentres)
{
    // kHips stands for "none" in the missing field, so a case without hips cannot be written in
    // this table.
    struct Case
    {
        const char* name;
        HumanBone bone;
        HumanBone missing; // kHips for none
        float4 expected;
    };
    // The hips' centre averages both upper legs and the spine: (1 + 1 + 1.1) / 3. The chest
    // averages itself, the neck and both shoulders: (1.3 + 1.5 + 1.45 + 1.45) / 4 = 1.425. A spine
    // without a chest takes a tenth of itself and 0.45 of each shoulder: 0.11 + 0.45 * 2.9.
    const Case cases[] = {
        {"hips", kHips, kHips, {0, 3.1f / 3, 0, 0}},
        {"upper leg to lower leg", kLeftUpperLeg, kHips, {-0.1f, 0.775f, 0, 0}},
        {"lower leg to foot", kRightLowerLeg, kHips, {0.1f, 0.325f, 0, 0}},
        {"spine to chest", kSpine, kHips, {0, 1.2f, 0, 0}},
        {"spine without a chest", kSpine, kChest, {0, 0.11f + 0.45f * 2.9f, 0, 0}},
        {"chest with neck and shoulders", kChest, kHips, {0, 1.425f, 0, 0}},
        {"chest without a neck", kChest, kNeck, {0, 4.2f / 3, 0, 0}},
        {"chest without a shoulder", kChest, kRightShoulder, {0, 4.2f / 3, 0, 0}},
        {"neck", kNeck, kHips, {0, 1.55f, 0, 0}},
        {"shoulder", kRightShoulder, kHips, {0.125f, 1.45f, 0, 0}},
        {"upper arm", kLeftUpperArm, kHips, {-0.325f, 1.45f, 0, 0}},
        {"left lower arm takes the upper arm", kLeftLowerArm, kHips, {-0.45f, 1.45f, 0, 0}},
        {"right lower arm", kRightLowerArm, kHips, {0.575f, 1.45f, 0, 0}},
        {"head", kHead, kHips, {0, 1.6f, 0, 0}},
    };
    for (const Case& c : cases)
    {
        BodyFixture f;
        if (c.missing != kHips)
            f.human.m_HumanBoneIndex[c.missing] = -1;
        ExpectNear3(HumanSegmentCenter(&f.human, &f.global, c.bone), c.expected, 1e-5f, c.name);
    }
}

TEST(HumanBody, CenterOfMassWeighsTheSegments)
{
    BodyFixture f;
    // The result is divided by the total mass, 8. The head at (0, 1.6) and the hand at (-0.7,
    // 1.45) give x = 0.75 * -0.7 = -0.525 and y = 0.4 + 1.0875 = 1.4875.
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
        f.human.m_HumanBoneMass[bone] = bone == kHead ? 2.0f : bone == kLeftHand ? 6.0f : 0.0f;
    // A quarter at the head, three quarters at the left hand.
    ExpectNear3(HumanComputeCenterOfMass(&f.human, &f.global), {-0.525f, 1.4875f, 0, 0}, 1e-5f, "two masses");
    // Masses of missing bones do not count.
    f.human.m_HumanBoneMass[kJaw] = 100;
    ExpectNear3(HumanComputeCenterOfMass(&f.human, &f.global), {-0.525f, 1.4875f, 0, 0}, 1e-5f,
                "jaw missing");
}

TEST(HumanBody, BodyOrientationFollowsTheTrunk)
{
    // Only the root is turned, so the whole body turns rigidly and its orientation must equal that
    // turn. The first entry shows that the untouched body has the identity.
    const float4 turns[] = {
        {0, 0, 0, 1}, math::normalize({0, 0.3f, 0, 0.9f}), math::normalize({0.2f, -0.5f, 0.1f, 0.7f})};
    for (const float4& turn : turns)
    {
        BodyFixture f;
        f.defaultX[0].q = turn;
        // The constructor computed the global pose before the root was turned, so without this
        // call the old orientation would be measured.
        SkeletonPoseComputeGlobal(&f.skeleton, &f.defaultPose, &f.global);
        ExpectSameRotation(HumanComputeBodyOrientation(&f.human, &f.global), turn, 1e-5f, "turned body");
    }
}

TEST(HumanBody, SkeletonPosePutsTheBodyFrameAtTheRoot)
{
    struct Case
    {
        const char* name;
        bool withSecond;
        float scale;
        xform avatar;
    };
    xform moved;
    moved.t = {5, 0, -1, 0};
    moved.q = math::normalize({0, 0.4f, 0, 0.9f});
    const Case cases[] = {{"one pose", false, 1, xform{}},
                          {"two poses", true, 1, xform{}},
                          {"scaled and placed", false, 2, moved}};
    for (const Case& c : cases)
    {
        BodyFixture f;
        f.human.m_Scale = c.scale;
        HumanPose input, second, output;
        input.m_RootX.t = {1, 0.9f, 2, 0};
        input.m_RootX.q = math::normalize({0.1f, 0.2f, 0, 0.95f});
        for (uint32_t i = 0; i < HumanPose::kDoFCount; ++i)
        {
            // The two poses get different muscle values, so the check below can tell which one was
            // copied to the output.
            input.m_DoFArray[i] = 0.3f * std::sin(float(i));
            second.m_DoFArray[i] = 0.2f * std::cos(float(i));
        }
        input.m_GoalArray[kLeftFootGoal].m_X.t = {1, 0, 0, 0};
        input.m_GoalArray[kLeftHandGoal].m_X.t = {0, 1, 0, 0};
        input.m_GoalArray[kLeftHandGoal].m_WeightT = 0.7f;
        second.m_GoalArray[kLeftFootGoal].m_X.t = {3, 0, 0, 0};
        // This weight differs from the input's 0.7, so it shows whether the call leaves the
        // output's weights untouched.
        output.m_GoalArray[kLeftHandGoal].m_WeightT = 0.25f;

        HumanPoseComputeSkeletonPose(&f.human, &input, c.withSecond ? &second : nullptr, c.avatar, &output,
                                     &f.local, &f.global);
        // The scale applies to the translation only, before the avatar's placement: at scale 2 the
        // root (1, 0.9, 2) becomes (2, 1.8, 4). The root comes from the first pose even when a
        // second is given.
        xform root = input.m_RootX;
        root.t = root.t * c.scale;
        const xform expectedRoot = math::compose(c.avatar, root);
        EXPECT_EQ(f.localX[0], output.m_RootX) << c.name;
        ExpectNear3(output.m_RootX.t, expectedRoot.t, 1e-5f, c.name);

        // The foot goal moves back by the foot's length along its own x axis, unscaled.
        const float4 footExpected{(c.withSecond ? 3.0f : 1.0f) * c.scale - 0.1f, 0, 0, 0};
        // The goal comes from the second pose when there is one: 3 - 0.1 = 2.9 with two poses and
        // 1 * 2 - 0.1 = 1.9 at scale 2.
        ExpectNear3(output.m_GoalArray[kLeftFootGoal].m_X.t,
                    math::compose(c.avatar, xform{footExpected, {0, 0, 0, 1}, {1, 1, 1, 1}}).t, 1e-5f,
                    std::string(c.name) + " foot goal");
        // The hand goal has no length offset. The second pose leaves its hand goal at the origin,
        // so the expected height is 0 there and the scale otherwise.
        ExpectNear3(output.m_GoalArray[kLeftHandGoal].m_X.t,
                    math::compose(c.avatar,
                                  xform{{0, c.withSecond ? 0.0f : c.scale, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}})
                        .t,
                    1e-5f, std::string(c.name) + " hand goal");
        EXPECT_EQ(output.m_GoalArray[kLeftHandGoal].m_WeightT, 0.25f) << "goal weights stay";
        for (uint32_t i = 0; i < HumanPose::kDoFCount; ++i)
            ASSERT_EQ(output.m_DoFArray[i], (c.withSecond ? second : input).m_DoFArray[i])
                << c.name << " muscle " << i;

        // Without a second pose, the body's centre of mass and orientation meet the root.
        if (!c.withSecond && c.scale == 1)
        {
            // The global pose is rebuilt from the solved local pose, so the check measures the
            // actual body and not the requested root. Its tolerance is twice that of the other
            // checks.
            SkeletonPoseComputeGlobal(&f.skeleton, &f.local, &f.global);
            ExpectNear3(HumanComputeCenterOfMass(&f.human, &f.global), output.m_RootX.t, 2e-5f, c.name);
            ExpectSameRotation(HumanComputeBodyOrientation(&f.human, &f.global), output.m_RootX.q, 2e-5f,
                               c.name);
        }
    }
}
