#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "tests/ObjectModel/EngineTestSupport.h"
#include "tests/ObjectModel/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ovrintest::SceneEvents;
using ovrintest::TestScene;

namespace
{
using Events = std::vector<std::string>;

class BehaviourTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }

    // An enabled probe on its own active game object, joined with the queue index.
    UpdateProbe& MakeProbe(const char* name, int queueIndex = 0, bool fixed = false)
    {
        GameObject& gameObject = scene.MakeGameObject(name);
        UpdateProbe& probe = scene.MakeDetached<UpdateProbe>();
        probe.queueIndex = queueIndex;
        probe.joinsFixedUpdate = fixed;
        gameObject.AddComponentInternal(probe);
        gameObject.Activate();
        return probe;
    }
    static Events RunPass()
    {
        SceneEvents().clear();
        GetBehaviourManager()->Update();
        return SceneEvents();
    }

    TestScene scene;
};

TEST_F(BehaviourTest, QueuesRunByAscendingIndexThenInJoinOrder)
{
    MakeProbe("ten", 10, true);
    MakeProbe("minusFive", -5, true);
    MakeProbe("native", -1, true);
    MakeProbe("alsoNative", -1, true);
    SceneEvents().clear();

    GetFixedBehaviourManager()->Update();

    EXPECT_EQ(SceneEvents(), (Events{"minusFive.FixedUpdate", "native.FixedUpdate", "alsoNative.FixedUpdate",
                                     "ten.FixedUpdate"}));
}

TEST_F(BehaviourTest, DisablingDuringThePassSkipsWhatHasNotRunYet)
{
    UpdateProbe& first = MakeProbe("first");
    UpdateProbe& second = MakeProbe("second");
    UpdateProbe& third = MakeProbe("third");
    first.onUpdate = [&] {
        first.SetEnabled(false);
        third.SetEnabled(false);
    };

    EXPECT_EQ(RunPass(), (Events{"first.Update", "second.Update"}));
    EXPECT_EQ(RunPass(), (Events{"second.Update"}));
    EXPECT_FALSE(first.IsAddedToManager());
    static_cast<void>(second);
}

// The fixed pass runs inside an update: a member that leaves there is skipped by both passes.
TEST_F(BehaviourTest, LeavingDuringANestedPassOfAnotherListIsSkippedByBoth)
{
    UpdateProbe& first = MakeProbe("first", 0, true);
    UpdateProbe& second = MakeProbe("second", 0, true);
    MakeProbe("third");
    first.onUpdate = [&] { GetFixedBehaviourManager()->Update(); };
    first.onFixedUpdate = [&] { second.SetEnabled(false); };

    EXPECT_EQ(RunPass(), (Events{"first.Update", "first.FixedUpdate", "third.Update"}));
    first.onUpdate = nullptr;
    EXPECT_EQ(RunPass(), (Events{"first.Update", "third.Update"}));
}

TEST_F(BehaviourTest, JoiningDuringThePassRunsFromTheNextOne)
{
    UpdateProbe& first = MakeProbe("first");
    UpdateProbe& later = MakeProbe("later");
    UpdateProbe& rejoined = MakeProbe("rejoined");
    later.SetEnabled(false);
    first.onUpdate = [&] {
        later.SetEnabled(true);
        rejoined.SetEnabled(false);
        rejoined.SetEnabled(true);
        first.onUpdate = nullptr;
    };

    EXPECT_EQ(RunPass(), (Events{"first.Update"}));
    EXPECT_EQ(RunPass(), (Events{"first.Update", "later.Update", "rejoined.Update"}));
}

TEST_F(BehaviourTest, APassWithoutChangesKeepsMembersAndOrder)
{
    MakeProbe("a");
    MakeProbe("b");
    const Events once = RunPass();
    EXPECT_EQ(RunPass(), once);
    EXPECT_EQ(once, (Events{"a.Update", "b.Update"}));
}

TEST_F(BehaviourTest, SetEnabledWithTheCurrentValueDoesNothingEvenWhenMembershipIsStale)
{
    UpdateProbe& probe = MakeProbe("stale");
    probe.UpdateManagerMembership(false);
    ASSERT_TRUE(probe.GetEnabled());

    probe.SetEnabled(true);

    EXPECT_FALSE(probe.IsAddedToManager());
    EXPECT_TRUE(RunPass().empty());
}

TEST_F(BehaviourTest, DeactivatingTheGameObjectLeavesTheListsAndKeepsTheFlag)
{
    UpdateProbe& probe = MakeProbe("toggled");
    GameObject& gameObject = probe.GetGameObject();

    gameObject.SetActive(false);
    EXPECT_TRUE(probe.GetEnabled());
    EXPECT_FALSE(probe.IsAddedToManager());
    EXPECT_TRUE(RunPass().empty());

    gameObject.SetActive(true);
    EXPECT_EQ(RunPass(), (Events{"toggled.Update"}));
}

TEST_F(BehaviourTest, EnablingOnAnInactiveGameObjectOnlyStoresTheFlag)
{
    GameObject& gameObject = scene.MakeGameObject("asleep");
    UpdateProbe& probe = scene.AddComponent<UpdateProbe>(gameObject);
    probe.SetEnabled(false);
    probe.SetEnabled(true);
    EXPECT_FALSE(probe.IsAddedToManager());
    gameObject.Activate();
    EXPECT_TRUE(probe.IsAddedToManager());
}

TEST_F(BehaviourTest, DestroyedManagerUnlinksItsNodes)
{
    UpdateProbe& probe = scene.MakeDetached<UpdateProbe>();
    {
        LateBehaviourManager manager;
        manager.AddBehaviour(probe.updateNode, 3);
        manager.AddBehaviour(probe.updateNode, 3);
        EXPECT_EQ(manager.CountMembers(), 1u);
    }
    EXPECT_FALSE(probe.updateNode.IsInList());
}

TEST_F(BehaviourTest, EnabledFlagIsOneBytePaddedToFour)
{
    UpdateProbe& probe = MakeProbe("saved");
    probe.SetEnabled(false);
    std::vector<uint8_t> bytes = ovrintest::WriteObject(probe);
    ASSERT_EQ(bytes.size(), 8u + 4u);
    EXPECT_EQ(bytes[8], 0);
    UpdateProbe& copy = scene.MakeDetached<UpdateProbe>();
    bytes[8] = 1;
    ovrintest::ReadObject(copy, bytes);
    EXPECT_TRUE(copy.GetEnabled());
    EXPECT_EQ(copy.GetGameObjectPtr(), &probe.GetGameObject());
    copy.SetGameObjectInternal(nullptr);
}
}
