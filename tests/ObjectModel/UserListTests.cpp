/*
 * Checks a doubly linked relation in which both ends know their place in the other: a list entry
 * holds its partner's address and an index, and removals, retargeting, clearing and destruction
 * must keep the two ends in step. The first three tests read the links back as plain pairs and use
 * null owners, since they send no messages. The last two give nodes real components as owners and
 * record who is told when a list notifies, including when a handler empties or destroys that list
 * during the walk.
 */
#include "Runtime/ObjectModel/GameObjects/UserList.h"

#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{
using EntryView = std::pair<const void*, int32_t>;

// Flattens a list for comparison. Partners are compared by address; the index is the slot of the
// matching entry in the partner's list, or -1 when the partner is a single node, which has no
// slots.
std::vector<EntryView> Entries(const UserList& list)
{
    std::vector<EntryView> entries;
    for (uint32_t i = 0; i < list.Size(); ++i)
        entries.emplace_back(list[i].partner, list[i].index);
    return entries;
}

TEST(UserListTest, RemovalMovesTheLastEntryAndRepairsItsPartner)
{
    UserList a(nullptr), b(nullptr), c(nullptr);
    UserListNode::AddMutualLink(a, b);
    UserListNode::AddMutualLink(a, c);
    EXPECT_EQ(Entries(a), (std::vector<EntryView>{{&b, 0}, {&c, 0}}));
    EXPECT_EQ(Entries(b), (std::vector<EntryView>{{&a, 0}}));
    // The index is 1 because c was linked second and so sits in slot 1 of a.
    EXPECT_EQ(Entries(c), (std::vector<EntryView>{{&a, 1}}));

    // The last entry, c, fills the hole at slot 0, so c's stored index must drop from 1 to 0. Left
    // at 1, it would point past the end of a.
    a.RemoveEntry(0);
    EXPECT_EQ(Entries(a), (std::vector<EntryView>{{&c, 0}}));
    EXPECT_EQ(Entries(c), (std::vector<EntryView>{{&a, 0}}));
    // Removal takes out one side only; the caller breaks the other.
    b.RemoveEntry(0);

    // Now a holds c in slot 0 and b in slot 1. Unlike RemoveEntry, Clear also takes out the
    // partner's side, as the empty c shows.
    UserListNode::AddMutualLink(a, b);
    a.Clear();
    EXPECT_EQ(a.Size(), 0u);
    EXPECT_EQ(Entries(c), (std::vector<EntryView>{}));
}

TEST(UserListTest, NodesLinkIntoOneListAtATime)
{
    UserList first(nullptr), second(nullptr);
    UserListNode x(nullptr), y(nullptr);
    x.SetTarget(first);
    y.SetTarget(first);
    EXPECT_EQ(Entries(first), (std::vector<EntryView>{{&x, -1}, {&y, -1}}));
    // Retargeting unlinks x from slot 0 of the first list, so y moves down from slot 1 and its own
    // index follows.
    x.SetTarget(second);
    EXPECT_EQ(Entries(first), (std::vector<EntryView>{{&y, -1}}));
    EXPECT_EQ(y.GetIndex(), 0);
    EXPECT_EQ(x.GetTarget(), &second);

    first.Clear();
    EXPECT_FALSE(y.IsLinked());
    EXPECT_EQ(y.GetIndex(), -1);
    x.Clear();
    EXPECT_EQ(second.Size(), 0u);
}

TEST(UserListTest, DestroyingEitherSideBreaksItsLinks)
{
    UserList survivor(nullptr);
    UserListNode node(nullptr);
    {
        // Dies at the end of the block while linked to both a list and a node, so its destructor
        // has to unlink both kinds of partner.
        UserList gone(nullptr);
        UserListNode::AddMutualLink(survivor, gone);
        node.SetTarget(gone);
    }
    EXPECT_EQ(survivor.Size(), 0u);
    EXPECT_FALSE(node.IsLinked());
    {
        UserListNode goneNode(nullptr);
        goneNode.SetTarget(survivor);
    }
    EXPECT_EQ(survivor.Size(), 0u);
}

class UserListNotifyTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
    ovrintest::ObjectSweeper m_Sweeper;
};

TEST_F(UserListNotifyTest, EveryPartnerOwnerIsToldLastEntryFirst)
{
    std::vector<ComponentRuleProbe*> probes;
    // Held by pointer because the list stores node addresses, which must stay the same while the
    // vector grows.
    std::vector<std::unique_ptr<UserListNode>> nodes;
    UserList asset(nullptr);
    for (const char* name : {"A", "B", "C"})
    {
        GameObject& gameObject = m_Sweeper.MakeGameObject(name);
        std::string error;
        auto* probe = static_cast<ComponentRuleProbe*>(
            AddComponentChecked(gameObject, ComponentRuleProbe::kClassID, nullptr, error));
        probes.push_back(probe);
        nodes.push_back(std::make_unique<UserListNode>(probe));
        nodes.back()->SetTarget(asset);
    }
    // Drops whatever was recorded during setup, so that only the walk's messages are compared.
    ovrintest::ProbeEvents().clear();
    asset.NotifyAll(kMsgOnDidModifyMotion);
    EXPECT_EQ(ovrintest::ProbeEvents(), (std::vector<std::string>{"C.OnDidModifyMotion", "B.OnDidModifyMotion",
                                                                   "A.OnDidModifyMotion"}));

    // A handler that clears the list ends the walk after itself.
    ovrintest::OnProbeMessage() = [&](ComponentRuleProbe&) { asset.Clear(); };
    ovrintest::ProbeEvents().clear();
    asset.NotifyAll(kMsgOnDidModifyMotion);
    EXPECT_EQ(ovrintest::ProbeEvents(), (std::vector<std::string>{"C.OnDidModifyMotion"}));
    for (auto& node : nodes)
        EXPECT_FALSE(node->IsLinked());
}

// The list belongs to an object that a handler destroys, together with the list: the walk ends.
TEST_F(UserListNotifyTest, AHandlerThatDestroysTheListsOwnerEndsTheWalk)
{
    GameObject& ownerObject = m_Sweeper.MakeGameObject("Owner");
    std::string error;
    Component* owner = AddComponentChecked(ownerObject, ComponentRuleProbe::kClassID, nullptr, error);
    // Taken up front because the handler destroys the component, after which only the ID can be
    // used to ask whether it still exists.
    const int32_t ownerID = owner->GetInstanceID();
    auto list = std::make_unique<UserList>(owner);
    std::vector<std::unique_ptr<UserListNode>> nodes;
    for (const char* name : {"A", "B", "C"})
    {
        GameObject& gameObject = m_Sweeper.MakeGameObject(name);
        auto* probe = AddComponentChecked(gameObject, ComponentRuleProbe::kClassID, nullptr, error);
        nodes.push_back(std::make_unique<UserListNode>(probe));
        nodes.back()->SetTarget(*list);
    }
    ovrintest::OnProbeMessage() = [&](ComponentRuleProbe&) {
        DestroyObjectImmediate(Object::FindByInstanceIDUnlocked(ownerID));
        // Frees the list while its own NotifyAll is still running, so the walk must not touch the
        // list again once the handler returns.
        list.reset();
    };
    ovrintest::ProbeEvents().clear();
    list->NotifyAll(kMsgOnDidModifyMotion);
    ovrintest::OnProbeMessage() = nullptr;
    std::vector<std::string> told;
    // Keeps only the walk's message, as other events may be recorded while the owner is destroyed.
    for (const std::string& event : ovrintest::ProbeEvents())
        if (event.find("OnDidModifyMotion") != std::string::npos)
            told.push_back(event);
    EXPECT_EQ(told, (std::vector<std::string>{"C.OnDidModifyMotion"}));
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(ownerID), nullptr);
    for (auto& node : nodes)
        EXPECT_FALSE(node->IsLinked());
}
}
