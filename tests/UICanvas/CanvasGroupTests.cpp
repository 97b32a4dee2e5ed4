// Canvas groups: the stored form, the alpha kept in range on load, the change notice to the subtree
// (live, not live, loaded, moved) and how the group alphas between two transforms combine.

#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "Runtime/UICanvas/CanvasGroup.h"
#include "Runtime/UICanvas/RectTransform.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/UICanvas/UICanvasTestClasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using uicanvastest::MessageLog;

// The defaults are those of a group that changes nothing. As an aggregate it can be given just its
// leading values, so {0.5f} sets the alpha alone.
struct GroupValues
{
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

class CanvasGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        // The log is shared by all tests, so each one starts by emptying it.
        MessageLog().clear();
    }

    GameObject& MakeNode(const char* name, GameObject* parent = nullptr)
    {
        return uicanvastest::MakeElement(m_Scene, name, parent != nullptr ? parent->FindTransform() : nullptr)
            .GetGameObject();
    }
    // The group's values arrive only through stored data: its own bytes with the tail replaced.
    static void Store(CanvasGroup& group, const GroupValues& values)
    {
        std::vector<uint8_t> bytes = ovrintest::WriteObject(group);
        // Counted from the end, because the fields before these depend on the base classes: 4
        // bytes of alpha, three flags and one byte of padding, which is left as it was.
        uint8_t* tail = bytes.data() + bytes.size() - 8;
        std::memcpy(tail, &values.alpha, 4);
        tail[4] = values.interactable;
        tail[5] = values.blocksRaycasts;
        tail[6] = values.ignoreParentGroups;
        ovrintest::ReadObject(group, bytes);
        // The consistency pass comes after the read, as it works on the values the read has just
        // brought in.
        group.CheckConsistency();
    }
    CanvasGroup& AddGroup(GameObject& gameObject, const GroupValues& values)
    {
        CanvasGroup& group = m_Scene.AddComponent<CanvasGroup>(gameObject);
        Store(group, values);
        return group;
    }

    ovrintest::TestScene m_Scene;
};

TEST_F(CanvasGroupTest, StoredFormIsAFloatThreeBytesAndPadding)
{
    GameObject& node = MakeNode("group");
    CanvasGroup& group = AddGroup(node, {0.25f, false, true, true});
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(group);
    ASSERT_GE(bytes.size(), 8u);
    const uint8_t* tail = bytes.data() + bytes.size() - 8;
    float alpha;
    std::memcpy(&alpha, tail, 4);
    EXPECT_EQ(alpha, 0.25f);
    // False, true, true and the padding byte. The first flag differs from the other two, so mixing
    // it up with either would show.
    EXPECT_EQ((std::vector<uint8_t>(tail + 4, tail + 8)), (std::vector<uint8_t>{0, 1, 1, 0}));
    EXPECT_FALSE(group.GetInteractable());
    EXPECT_TRUE(group.GetBlocksRaycasts());
    EXPECT_TRUE(group.GetIgnoreParentGroups());

    TypeTreeNode tree;
    GenerateObjectTypeTree(group, tree, 0);
    EXPECT_EQ(tree.m_Type, "CanvasGroup");
    ASSERT_GE(tree.m_Children.size(), 4u);
    // The group's own fields are the last four children; what comes before them is not checked
    // here.
    const size_t first = tree.m_Children.size() - 4;
    const char* names[] = {"m_Alpha", "m_Interactable", "m_BlocksRaycasts", "m_IgnoreParentGroups"};
    const char* types[] = {"float", "bool", "bool", "bool"};
    const int sizes[] = {4, 1, 1, 1};
    for (size_t i = 0; i < 4; ++i)
    {
        const TypeTreeNode& field = tree.m_Children[first + i];
        EXPECT_EQ(field.m_Name, names[i]);
        EXPECT_EQ(field.m_Type, types[i]);
        EXPECT_EQ(field.m_ByteSize, sizes[i]);
        // Only this bit is tested in the loop, because the last field carries 0x4000 as well.
        EXPECT_EQ(field.m_MetaFlags & 0x800u, 0x800u) << names[i];
    }
    // The alignment closes the last field.
    EXPECT_NE(tree.m_Children.back().m_MetaFlags & 0x4000u, 0u);
    EXPECT_EQ((tree.m_Children.back().m_MetaFlags & ~0x4000u), 0x800u);
}

TEST_F(CanvasGroupTest, LoadedAlphaIsKeptBetweenZeroAndOne)
{
    struct Case
    {
        float stored, kept;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // NaN fails every ordered comparison, so clamping has to settle it on purpose: it ends as 1,
    // while the infinities go to the nearer end.
    const Case cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.3f, 0.3f}, {0.0f, 0.0f}, {1.0f, 1.0f},
                          {inf, 1.0f},  {-inf, 0.0f},  {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
    GameObject& node = MakeNode("group");
    // One group serves all cases, since each store overwrites the alpha the case before left.
    CanvasGroup& group = m_Scene.AddComponent<CanvasGroup>(node);
    for (const Case& c : cases)
    {
        Store(group, {c.stored});
        EXPECT_EQ(group.GetAlpha(), c.kept) << c.stored;
    }
}

TEST_F(CanvasGroupTest, TheSubtreeHearsWhenTheGroupGoesLiveStopsMovesOrLoads)
{
    GameObject& root = MakeNode("root");
    GameObject& holder = MakeNode("holder", &root);
    MakeNode("child", &holder);
    GameObject& other = MakeNode("other");
    MessageLog().clear();
    // The holder hears before its child. The root above and the unrelated object never appear,
    // because the notice goes only downwards.
    const std::vector<std::string> subtree = {"holder.OnCanvasGroupChanged", "child.OnCanvasGroupChanged"};

    // Attaching runs the after-load, which makes the group live (one notice) and then loads it (another).
    CanvasGroup& group = m_Scene.AddComponent<CanvasGroup>(holder);
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{subtree[0], subtree[1], subtree[0], subtree[1]}))
        << "live, then loaded";
    MessageLog().clear();
    group.AfterLoad(0);
    EXPECT_EQ(MessageLog(), subtree) << "loaded";
    MessageLog().clear();
    group.SetEnabled(false);
    EXPECT_EQ(MessageLog(), subtree) << "disabled";
    MessageLog().clear();
    group.SetEnabled(true);
    EXPECT_EQ(MessageLog(), subtree) << "enabled";

    MessageLog().clear();
    // 0x5 is the bits 0x1 and 0x4 together, and only the pair silences the notice; 0x1 alone,
    // tried next, still sends it.
    group.AfterLoad(0x5);
    EXPECT_TRUE(MessageLog().empty()) << "a quiet load";
    group.AfterLoad(0x1);
    EXPECT_EQ(MessageLog(), subtree) << "one quiet bit is not enough";

    MessageLog().clear();
    // The move sends one notice, not one for leaving the old parent and another for joining the
    // new.
    holder.FindTransform()->SetParent(other.FindTransform(), kWorldPositionStays);
    EXPECT_EQ(MessageLog(), subtree) << "moved";

    // Nothing while the game object is inactive.
    holder.Deactivate(0);
    // Cleared after the deactivation, so that whatever it sent is not counted below.
    MessageLog().clear();
    group.SetEnabled(false);
    group.SetEnabled(true);
    // Even a direct call stays silent while the game object is inactive.
    group.NotifyCanvasGroupChanged();
    EXPECT_TRUE(MessageLog().empty()) << "inactive";
}

TEST_F(CanvasGroupTest, GroupAlphasMultiplyUpToTheStop)
{
    GameObject& top = MakeNode("top");
    GameObject& upper = MakeNode("upper", &top);
    GameObject& lower = MakeNode("lower", &upper);
    GameObject& leaf = MakeNode("leaf", &lower);
    AddGroup(top, {0.8f});
    CanvasGroup& upperGroup = AddGroup(upper, {0.5f});
    CanvasGroup& lowerGroup = AddGroup(lower, {0.5f});
    Transform* leafTransform = leaf.FindTransform();
    Transform* topTransform = top.FindTransform();

    // The leaf has no group and the stop itself is left out, so this is lower times upper, 0.5 *
    // 0.5.
    EXPECT_FLOAT_EQ(MultiplyCanvasGroupAlphas(leafTransform, topTransform), 0.25f);
    // Without a stop the walk goes on to the root and takes in the top group: 0.25 * 0.8 = 0.2.
    EXPECT_FLOAT_EQ(MultiplyCanvasGroupAlphas(leafTransform, nullptr), 0.2f);
    // Starting at the stop visits nothing and gives the neutral 1, although that object has a
    // group.
    EXPECT_FLOAT_EQ(MultiplyCanvasGroupAlphas(lower.FindTransform(), lower.FindTransform()), 1.0f);

    // The group's own 0.5 still counts; the flag ends the walk only after it.
    Store(lowerGroup, {0.5f, true, true, true});
    EXPECT_FLOAT_EQ(MultiplyCanvasGroupAlphas(leafTransform, nullptr), 0.5f) << "the lower group ignores the others";

    // A disabled group counts for nothing, and its ignore flag does not end the walk.
    lowerGroup.SetEnabled(false);
    // Upper and top remain, 0.5 * 0.8.
    EXPECT_FLOAT_EQ(MultiplyCanvasGroupAlphas(leafTransform, nullptr), 0.4f);
    upperGroup.SetEnabled(false);
    EXPECT_FLOAT_EQ(MultiplyCanvasGroupAlphas(leafTransform, nullptr), 0.8f);

    // Only the first group of a game object counts.
    AddGroup(leaf, {0.5f});
    // With lower and upper disabled, the leaf's first group and the top give 0.5 * 0.8 = 0.4;
    // counting this second one too would give 0.04.
    AddGroup(leaf, {0.1f});
    EXPECT_FLOAT_EQ(MultiplyCanvasGroupAlphas(leafTransform, nullptr), 0.4f);
    // A null start is allowed and also gives 1.
    EXPECT_FLOAT_EQ(MultiplyCanvasGroupAlphas(nullptr, nullptr), 1.0f);
}
}
