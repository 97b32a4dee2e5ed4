// The stored avatar: its default constant, its stored form, the human checks, the node map
// rebuilt by the consistency check, and the refusal of a damaged or non-finite constant.

#include "Runtime/Animation/Avatar.h"
#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"
#include "tests/Animation/AnimationTestSupport.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"
#include "tools/ContentWriter/SampleAvatars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace animationtest;
using corvalt::animation::AvatarConstant;

namespace
{
class AvatarTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
    // The name matters where a test expects a logged error to quote it; other tests keep the
    // default.
    Avatar& NewAvatar(const char* name = "Av")
    {
        Avatar* avatar = m_Sweeper.Keep(CreateObjectFromCode<Avatar>());
        avatar->SetName(name);
        return *avatar;
    }
    // Builds the constant with the avatar's own blob allocator before handing it over, so the
    // avatar and the constant it holds share one allocator.
    Avatar& SampleAvatar(bool humanoid)
    {
        Avatar& avatar = NewAvatar();
        avatar.SetConstant(BuildSampleAvatar(avatar.GetBlobAllocator(), humanoid), 2048);
        return avatar;
    }
    ovrintest::ObjectSweeper m_Sweeper;
};
} // namespace

TEST_F(AvatarTest, AFreshAvatarWritesTheDefaultConstant)
{
    Avatar& avatar = NewAvatar();
    // No constant exists until the avatar is written, so callers have to expect null from a fresh
    // avatar.
    EXPECT_EQ(avatar.GetConstant(), nullptr);
    EXPECT_FALSE(avatar.IsHuman());
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(avatar);
    ASSERT_NE(avatar.GetConstant(), nullptr) << "writing gives it a default constant";
    EXPECT_EQ(avatar.GetConstant()->m_RootMotionBoneIndex, -1);
    EXPECT_FALSE(avatar.IsHuman()) << "a default human has no nodes";
    ExpectGolden("DefaultAvatar.hex", HexDump(bytes));
    // An avatar of size 0 read back still gets a constant, and it is sound.
    Avatar& back = NewAvatar();
    ovrintest::LogCapture log;
    ovrintest::ReadObject(back, bytes);
    // Reading the default constant must log nothing, which shows that an avatar without nodes is
    // not taken for a damaged one.
    EXPECT_EQ(log.EntryCount(), 0u);
    ASSERT_NE(back.GetConstant(), nullptr);
    EXPECT_EQ(ovrintest::WriteObject(back), bytes);
    TypeTreeNode tree;
    GenerateObjectTypeTree(avatar, tree, 0);
    ExpectGolden("Avatar.typetree", DumpTypeTree(tree));
}

TEST_F(AvatarTest, GenericAndHumanoidAvatarsRoundTrip)
{
    for (bool humanoid : {false, true})
    {
        SCOPED_TRACE(humanoid ? "humanoid" : "generic");
        Avatar& avatar = SampleAvatar(humanoid);
        // The string table is stored beside the constant; looking up id 10 after the read shows
        // that it made the trip too.
        avatar.SetStrings({{10, "Root"}});
        EXPECT_EQ(avatar.IsHuman(), humanoid);
        const std::vector<uint8_t> bytes = ovrintest::WriteObject(avatar);
        Avatar& back = NewAvatar();
        ovrintest::LogCapture log;
        ovrintest::ReadObject(back, bytes);
        EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
        ASSERT_NE(back.GetConstant(), nullptr);
        EXPECT_EQ(back.IsHuman(), humanoid);
        // The checks below probe index 2, the last of three nodes, so an array cut short or
        // shifted while reading would show.
        EXPECT_EQ(back.GetConstant()->m_AvatarSkeleton->m_Count, 3u);
        EXPECT_EQ(back.GetConstant()->m_AvatarSkeleton->m_ID.Get()[2], 12u);
        EXPECT_EQ(back.GetConstant()->m_DefaultPose->m_X[2].t.y, 2.0f);
        EXPECT_EQ(back.StringFromID(10), "Root");
        // Writing the copy again must give identical bytes, which also covers the fields not
        // compared one by one above.
        EXPECT_EQ(ovrintest::WriteObject(back), bytes);
        if (humanoid)
        {
            // The humanoid form is kept twice: as a hex dump for comparison by eye and as raw
            // bytes for the seed.
            ExpectGolden("HumanoidAvatar.hex", HexDump(bytes));
            // The fuzz target's seed.
            ExpectGolden("../../../fuzz/Animation/corpus/AvatarRead/SampleAvatar", std::string(bytes.begin(), bytes.end()));
        }
    }
}

TEST_F(AvatarTest, ConsistencyCheckRebuildsTheHumanNodeMap)
{
    Avatar& avatar = SampleAvatar(true);
    // This accessor gives a constant that can be changed in place, which the test needs to spoil
    // the map after the avatar has taken it.
    AvatarConstant& constant = *avatar.GetStoredConstant();
    constant.m_HumanSkeletonIndexArray.m_Count = 1; // a length that is not the human skeleton's
    constant.m_Human->m_Skeleton->m_ID.Get()[2] = 99; // a human node the avatar lacks
    avatar.CheckConsistency();
    // The length 1 differs from the 3 human nodes, so the map is rebuilt. Each entry is the index
    // of the avatar node with the same id: the first two nodes find themselves at 0 and 1, and id
    // 99 finds nothing, which gives -1.
    ASSERT_EQ(constant.m_HumanSkeletonIndexArray.m_Count, 3u);
    EXPECT_EQ(constant.m_HumanSkeletonIndexArray[0], 0);
    EXPECT_EQ(constant.m_HumanSkeletonIndexArray[1], 1);
    EXPECT_EQ(constant.m_HumanSkeletonIndexArray[2], -1);
    // A map of the right length stays as it is.
    constant.m_HumanSkeletonIndexArray[2] = 2;
    // Id 99 is still in the human skeleton, so another rebuild would put -1 back. The 2 surviving
    // shows that the check goes by the length and leaves the entries alone.
    avatar.CheckConsistency();
    EXPECT_EQ(constant.m_HumanSkeletonIndexArray[2], 2);
}

TEST_F(AvatarTest, DamagedOrNonFiniteConstantsAreRefused)
{
    using Damage = std::function<void(AvatarConstant&)>;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        // Applied to a constant before an avatar takes it. The sample has three nodes, so 3 is the
        // first index outside; -2 is used for the reverse map because -1 is a legal entry meaning
        // no node. A parent must come before its child, which is why node 1 may not name node 2.
        Damage damage;
    } cases[] = {
        {"parent index not below its node", [](AvatarConstant& a) { a.m_AvatarSkeleton->m_Node.Get()[1].m_ParentId = 2; }},
        {"axes index outside", [](AvatarConstant& a) { a.m_AvatarSkeleton->m_Node.Get()[1].m_AxesId = 5; }},
        {"pose shorter than its skeleton", [](AvatarConstant& a) { a.m_DefaultPose->m_X.m_Count = 2; }},
        {"non-finite default pose", [](AvatarConstant& a) { a.m_DefaultPose->m_X[1].q.x = std::nanf(""); }},
        {"non-finite limit", [](AvatarConstant& a) { a.m_AvatarSkeleton->m_AxesArray.Get()[0].m_Limit.m_Max.y = kInf; }},
        {"root-motion bone outside", [](AvatarConstant& a) { a.m_RootMotionBoneIndex = 3; }},
        {"root-motion map outside", [](AvatarConstant& a) { a.m_RootMotionSkeletonIndexArray[0] = 3; }},
        {"non-finite root-motion transform", [](AvatarConstant& a) { a.m_RootMotionBoneX.s.z = -kInf; }},
        {"human bone outside", [](AvatarConstant& a) { a.m_Human->m_HumanBoneIndex[corvalt::human::kSpine] = 3; }},
        {"human map outside", [](AvatarConstant& a) { a.m_HumanSkeletonIndexArray[0] = 3; }},
        {"reverse map outside", [](AvatarConstant& a) { a.m_HumanSkeletonReverseIndexArray[0] = -2; }},
        {"non-finite twist", [](AvatarConstant& a) { a.m_Human->m_ArmTwist = std::nanf(""); }},
        {"non-finite human pose", [](AvatarConstant& a) { a.m_Human->m_SkeletonPose->m_X[0].t.x = kInf; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Avatar& avatar = NewAvatar("Built");
        // The humanoid sample is used throughout, since several of the damages reach into m_Human
        // and its maps.
        AvatarConstant* constant = BuildSampleAvatar(avatar.GetBlobAllocator(), true);
        c.damage(*constant);
        ovrintest::LogCapture log;
        // Refusal hides the constant from GetConstant but does not discard it: the write below
        // still stores the damaged data, and the second half of the case depends on that.
        avatar.SetConstant(constant, 0);
        EXPECT_EQ(avatar.GetConstant(), nullptr) << "its Animators stay unbound";
        EXPECT_FALSE(avatar.IsHuman());
        // Read from its stored form: one error naming the avatar, and the bytes survive.
        const std::vector<uint8_t> bytes = ovrintest::WriteObject(avatar);
        Avatar& back = NewAvatar();
        // Dropping what SetConstant may have logged makes the count below cover the read alone.
        log.Clear();
        ovrintest::ReadObject(back, bytes);
        EXPECT_EQ(log.EntryCount(), 1u);
        // The reading avatar was created under the default name, so 'Built' in the message must
        // come from the bytes, which means the name is read before the constant is judged.
        EXPECT_EQ(log.CountMessagesContaining("Avatar 'Built' holds a damaged avatar constant"), 1u);
        EXPECT_EQ(back.GetConstant(), nullptr);
        // A refused constant is written back as it was and not replaced by the default one, so
        // loading and saving loses no data.
        EXPECT_EQ(ovrintest::WriteObject(back), bytes);
    }
    // Zero scales and zero quaternions may be meant: they stay as stored and are accepted.
    Avatar& avatar = NewAvatar();
    AvatarConstant* constant = BuildSampleAvatar(avatar.GetBlobAllocator(), true);
    // Zeros are finite and pass the number checks. A zero quaternion is no rotation and cannot be
    // normalized, yet it is accepted here as well.
    constant->m_DefaultPose->m_X[1].s = {0, 0, 0, 0};
    constant->m_DefaultPose->m_X[2].q = {0, 0, 0, 0};
    avatar.SetConstant(constant, 0);
    EXPECT_NE(avatar.GetConstant(), nullptr);
}

TEST_F(AvatarTest, EarlierFieldNamesAreKnownUnderTheCurrentOnes)
{
    const struct
    {
        const char* record;
        const char* current;
        const char* earlier;
    } cases[] = {
        {"AvatarConstant", "m_AvatarSkeleton", "m_Skeleton"},
        {"AvatarConstant", "m_AvatarSkeletonPose", "m_SkeletonPose"},
        {"ControllerConstant", "m_LayerCount", "m_HumanLayerCount"},
        {"ControllerConstant", "m_LayerArray", "m_HumanLayerArray"},
        {"StateConstant", "m_PathID", "m_ID"},
    };
    ASSERT_NE(RenamedFieldRegistry::Get(), nullptr);
    for (const auto& c : cases)
    {
        // The lookup goes by record and current field name and returns the set of earlier names.
        // The test asks whether one name is among them, so a field may have more.
        const RenamedFieldRegistry::OldNames* names = RenamedFieldRegistry::Get()->Find(c.record, c.current);
        ASSERT_NE(names, nullptr) << c.current;
        EXPECT_EQ(names->count(c.earlier), 1u) << c.earlier;
    }
}
