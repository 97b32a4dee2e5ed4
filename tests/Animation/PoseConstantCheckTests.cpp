// Constants read from files are checked once before the pose runtime, which trusts its indices,
// touches them.

#include "Runtime/Animation/corvalt/Human.h"
#include "tests/Animation/PoseTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace corvalt;
using namespace corvalt::human;
using namespace corvalt::skeleton;

namespace
{
// Three nodes in a chain, the last two with axes, a default pose and a human over them.
struct CheckFixture
{
    // A chain in which parents come before their children. With three nodes and two axes, valid
    // node indices are 0 to 2 and valid axes indices 0 and 1; −1 means none.
    std::vector<Node> nodes{{-1, -1}, {0, 0}, {1, 1}};
    std::vector<uint32_t> ids{1, 2, 3};
    std::vector<Axes> axes{Axes{}, Axes{}};
    std::vector<xform> x{xform{}, xform{}, xform{}};
    Skeleton skeleton;
    SkeletonPose pose;
    Hand hand;
    Human human;

    CheckFixture()
    {
        BindSkeleton(skeleton, nodes, ids, axes);
        BindPose(pose, x);
        // The human reaches the skeleton, pose and hand through pointers, so a test can damage the
        // fixture's vectors after binding and the check still sees the change.
        human.m_Skeleton.Set(&skeleton);
        human.m_SkeletonPose.Set(&pose);
        human.m_HumanBoneIndex[kHips] = 1;
        human.m_HumanBoneIndex[kSpine] = 2;
        hand.m_HandBoneIndex[0] = 2;
        human.m_LeftHand.Set(&hand);
        human.m_HasLeftHand = true;
    }
    // A copy would keep pointing at the original's members, and damage done to the copy would go
    // unnoticed.
    CheckFixture(const CheckFixture&) = delete;
};

constexpr float kInf = std::numeric_limits<float>::infinity();
// NaN compares false with everything, so a plain range comparison can let it through; infinity and
// NaN are therefore tried separately below.
const float kNaN = std::nanf("");
} // namespace

TEST(PoseConstantCheck, SoundConstantsPass)
{
    CheckFixture f;
    EXPECT_EQ(FindSkeletonFault(f.skeleton), nullptr);
    // The second argument is the number of nodes the pose has to cover.
    EXPECT_EQ(FindSkeletonPoseFault(f.pose, 3), nullptr);
    EXPECT_EQ(FindHumanFault(f.human), nullptr);
    Skeleton empty;
    EXPECT_EQ(FindSkeletonFault(empty), nullptr) << "an empty skeleton is sound";
    // Zero scales and zero quaternions may be meant: they stay as stored.
    f.x[1].s = {0, 0, 0, 0};
    f.x[2].q = {0, 0, 0, 0};
    EXPECT_EQ(FindSkeletonPoseFault(f.pose, 3), nullptr);
}

// All cases go through FindHumanFault, so it has to follow the human to its skeleton, axes, pose
// and hand and report what it finds there.
TEST(PoseConstantCheck, DamagedConstantsAreRefused)
{
    struct Case
    {
        const char* name;
        std::function<void(CheckFixture&)> damage;
        const char* fault;
    };
    // Several cases sit right at the edge: axes index 2 with two axes, bone 3 with three nodes,
    // and a pose count of 2 where 3 are needed. An index of −2 shows that only −1 is accepted as
    // "none".
    const Case cases[] = {
        {"parent after its node", [](CheckFixture& f) { f.nodes[1].m_ParentId = 2; },
         "parent does not come before"},
        {"node its own parent", [](CheckFixture& f) { f.nodes[2].m_ParentId = 2; },
         "parent does not come before"},
        {"parent below −1", [](CheckFixture& f) { f.nodes[2].m_ParentId = -7; },
         "parent does not come before"},
        {"first node with a parent", [](CheckFixture& f) { f.nodes[0].m_ParentId = 0; },
         "parent does not come before"},
        {"axes past the array", [](CheckFixture& f) { f.nodes[2].m_AxesId = 2; }, "axes lie outside"},
        {"axes below −1", [](CheckFixture& f) { f.nodes[1].m_AxesId = -2; }, "axes lie outside"},
        {"axes count without array", [](CheckFixture& f) { f.skeleton.m_AxesArray.Set(nullptr); },
         "no axes array"},
        {"nodes without array", [](CheckFixture& f) { f.skeleton.m_Node.Set(nullptr); }, "no node array"},
        {"NaN limit", [](CheckFixture& f) { f.axes[1].m_Limit.m_Max.y = kNaN; }, "not finite"},
        {"infinite pre-rotation", [](CheckFixture& f) { f.axes[0].m_PreQ.w = kInf; }, "not finite"},
        {"infinite length", [](CheckFixture& f) { f.axes[0].m_Length = -kInf; }, "not finite"},
        {"NaN sign", [](CheckFixture& f) { f.axes[0].m_Sgn.x = kNaN; }, "not finite"},
        {"NaN in the pose", [](CheckFixture& f) { f.x[2].t.y = kNaN; }, "pose holds a value"},
        {"infinite pose scale", [](CheckFixture& f) { f.x[0].s.z = kInf; }, "pose holds a value"},
        {"pose shorter than the skeleton", [](CheckFixture& f) { f.pose.m_X.m_Count = 2; }, "fewer entries"},
        {"bone past the skeleton", [](CheckFixture& f) { f.human.m_HumanBoneIndex[kHead] = 3; },
         "human bone lies outside"},
        {"bone below −1", [](CheckFixture& f) { f.human.m_HumanBoneIndex[kJaw] = -2; },
         "human bone lies outside"},
        {"finger past the skeleton", [](CheckFixture& f) { f.hand.m_HandBoneIndex[14] = 99; },
         "finger bone lies outside"},
        {"flagged hand missing", [](CheckFixture& f) { f.human.m_LeftHand.Set(nullptr); },
         "flagged but no hand"},
        {"no human skeleton", [](CheckFixture& f) { f.human.m_Skeleton.Set(nullptr); }, "no skeleton"},
    };
    for (const Case& c : cases)
    {
        // A fresh fixture per case keeps one damage from hiding behind another.
        CheckFixture f;
        c.damage(f);
        const char* fault = FindHumanFault(f.human);
        // This must stop the test on null, because building a std::string from a null pointer is
        // undefined.
        ASSERT_NE(fault, nullptr) << c.name;
        // Matching part of the message ensures the intended check fired, and not merely some other
        // one.
        EXPECT_NE(std::string(fault).find(c.fault), std::string::npos) << c.name << ": " << fault;
    }
}

TEST(PoseConstantCheck, UnflaggedHandIsStillChecked)
{
    // A hand the human does not flag is not driven, but a stored one must still hold.
    CheckFixture f;
    // Only the flag is cleared; the pointer to the hand stays set, and its indices are still valid
    // at this point.
    f.human.m_HasLeftHand = false;
    EXPECT_EQ(FindHumanFault(f.human), nullptr);
    // Index 3 is the first one past the three nodes, so the fault comes from the hand alone even
    // though the flag is off.
    f.hand.m_HandBoneIndex[3] = 3;
    EXPECT_NE(FindHumanFault(f.human), nullptr);
}
