#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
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

// Members a, b, c, d join queue 0 in that order; the actor's first Update changes the lists. The
// passes keep the order of the circular lists they replaced: join order within a queue, a member
// that leaves before its turn skipped, one that joins (or leaves and joins again) run from the next
// pass at the end of its queue.
struct PassChangeCase
{
    const char* name;
    const char* actor;
    std::function<void(std::map<std::string, UpdateProbe*>&)> change;
    Events firstPass;
    Events secondPass;
};

TEST_F(BehaviourTest, ChangesDuringAPassKeepTheListOrder)
{
    using Probes = std::map<std::string, UpdateProbe*>;
    const auto rejoin = [](UpdateProbe* probe) {
        probe->SetEnabled(false);
        probe->SetEnabled(true);
    };
    const std::vector<PassChangeCase> cases = {
        {"leaving before its turn", "a", [](Probes& p) { p["c"]->SetEnabled(false); },
         {"a", "b", "d"}, {"a", "b", "d"}},
        {"leaving after its turn", "c", [](Probes& p) { p["a"]->SetEnabled(false); },
         {"a", "b", "c", "d"}, {"b", "c", "d"}},
        {"leaving itself", "b", [](Probes& p) { p["b"]->SetEnabled(false); },
         {"a", "b", "c", "d"}, {"a", "c", "d"}},
        {"rejoining after its turn", "b", [&](Probes& p) { rejoin(p["a"]); },
         {"a", "b", "c", "d"}, {"b", "c", "d", "a"}},
        {"rejoining before its turn", "b", [&](Probes& p) { rejoin(p["d"]); },
         {"a", "b", "c"}, {"a", "b", "c", "d"}},
        {"rejoining itself", "b", [&](Probes& p) { rejoin(p["b"]); },
         {"a", "b", "c", "d"}, {"a", "c", "d", "b"}},
        {"most leave and one rejoins", "a",
         [&](Probes& p) {
             for (const char* name : {"b", "c", "d"})
                 p[name]->SetEnabled(false);
             p["c"]->SetEnabled(true);
         },
         {"a"}, {"a", "c"}},
        {"moving to an earlier queue", "b",
         [&](Probes& p) {
             p["d"]->queueIndex = -1;
             rejoin(p["d"]);
         },
         {"a", "b", "c"}, {"d", "a", "b", "c"}},
        {"moving to a later queue after its turn", "b",
         [&](Probes& p) {
             p["a"]->queueIndex = 5;
             rejoin(p["a"]);
         },
         {"a", "b", "c", "d"}, {"b", "c", "d", "a"}},
        // The inner pass takes the rejoined member in (the array grows under the outer walk) and
        // runs the whole queue; the outer one goes on with what it had not run.
        {"a nested pass after rejoining", "b",
         [&](Probes& p) {
             rejoin(p["a"]);
             GetBehaviourManager()->Update();
         },
         {"a", "b", "b", "c", "d", "a", "c", "d"}, {"b", "c", "d", "a"}},
        {"destroyed before its turn", "b", [](Probes& p) { DestroyObjectImmediate(p["c"]->GetGameObjectPtr()); },
         {"a", "b", "d"}, {"a", "b", "d"}},
        {"destroyed with its own game object", "b", [](Probes& p) { DestroyObjectImmediate(p["b"]->GetGameObjectPtr()); },
         {"a", "b", "c", "d"}, {"a", "c", "d"}},
    };
    for (const PassChangeCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        TestScene rowScene;
        Probes probes;
        for (const char* name : {"a", "b", "c", "d"})
        {
            GameObject& gameObject = rowScene.MakeGameObject(name);
            UpdateProbe& probe = rowScene.MakeDetached<UpdateProbe>();
            gameObject.AddComponentInternal(probe);
            gameObject.Activate();
            probes[name] = &probe;
        }
        UpdateProbe* actor = probes[row.actor];
        actor->onUpdate = [&probes, &row, actor] {
            Probes& members = probes;
            const PassChangeCase& change = row;
            actor->onUpdate = nullptr; // destroys this closure: its captures were copied above
            change.change(members);
        };
        const auto names = [](const Events& events) {
            Events shown;
            for (const std::string& event : events)
                shown.push_back(event.substr(0, event.find('.')));
            return shown;
        };
        EXPECT_EQ(names(RunPass()), row.firstPass);
        EXPECT_EQ(names(RunPass()), row.secondPass);
    }
}

// Members that leave between passes leave holes; closing them keeps the order, and the manager
// counts only members.
TEST_F(BehaviourTest, LeavingBetweenPassesKeepsTheOrderOfTheRest)
{
    std::vector<UpdateProbe*> probes;
    for (const char* name : {"a", "b", "c", "d", "e"})
        probes.push_back(&MakeProbe(name));
    RunPass();
    probes[1]->SetEnabled(false);
    EXPECT_EQ(GetBehaviourManager()->CountMembers(), 4u);
    probes[3]->SetEnabled(false);
    probes[0]->SetEnabled(false);
    probes[1]->SetEnabled(true);
    EXPECT_EQ(GetBehaviourManager()->CountMembers(), 3u);
    EXPECT_EQ(RunPass(), (Events{"c.Update", "e.Update", "b.Update"}));
    probes[0]->SetEnabled(true);
    EXPECT_EQ(RunPass(), (Events{"c.Update", "e.Update", "b.Update", "a.Update"}));
}

// A list longer than the pass looks ahead: members that leave near its start, in its middle and
// among its last are skipped and the rest keep their order; one that joins runs from the next pass.
TEST_F(BehaviourTest, ALongListSkipsWhatLeavesAnywhereAndKeepsItsOrder)
{
    const int count = 60;
    std::vector<std::string> names;
    std::vector<UpdateProbe*> probes;
    for (int i = 0; i < count; ++i)
    {
        names.push_back("p" + std::to_string(i));
        probes.push_back(&MakeProbe(names.back().c_str()));
    }
    // p0 has run when p1 makes it leave; the others have not.
    const std::vector<int> leaving = {0, 2, 5, 30, 45, 50, 58, 59};
    probes[42]->SetEnabled(false);
    probes[1]->onUpdate = [&] {
        for (int index : leaving)
            probes[size_t(index)]->SetEnabled(false);
        probes[42]->SetEnabled(true);
        probes[1]->onUpdate = nullptr;
    };
    Events first, second;
    for (int i = 0; i < count; ++i)
    {
        const bool left = std::find(leaving.begin(), leaving.end(), i) != leaving.end();
        if (i != 42 && (!left || i == 0))
            first.push_back(names[size_t(i)] + ".Update");
        if (i != 42 && !left)
            second.push_back(names[size_t(i)] + ".Update");
    }
    second.push_back("p42.Update");
    EXPECT_EQ(RunPass(), first);
    EXPECT_EQ(RunPass(), second);
}

// The same past the length from which a pass loads targets ahead, with members that are only calls.
struct CountedMember
{
    size_t index;
    std::vector<size_t>* ran;
    std::function<void()> onCall;
};
void RunCountedMember(void* target, const void*)
{
    CountedMember& member = *static_cast<CountedMember*>(target);
    member.ran->push_back(member.index);
    if (member.onCall)
        member.onCall();
}

TEST_F(BehaviourTest, AListLongerThanThePassLooksAheadKeepsItsOrder)
{
    const size_t count = 20000;
    std::vector<size_t> ran;
    std::vector<CountedMember> members(count);
    std::vector<BehaviourListNode> nodes(count);
    BehaviourManager manager;
    for (size_t i = 0; i < count; ++i)
    {
        members[i] = {i, &ran, nullptr};
        manager.AddBehaviour(nodes[i], 0, {&RunCountedMember, &members[i], nullptr});
    }
    const std::vector<size_t> leaving = {0, 2, 100, count / 2, count - 20, count - 16, count - 2, count - 1};
    const size_t rejoining = 5;
    nodes[rejoining].RemoveFromList();
    members[1].onCall = [&] {
        for (size_t index : leaving)
            nodes[index].RemoveFromList();
        manager.AddBehaviour(nodes[rejoining], 0, {&RunCountedMember, &members[rejoining], nullptr});
        members[1].onCall = nullptr;
    };
    std::vector<size_t> first, second;
    for (size_t i = 0; i < count; ++i)
    {
        const bool left = std::find(leaving.begin(), leaving.end(), i) != leaving.end();
        if (i != rejoining && (!left || i == 0))
            first.push_back(i);
        if (i != rejoining && !left)
            second.push_back(i);
    }
    second.push_back(rejoining);
    manager.Update();
    EXPECT_EQ(ran, first);
    ran.clear();
    manager.Update();
    EXPECT_EQ(ran, second);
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

// Calls of the pass that record their data's name, throw, or take what was thrown.
Events& CallEvents()
{
    static Events s_Events;
    return s_Events;
}
void RecordCall(void*, const void* data)
{
    CallEvents().push_back(static_cast<const char*>(data));
}
void ThrowFromCall(void*, const void* data)
{
    throw std::runtime_error(static_cast<const char*>(data));
}
void TakeThrownCall(void*, const void* data)
{
    try
    {
        throw;
    }
    catch (const std::runtime_error& error)
    {
        CallEvents().push_back(std::string("caught ") + error.what() + " for " + static_cast<const char*>(data));
    }
}

TEST_F(BehaviourTest, AnExceptionOutOfACallGoesToItsHandlerAndThePassGoesOnOrElseLeavesThePass)
{
    UpdateProbe& first = scene.MakeDetached<UpdateProbe>();
    UpdateProbe& thrower = scene.MakeDetached<UpdateProbe>();
    UpdateProbe& last = scene.MakeDetached<UpdateProbe>();
    BehaviourManager manager;
    manager.AddBehaviour(first.updateNode, 0, {&RecordCall, &first, "first"});
    manager.AddBehaviour(thrower.updateNode, 0, {&ThrowFromCall, &thrower, "thrower", &TakeThrownCall});
    manager.AddBehaviour(last.updateNode, 0, {&RecordCall, &last, "last"});
    CallEvents().clear();
    manager.Update();
    EXPECT_EQ(CallEvents(), (Events{"first", "caught thrower for thrower", "last"}));

    // Without a handler the exception leaves the pass; the next pass walks the whole list again.
    thrower.updateNode.SetUpdateCall({&ThrowFromCall, &thrower, "unhandled"});
    CallEvents().clear();
    EXPECT_THROW(manager.Update(), std::runtime_error);
    EXPECT_EQ(CallEvents(), (Events{"first"}));
    thrower.updateNode.SetUpdateCall({&RecordCall, &thrower, "thrower"});
    CallEvents().clear();
    manager.Update();
    EXPECT_EQ(CallEvents(), (Events{"first", "thrower", "last"}));
}

// A call that leaves the list, or replaces its own call, and then throws is handled by the handler
// it was called with; the pass goes on with the next member.
void LeaveThenThrow(void* target, const void* data)
{
    static_cast<UpdateProbe*>(target)->updateNode.RemoveFromList();
    ThrowFromCall(target, data);
}
void ReplaceThenThrow(void* target, const void* data)
{
    static_cast<UpdateProbe*>(target)->updateNode.SetUpdateCall({&RecordCall, target, "replaced"});
    ThrowFromCall(target, data);
}

TEST_F(BehaviourTest, ACallThatLeavesOrIsReplacedBeforeItThrowsStillGoesToItsHandler)
{
    for (BehaviourUpdateCall::Function call : {&LeaveThenThrow, &ReplaceThenThrow})
    {
        UpdateProbe& thrower = scene.MakeDetached<UpdateProbe>();
        UpdateProbe& last = scene.MakeDetached<UpdateProbe>();
        BehaviourManager manager;
        manager.AddBehaviour(thrower.updateNode, 0, {call, &thrower, "thrower", &TakeThrownCall});
        manager.AddBehaviour(last.updateNode, 0, {&RecordCall, &last, "last"});
        CallEvents().clear();
        manager.Update();
        EXPECT_EQ(CallEvents(), (Events{"caught thrower for thrower", "last"}));
        CallEvents().clear();
        manager.Update();
        EXPECT_EQ(CallEvents(), call == &LeaveThenThrow ? Events{"last"} : (Events{"replaced", "last"}));
    }
}

// A node without a behaviour, listed without a call of its own, is a member with nothing to run.
TEST_F(BehaviourTest, ANodeWithoutABehaviourOrACallRunsNothing)
{
    UpdateProbe& last = scene.MakeDetached<UpdateProbe>();
    BehaviourListNode ownerless;
    BehaviourManager manager;
    manager.AddBehaviour(ownerless, 0);
    manager.AddBehaviour(last.updateNode, 0, {&RecordCall, &last, "last"});
    CallEvents().clear();
    manager.Update();
    EXPECT_EQ(CallEvents(), Events{"last"});
    EXPECT_EQ(manager.CountMembers(), 2u);
    ownerless.SetUpdateCall({&RecordCall, nullptr, "ownerless"});
    CallEvents().clear();
    manager.Update();
    EXPECT_EQ(CallEvents(), (Events{"ownerless", "last"}));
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

// Members whose function has a run step: the step takes adjacent ones in one call, each frame its
// own but for a member with a change to make, which it calls through the run as the function does.
struct RunMember
{
    std::string name;
    std::function<void()> onCall; // once
    bool throwsInTheStepsOwnFrame = false;
};
void CallRunMember(void* target, const void* data)
{
    if (target == nullptr)
    {
        CallEvents().push_back(static_cast<const char*>(data));
        return;
    }
    RunMember& member = *static_cast<RunMember*>(target);
    CallEvents().push_back(member.name);
    if (member.throwsInTheStepsOwnFrame)
        throw std::runtime_error(member.name);
    if (std::function<void()> change = std::move(member.onCall))
        change();
}
size_t StepRunMembers(BehaviourUpdateRun run)
{
    CallEvents().push_back("(run");
    while (void* const target = run.Next())
    {
        RunMember* const member = static_cast<RunMember*>(target);
        if (member->onCall)
        {
            run.Call([member] { CallRunMember(member, nullptr); });
            continue;
        }
        try
        {
            CallRunMember(member, nullptr);
        }
        catch (...)
        {
            run.HandleException();
        }
    }
    return run.NextIndex();
}

class BehaviourRunTest : public BehaviourTest
{
protected:
    void TearDown() override { SetBehaviourRunStep(&CallRunMember, nullptr); }
};

// Members a, b, c, d (and whatever a row lists besides) join a queue; an actor's call changes the
// list once. With the run step the pass calls the same members in the same order as without it.
// Runs are found as a pass begins; one ends wherever the array no longer holds its function (a
// hole, another call, a member without a target) or at the end of what the pass began with, and
// what the array holds after it in that pass is called member by member.
struct RunChangeCase
{
    const char* name;
    std::vector<std::string> members; // "=x": a plain call between runs; "-x": no target
    const char* actor;
    std::function<void(std::map<std::string, BehaviourListNode>&, std::map<std::string, RunMember>&, BehaviourManager&)>
        change;
    Events firstPass;
    Events secondPass;
    std::vector<std::string> withoutHandler = {};
};

TEST_F(BehaviourRunTest, ARunStepCallsWhatTheFunctionWouldInTheSameOrder)
{
    using Nodes = std::map<std::string, BehaviourListNode>;
    using Members = std::map<std::string, RunMember>;
    const std::vector<std::string> abcd = {"a", "b", "c", "d"};
    const auto join = [](Nodes& nodes, Members& members, BehaviourManager& manager, const std::string& name) {
        RunMember& member = members[name];
        member.name = name;
        manager.AddBehaviour(nodes[name], 0, {&CallRunMember, &member, member.name.c_str(), &TakeThrownCall});
    };
    const auto thrower = [](const char* what) { return [what] { throw std::runtime_error(what); }; };
    const std::vector<RunChangeCase> cases = {
        {"a plain call between two runs", {"a", "b", "=s", "c", "d"}, nullptr, nullptr,
         {"(run", "a", "b", "s", "(run", "c", "d"}, {"(run", "a", "b", "s", "(run", "c", "d"}},
        {"a member without a target", {"a", "-none", "b"}, nullptr, nullptr, {"(run", "a", "none", "(run", "b"},
         {"(run", "a", "none", "(run", "b"}},
        {"a run at the array's end after plain calls", {"=r", "=s", "a", "b"}, nullptr, nullptr, {"r", "s", "(run", "a", "b"},
         {"r", "s", "(run", "a", "b"}},
        {"leaving (disabled) before its turn", abcd, "a", [](Nodes& n, Members&, BehaviourManager&) { n["c"].RemoveFromList(); },
         {"(run", "a", "b", "d"}, {"(run", "a", "b", "d"}},
        {"a plain call before a run leaving", {"=r", "=s", "a", "b"}, "a",
         [](Nodes& n, Members&, BehaviourManager&) { n["s"].RemoveFromList(); }, {"r", "s", "(run", "a", "b"},
         {"r", "(run", "a", "b"}},
        {"a plain call leaving between two runs", {"a", "=s", "c", "d"}, "a",
         [](Nodes& n, Members&, BehaviourManager&) { n["s"].RemoveFromList(); }, {"(run", "a", "(run", "c", "d"},
         {"(run", "a", "c", "d"}},
        {"leaving after its turn", abcd, "c", [](Nodes& n, Members&, BehaviourManager&) { n["a"].RemoveFromList(); },
         {"(run", "a", "b", "c", "d"}, {"(run", "b", "c", "d"}},
        {"replaced before its turn", abcd, "a",
         [](Nodes& n, Members& m, BehaviourManager&) { n["c"].SetUpdateCall({&RecordCall, &m["c"], "c replaced"}); },
         {"(run", "a", "b", "c replaced", "d"}, {"(run", "a", "b", "c replaced", "(run", "d"}},
        // The run found at c no longer holds its function when its turn comes.
        {"the start of a later run replaced", {"a", "=s", "c", "d"}, "a",
         [](Nodes& n, Members& m, BehaviourManager&) { n["c"].SetUpdateCall({&RecordCall, &m["c"], "c replaced"}); },
         {"(run", "a", "s", "c replaced", "d"}, {"(run", "a", "s", "c replaced", "(run", "d"}},
        {"a plain call replaced by the run's function", {"a", "=s", "c", "d"}, "a",
         [](Nodes& n, Members& m, BehaviourManager&) {
             n["s"].SetUpdateCall({&CallRunMember, &m["s"], m["s"].name.c_str(), &TakeThrownCall});
         },
         {"(run", "a", "s", "c", "d"}, {"(run", "a", "s", "c", "d"}},
        {"leaving and then throwing", abcd, "b",
         [&](Nodes& n, Members&, BehaviourManager&) {
             n["b"].RemoveFromList();
             thrower("b")();
         },
         {"(run", "a", "b", "caught b for b", "c", "d"}, {"(run", "a", "c", "d"}},
        {"replaced and then throwing", abcd, "b",
         [&](Nodes& n, Members& m, BehaviourManager&) {
             n["b"].SetUpdateCall({&RecordCall, &m["b"], "b replaced"});
             thrower("b")();
         },
         {"(run", "a", "b", "caught b for b", "c", "d"}, {"(run", "a", "b replaced", "(run", "c", "d"}},
        {"throwing without a handler", abcd, "b", [&](Nodes&, Members&, BehaviourManager&) { thrower("b")(); },
         {"(run", "a", "b", "left the pass: b"}, {"(run", "a", "b", "c", "d"}, {"b"}},
        {"joining during the pass", abcd, "b",
         [&](Nodes& n, Members& m, BehaviourManager& manager) { join(n, m, manager, "e"); },
         {"(run", "a", "b", "c", "d"}, {"(run", "a", "b", "c", "d", "e"}},
        // The inner pass takes the new members in (the array grows, and moves, under the outer
        // walk) and runs them all; the outer one goes on with what it had not run.
        {"a nested pass after joining", abcd, "b",
         [&](Nodes& n, Members& m, BehaviourManager& manager) {
             for (const char* name : {"e", "f", "g", "h", "i"})
                 join(n, m, manager, name);
             manager.Update();
         },
         {"(run", "a", "b", "(run", "a", "b", "c", "d", "e", "f", "g", "h", "i", "c", "d"},
         {"(run", "a", "b", "c", "d", "e", "f", "g", "h", "i"}},
        // What changes after the array moved reaches the outer walk: a member leaving, another's
        // call replaced.
        {"a nested pass after joining, then changes", abcd, "b",
         [&](Nodes& n, Members& m, BehaviourManager& manager) {
             for (const char* name : {"e", "f", "g", "h", "i"})
                 join(n, m, manager, name);
             manager.Update();
             n["c"].RemoveFromList();
             n["d"].SetUpdateCall({&RecordCall, &m["d"], "d replaced"});
         },
         {"(run", "a", "b", "(run", "a", "b", "c", "d", "e", "f", "g", "h", "i", "d replaced"},
         {"(run", "a", "b", "d replaced", "(run", "e", "f", "g", "h", "i"}},
        // A later run of the outer pass ends where that pass began, before the member the inner one
        // took in: after the array moved, the outer pass goes on member by member.
        {"a nested pass after joining, before a later run", {"a", "b", "=s", "c", "d"}, "b",
         [&](Nodes& n, Members& m, BehaviourManager& manager) {
             join(n, m, manager, "e");
             manager.Update();
         },
         {"(run", "a", "b", "(run", "a", "b", "s", "(run", "c", "d", "e", "s", "c", "d"},
         {"(run", "a", "b", "s", "(run", "c", "d", "e"}},
        // The second pass begins with room in the array for one more (three joined after four), and
        // a's second call takes one in by a nested pass: the outer pass still ends at g.
        {"a nested pass taking a member in where the array has room", abcd, "b",
         [&](Nodes& n, Members& m, BehaviourManager& manager) {
             for (const char* name : {"e", "f", "g"})
                 join(n, m, manager, name);
             m["a"].onCall = [&n, &m, &manager, &join] {
                 join(n, m, manager, "j");
                 manager.Update();
             };
         },
         {"(run", "a", "b", "c", "d"},
         {"(run", "a", "(run", "a", "b", "c", "d", "e", "f", "g", "j", "b", "c", "d", "e", "f", "g"}},
        // The inner pass walks the runs the outer one found; the next finds the new one.
        {"a nested pass after joining a plain call and a member", abcd, "b",
         [&](Nodes& n, Members& m, BehaviourManager& manager) {
             manager.AddBehaviour(n["p"], 0, {&RecordCall, nullptr, "p"});
             join(n, m, manager, "e");
             manager.Update();
         },
         {"(run", "a", "b", "(run", "a", "b", "c", "d", "p", "e", "c", "d"}, {"(run", "a", "b", "c", "d", "p", "(run", "e"}},
    };
    // A frame of the step's own that throws goes to the member's handler too, or out of the pass.
    const std::vector<RunChangeCase> ownFrameThrows = {
        {"thrown in the step's own frame", abcd, "c", nullptr, {"(run", "a", "b", "c", "caught c for c", "d"},
         {"(run", "a", "b", "c", "caught c for c", "d"}},
        {"thrown in the step's own frame without a handler", abcd, "c", nullptr, {"(run", "a", "b", "c", "left the pass: c"},
         {"(run", "a", "b", "c", "left the pass: c"}, {"c"}},
    };
    const auto withoutRuns = [](const Events& events) {
        Events calls;
        std::copy_if(events.begin(), events.end(), std::back_inserter(calls), [](const std::string& e) { return e != "(run"; });
        return calls;
    };
    for (const bool stepped : {true, false})
        for (const std::vector<RunChangeCase>* table : {&cases, &ownFrameThrows})
            for (const RunChangeCase& row : *table)
            {
                SCOPED_TRACE(std::string(row.name) + (stepped ? ", run step" : ", calls"));
                SetBehaviourRunStep(&CallRunMember, stepped ? &StepRunMembers : nullptr);
                Nodes nodes;
                Members members;
                BehaviourManager manager;
                for (const std::string& entry : row.members)
                {
                    const std::string name = entry[0] == '=' || entry[0] == '-' ? entry.substr(1) : entry;
                    members[name].name = name;
                    const bool handled = std::find(row.withoutHandler.begin(), row.withoutHandler.end(), name) ==
                                         row.withoutHandler.end();
                    if (entry[0] == '=')
                        manager.AddBehaviour(nodes[name], 0, {&RecordCall, nullptr, members[name].name.c_str()});
                    else
                        manager.AddBehaviour(nodes[name], 0,
                                             {&CallRunMember, entry[0] == '-' ? nullptr : &members[name],
                                              members[name].name.c_str(), handled ? &TakeThrownCall : nullptr});
                }
                if (table == &ownFrameThrows)
                    members[row.actor].throwsInTheStepsOwnFrame = true;
                else if (row.change)
                    members[row.actor].onCall = [&nodes, &members, &manager, &row] { row.change(nodes, members, manager); };
                const auto pass = [&] {
                    CallEvents().clear();
                    try
                    {
                        manager.Update();
                    }
                    catch (const std::runtime_error& error)
                    {
                        CallEvents().push_back(std::string("left the pass: ") + error.what());
                    }
                    return CallEvents();
                };
                const Events first = pass();
                const Events second = pass();
                EXPECT_EQ(stepped ? first : withoutRuns(first), stepped ? row.firstPass : withoutRuns(row.firstPass));
                EXPECT_EQ(stepped ? second : withoutRuns(second), stepped ? row.secondPass : withoutRuns(row.secondPass));
            }
}

// A step set, or taken back, while members are listed applies from the next pass.
TEST_F(BehaviourRunTest, AStepSetOrTakenBackAppliesFromTheNextPass)
{
    std::map<std::string, RunMember> members;
    std::map<std::string, BehaviourListNode> nodes;
    BehaviourManager manager;
    for (const char* name : {"a", "b"})
    {
        members[name].name = name;
        manager.AddBehaviour(nodes[name], 0, {&CallRunMember, &members[name], members[name].name.c_str()});
    }
    const auto pass = [&] {
        CallEvents().clear();
        manager.Update();
        return CallEvents();
    };
    EXPECT_EQ(pass(), (Events{"a", "b"}));
    SetBehaviourRunStep(&CallRunMember, &StepRunMembers);
    EXPECT_EQ(pass(), (Events{"(run", "a", "b"}));
    SetBehaviourRunStep(&CallRunMember, nullptr);
    EXPECT_EQ(pass(), (Events{"a", "b"}));
}

// Runs among enough plain members that the pass loads targets ahead: every member once, in order,
// runs in the middle and at the very end of the array included. Index 0 is a plain member.
std::vector<int>& CalledIndices()
{
    static std::vector<int> s_Indices;
    return s_Indices;
}
void RecordIndex(void* target, const void*)
{
    CalledIndices().push_back(*static_cast<int*>(target));
}
// Runs' members are recorded negated after their run's 0.
void RecordRunIndex(void* target, const void*)
{
    CalledIndices().push_back(-*static_cast<int*>(target));
}
size_t StepIndexRun(BehaviourUpdateRun run)
{
    CalledIndices().push_back(0);
    while (void* const target = run.Next())
        RecordRunIndex(target, nullptr);
    return run.NextIndex();
}

TEST_F(BehaviourRunTest, RunsAmongManyPlainMembersCallEachMemberOnceInOrder)
{
    SetBehaviourRunStep(&RecordRunIndex, &StepIndexRun);
    const int count = 20000;
    const auto inRun = [](int index) { return (index >= 9000 && index < 9003) || index == 12000 || index >= count - 5; };
    std::vector<int> indices(count);
    std::vector<BehaviourListNode> nodes(count);
    BehaviourManager manager;
    std::vector<int> expected;
    for (int i = 0; i < count; ++i)
    {
        indices[size_t(i)] = i;
        const bool stepped = inRun(i);
        manager.AddBehaviour(nodes[size_t(i)], 0, {stepped ? &RecordRunIndex : &RecordIndex, &indices[size_t(i)]});
        if (stepped && !inRun(i - 1))
            expected.push_back(0);
        expected.push_back(stepped ? -i : i);
    }
    CalledIndices().clear();
    manager.Update();
    EXPECT_EQ(CalledIndices(), expected);
    SetBehaviourRunStep(&RecordRunIndex, nullptr);
}
