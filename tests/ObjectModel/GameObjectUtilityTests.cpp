/*
 * Checks creation, destruction, broadcasts, display text and the search count by acting on real
 * game objects and comparing the outcome with an expected list. The evidence travels by two
 * routes: event callbacks that append to a local vector, and the ComponentRuleProbe component,
 * whose events land in the shared ProbeEvents log and whose message hook is OnProbeMessage. That
 * log can hold entries from the setup, so tests clear it just before the act they measure.
 * Instance IDs are copied out before a destruction, because afterwards a lookup by ID is the way
 * to tell that an object is gone without touching its memory.
 */
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"

#include "Runtime/ObjectModel/BaseClasses/ObjectBuckets.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/CloneObject.h"
#include "Runtime/ObjectModel/GameObjects/ComponentSearchEdits.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/ObjectModel/GameObjectUtilityTestFixture.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using GameObjectUtilityTest = ovrintest::GameObjectUtilityFixture;

// Adding

TEST_F(GameObjectUtilityTest, ASecondTransformIsRefusedWhenProducedDirectly)
{
    // MakeGameObject already supplies a Transform, so the request below for class 4 is for a
    // second one.
    GameObject& gameObject = m_Sweeper.MakeGameObject("Twice");
    std::string error;
    // A refusal shows in two ways, a null result and a reason in error. The count of 1 afterwards
    // proves that the list was not extended before the refusal.
    EXPECT_EQ(AddComponentProduce(gameObject, 4, nullptr, nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add a Transform component because one is already added.");
    EXPECT_EQ(gameObject.GetComponentCount(), 1);
}

TEST_F(GameObjectUtilityTest, CreatedGameObjectsAreActiveBeforeTheirComponentsArrive)
{
    // The component names form a variadic list closed by nullptr; leaving the terminator out would
    // make the callee read past the arguments.
    GameObject* active = m_Sweeper.Keep(CreateActiveGameObjectWithComponents("Active", "ComponentRuleProbe", nullptr));
    ASSERT_NE(active, nullptr);
    auto* probe = static_cast<ComponentRuleProbe*>(active->FindComponentOfClassID(ComponentRuleProbe::kClassID));
    ASSERT_NE(probe, nullptr);
    // The first mode is what tells the two creations apart: 8 here, where the game object was
    // already active, and 0 for the inactive one below. The second is 4 in both.
    EXPECT_EQ(probe->afterLoadModes, (std::vector<int>{8, 4}));

    // The same component on an inactive game object with hide flags. The flags are given for the
    // game object, and the last check expects the component to carry them as well.
    GameObject* hidden =
        m_Sweeper.Keep(CreateGameObjectWithComponentList("Hidden", 0, kHideInHierarchy, "ComponentRuleProbe", nullptr));
    auto* hiddenProbe = static_cast<ComponentRuleProbe*>(hidden->FindComponentOfClassID(ComponentRuleProbe::kClassID));
    EXPECT_FALSE(hidden->IsActiveInHierarchy());
    EXPECT_EQ(hiddenProbe->afterLoadModes, (std::vector<int>{0, 4}));
    EXPECT_EQ(hiddenProbe->GetHideFlags(), unsigned(kHideInHierarchy));
}

TEST_F(GameObjectUtilityTest, ScriptCreatedGameObjectsAreActiveWithATransform)
{
    // A null name is valid input and gives the default name, while a given name is kept as it is.
    // Both rows must end with a Transform although none was asked for.
    struct Row
    {
        const char* name;
        const char* expected;
    };
    for (const Row& row : {Row{nullptr, "New Game Object"}, Row{"Player", "Player"}})
    {
        GameObject* gameObject = m_Sweeper.Keep(CreateGameObjectFromScript(row.name));
        ASSERT_NE(gameObject, nullptr);
        EXPECT_STREQ(gameObject->GetName(), row.expected);
        EXPECT_TRUE(gameObject->IsActiveInHierarchy());
        EXPECT_EQ(ComponentNames(*gameObject), (std::vector<std::string>{"Transform"}));
    }
}

// Removing and destroying

TEST_F(GameObjectUtilityTest, ATransformDestroyedOnItsOwnLeavesNoLinkToItBehind)
{
    // Builds the chain Top > Middle > Bottom, so that the transform destroyed below has both a
    // parent and a child holding links to it.
    GameObject& top = m_Sweeper.MakeGameObject("Top");
    GameObject& middle = m_Sweeper.MakeGameObject("Middle", true, &top);
    GameObject& bottom = m_Sweeper.MakeGameObject("Bottom", true, &middle);
    Transform* middleTransform = middle.FindTransform();
    ASSERT_EQ(bottom.FindTransform()->GetParent(), middleTransform);
    ASSERT_EQ(top.FindTransform()->GetChildrenCount(), 1);

    // Only the component goes; Middle itself stays alive with an empty list. Its transform has to
    // leave Top's child list and Bottom's parent link, or both neighbours would point at freed
    // memory. Bottom becomes a root and is not handed up to Top.
    DestroyObjectImmediate(middleTransform, 1);
    EXPECT_EQ(middle.GetComponentCount(), 0);
    EXPECT_EQ(top.FindTransform()->GetChildrenCount(), 0);
    EXPECT_EQ(bottom.FindTransform()->GetParent(), nullptr);
}

TEST_F(GameObjectUtilityTest, ASingleComponentIsDeactivatedPreparedRemovedAndDeleted)
{
    GameObject& gameObject = m_Sweeper.MakeGameObject("Single");
    auto* probe = static_cast<ComponentRuleProbe*>(Add(gameObject, "ComponentRuleProbe"));
    ASSERT_NE(probe, nullptr);
    // The ID has to be read while the probe still exists; after the destruction its pointer may
    // not be followed.
    const int32_t id = probe->GetInstanceID();
    ovrintest::ProbeEvents().clear();
    DestroyObjectImmediate(probe);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(id), nullptr);
    // The prefixes prove the order. The deactivation is logged under "Single", so the probe was
    // still attached then, while the destruction is logged under "(detached)", so it had left the
    // component list before it was deleted.
    EXPECT_EQ(ovrintest::ProbeEvents(), (std::vector<std::string>{"Single.Deactivate:2", "(detached).Destroyed"}));
    EXPECT_EQ(ComponentNames(gameObject), (std::vector<std::string>{"Transform"}));

    // One that destroys itself while being deactivated ends the operation quietly.
    auto* selfDestroying = static_cast<ComponentRuleProbe*>(Add(gameObject, "ComponentRuleProbe"));
    // The handler re-enters DestroyObjectImmediate for the same object from inside the outer
    // call's deactivation step. The outer call must cope with its target being destroyed under it,
    // so the checks afterwards go through the game object and the log, not through the probe
    // pointer.
    selfDestroying->onDeactivate = [](ComponentRuleProbe& self) { DestroyObjectImmediate(&self); };
    ovrintest::LogCapture log;
    DestroyObjectImmediate(selfDestroying);
    EXPECT_EQ(log.EntryCount(), 0u);
    EXPECT_EQ(ComponentNames(gameObject), (std::vector<std::string>{"Transform"}));

    // Detached components are prepared and deleted at once.
    auto* detached = CreateObjectFromCode<ComponentRuleProbe>();
    // This probe never had a game object, so there is no list to take it from, and destruction
    // must not rely on finding an owner.
    const int32_t detachedID = detached->GetInstanceID();
    DestroyObjectImmediate(detached);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(detachedID), nullptr);
}

TEST_F(GameObjectUtilityTest, AHierarchyIsDestroyedDeepestFirstComponentsBeforeTheirGameObject)
{
    std::vector<std::string> order;
    // Writes one entry for each destroyed object, with the vector arriving as userData. A
    // component has its entry built from its game object's name, which works because the game
    // object outlives its components; the ".component" suffix tells the two kinds apart.
    auto recordDestroy = [](void* userData, Object* sender, int) {
        auto* events = static_cast<std::vector<std::string>*>(userData);
        const char* what = ObjectCast<GameObject>(sender) != nullptr ? "" : ".component";
        Component* component = ObjectCast<Component>(sender);
        const char* name = component != nullptr ? component->GetGameObject().GetName() : sender->GetName();
        events->push_back(std::string(name) + what);
    };
    // The tree is Root with children A and B, and A1 below A. The uneven depth separates a
    // depth-first order from a level-by-level one, which would put B before A1's parent was
    // finished.
    GameObject& root = m_Sweeper.MakeGameObject("Root");
    GameObject& a = m_Sweeper.MakeGameObject("A", true, &root);
    GameObject& b = m_Sweeper.MakeGameObject("B", true, &root);
    GameObject& a1 = m_Sweeper.MakeGameObject("A1", true, &a);
    for (GameObject* gameObject : {&root, &a, &b, &a1})
    {
        // Both the game object and its transform report to the same vector, so their relative
        // order is recorded too.
        gameObject->AddEventCallback(recordDestroy, &order);
        gameObject->FindTransform()->AddEventCallback(recordDestroy, &order);
    }
    const int32_t ids[] = {root.GetInstanceID(), a.GetInstanceID(), b.GetInstanceID(), a1.GetInstanceID()};
    DestroyObjectImmediate(&root);
    // Children go in list order, each with its whole subtree before the next: A1, then A, then B,
    // and Root last. Within one game object the transform's entry comes first.
    EXPECT_EQ(order, (std::vector<std::string>{"A1.component", "A1", "A.component", "A", "B.component", "B",
                                               "Root.component", "Root"}));
    for (int32_t id : ids)
        EXPECT_EQ(Object::FindByInstanceIDUnlocked(id), nullptr);
}

// Damaged child lists can reach a game object twice, from one parent or from two: it is destroyed
// once, at its first place. Also when the batch's IDs lie far apart, as a game object read with a
// file's ID does from the transform made for it.
TEST_F(GameObjectUtilityTest, AGameObjectReachedTwiceIsDestroyedOnceAtItsFirstPlace)
{
    enum Damage
    {
        kListedTwiceByItsParent,
        kListedAlsoByASibling,
        kListedTwiceWithIDsFarApart
    };
    // All three forms of damage must give the same order, so the expected list is shared and the
    // damage value is printed on failure.
    for (Damage damage : {kListedTwiceByItsParent, kListedAlsoByASibling, kListedTwiceWithIDsFarApart})
    {
        std::vector<std::string> order;
        auto recordDestroy = [](void* userData, Object* sender, int) {
            auto* events = static_cast<std::vector<std::string>*>(userData);
            Component* component = ObjectCast<Component>(sender);
            events->push_back(component != nullptr ? std::string(component->GetGameObject().GetName()) + ".component"
                                                   : std::string(sender->GetName()));
        };
        GameObject& root = m_Sweeper.MakeGameObject("Root");
        GameObject* far = nullptr;
        if (damage == kListedTwiceWithIDsFarApart)
        {
            // An explicit ID of 1 << 28 (268435456) puts this game object far from the falling
            // run-time IDs of the others. It is created bare, so the name, transform, parent and
            // activation that MakeGameObject would supply are added by hand.
            far = m_Sweeper.Keep(ObjectCast<GameObject>(
                Object::CreateByClassID(GameObject::kClassID, 1 << 28, kMemBaseObject, kCreateObjectDefault)));
            ASSERT_NE(far, nullptr);
            far->SetName("A");
            std::string error;
            ASSERT_NE(AddComponentChecked(*far, Transform::kClassID, nullptr, error), nullptr) << error;
            far->FindTransform()->SetParent(root.FindTransform());
            far->Activate();
        }
        GameObject& a = far != nullptr ? *far : m_Sweeper.MakeGameObject("A", true, &root);
        GameObject& b = m_Sweeper.MakeGameObject("B", true, &root);
        // Picks the child list that gets the extra entry. With Root's list the children become A,
        // B, A; with B's list, A sits under Root and again under B. Root's first entry is reached
        // before B's list in either case, so A stays ahead of B.
        Transform* listing = damage != kListedAlsoByASibling ? root.FindTransform() : b.FindTransform();
        // Appending straight to the list leaves A's own parent link at Root, which SetParent would
        // not do. That mismatch is the damage wanted here.
        listing->GetChildrenInternal().PushBack(LazyRef<Transform>(a.FindTransform()));
        // A direct edit of the list does not announce itself, so the change is reported from index
        // 0 on, which covers all entries.
        listing->ChildrenChangedFrom(0);
        // Callbacks are attached once to each object, although A is listed twice, so a repeated
        // "A" in the order would mean a second destruction and not a second registration.
        for (GameObject* gameObject : {&root, &a, &b})
        {
            gameObject->AddEventCallback(recordDestroy, &order);
            gameObject->FindTransform()->AddEventCallback(recordDestroy, &order);
        }
        const int32_t ids[] = {root.GetInstanceID(), a.GetInstanceID(), b.GetInstanceID()};
        DestroyObjectImmediate(&root);
        EXPECT_EQ(order, (std::vector<std::string>{"A.component", "A", "B.component", "B", "Root.component", "Root"}))
            << damage;
        for (int32_t id : ids)
            EXPECT_EQ(Object::FindByInstanceIDUnlocked(id), nullptr) << damage;
    }
}

// A hierarchy whose IDs span more than the small batches' bitmap: the repeat is still found.
TEST_F(GameObjectUtilityTest, AGameObjectReachedTwiceInALargeHierarchyIsDestroyedOnce)
{
    // Holds IDs instead of names, since all the children share the name "Child".
    std::vector<int32_t> destroyed;
    auto recordDestroy = [](void* userData, Object* sender, int) {
        static_cast<std::vector<int32_t>*>(userData)->push_back(sender->GetInstanceID());
    };
    // Root gets no callback, so it will be missing from the destroyed list; its ID sits at index 0
    // and the first child's at index 1.
    GameObject& root = m_Sweeper.MakeGameObject("Root");
    std::vector<int32_t> ids = {root.GetInstanceID()};
    // Fifteen hundred children, each taking IDs for itself and for its transform, spread the batch
    // over a wide ID range.
    for (int i = 0; i < 1500; ++i)
    {
        GameObject& child = m_Sweeper.MakeGameObject("Child", true, &root);
        child.AddEventCallback(recordDestroy, &destroyed);
        ids.push_back(child.GetInstanceID());
    }
    Transform* first = ObjectCast<GameObject>(Object::FindByInstanceIDUnlocked(ids[1]))->FindTransform();
    // The list now has 1501 entries for 1500 children, with the first child standing at both ends.
    root.FindTransform()->GetChildrenInternal().PushBack(LazyRef<Transform>(first));
    root.FindTransform()->ChildrenChangedFrom(0);
    DestroyObjectImmediate(&root);
    // ids holds 1501 values, Root included, so 1500 callbacks are expected. The total alone could
    // hide one child missed and another destroyed twice, hence the separate count for the repeated
    // one.
    EXPECT_EQ(destroyed.size(), ids.size() - 1);
    EXPECT_EQ(std::count(destroyed.begin(), destroyed.end(), ids[1]), 1);
    for (int32_t id : ids)
        EXPECT_EQ(Object::FindByInstanceIDUnlocked(id), nullptr);
}

TEST_F(GameObjectUtilityTest, AChildBeingActivatedSurvivesItsParentsDestructionAsARoot)
{
    GameObject& parent = m_Sweeper.MakeGameObject("Parent");
    GameObject& child = m_Sweeper.MakeGameObject("Child", true, &parent);
    GameObject& grandchild = m_Sweeper.MakeGameObject("Grandchild", true, &child);
    GameObject& sibling = m_Sweeper.MakeGameObject("Sibling", true, &parent);
    const int32_t parentID = parent.GetInstanceID();
    const int32_t siblingID = sibling.GetInstanceID();
    auto* probe = static_cast<ComponentRuleProbe*>(Add(child, "ComponentRuleProbe"));
    // Destroying the parent from inside the child's deactivation makes the destruction meet a game
    // object whose state is in the middle of changing. The child cannot be freed there, because
    // SetActive is still running on it further up the stack.
    probe->onDeactivate = [&](ComponentRuleProbe&) { DestroyObjectImmediate(&parent); };

    // The capture has to exist before SetActive, since the refusals are logged during that call.
    ovrintest::LogCapture log;
    child.SetActive(false);
    int refusals = 0;
    for (const ovrintest::CapturedLogEntry& entry : log.Entries())
        if (entry.message == "Cannot destroy GameObject while it is being activated or deactivated.")
        {
            ++refusals;
            // Each refusal names the child, the one object in the hierarchy that is mid-change,
            // and not the parent whose destruction was asked for.
            EXPECT_EQ(entry.instanceID, child.GetInstanceID());
        }
    EXPECT_EQ(refusals, 2);
    // The refusal is confined to the child's branch. The parent and the sibling are gone, the
    // child has lost its link to the freed parent, and the grandchild stays attached because its
    // own parent survived.
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(parentID), nullptr);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(siblingID), nullptr);
    EXPECT_EQ(child.FindTransform()->GetParent(), nullptr);
    EXPECT_EQ(grandchild.FindTransform()->GetParent(), child.FindTransform());
}

// Searches, broadcast and display text

TEST_F(GameObjectUtilityTest, BroadcastReachesActiveGameObjectsByInstanceIDSkippingTheOnesAHandlerTookOut)
{
    // Made in reverse: run-time instance IDs fall, so the last made has the lowest.
    GameObject* objects[4];
    const char* names[] = {"First", "Second", "Third", "Fourth"};
    // Filling the array from the back gives objects[0] the lowest ID, so array order equals the
    // order of receipt. The assertion after the loop guards that assumption.
    for (int i = 3; i >= 0; --i)
    {
        objects[i] = &m_Sweeper.MakeGameObject(names[i]);
        Add(*objects[i], "ComponentRuleProbe");
    }
    ASSERT_LT(objects[0]->GetInstanceID(), objects[1]->GetInstanceID());
    GameObject& inactive = m_Sweeper.MakeGameObject("Inactive", false);
    Add(inactive, "ComponentRuleProbe");
    // The first receiver deactivates the third and destroys the fourth.
    ovrintest::OnProbeMessage() = [&](ComponentRuleProbe& probe) {
        // The hook runs for each receiver; the filter limits the edits to the first one's turn,
        // before the third and fourth have been reached.
        if (&probe.GetGameObject() != objects[0])
            return;
        objects[2]->SetActive(false);
        DestroyObjectImmediate(objects[3]);
    };
    ovrintest::ProbeEvents().clear();
    MessageData data = MakeEmptyMessageData();
    BroadcastMessageToActiveObjects(kMsgOnLevelWasLoaded, data);
    std::vector<std::string> received;
    // Deactivating and destroying objects mid-broadcast can add other events to the same log, so
    // only the level message is kept.
    for (const std::string& event : ovrintest::ProbeEvents())
        if (event.find(".OnLevelWasLoaded") != std::string::npos)
            received.push_back(event);
    EXPECT_EQ(received, (std::vector<std::string>{"First.OnLevelWasLoaded", "Second.OnLevelWasLoaded"}));
}

// What a handler does mid-broadcast, and which game objects the broadcast then reaches: each row
// starts from "A" < "B" < "C" by instance ID, all active, "B" tagged, and an inactive "Off" whose
// child "Under" is active itself; the handler runs once, on the first receiver.
TEST_F(GameObjectUtilityTest, BroadcastReachesWhatWasActiveWhenItStartedAndIsStillActiveAtItsTurn)
{
    // The handler gets a lookup by name and the row's sweeper as arguments, because the table is
    // built before any of the row's objects exist.
    struct Row
    {
        const char* what;
        std::function<void(const std::function<GameObject&(const char*)>&, ovrintest::ObjectSweeper&)> handler;
        std::vector<std::string> received;
    };
    const Row rows[] = {
        {"nothing", [](auto&, auto&) {}, {"A", "B", "C"}},
        {"destroys the next", [](auto& find, auto&) { DestroyObjectImmediate(&find("B")); }, {"A", "C"}},
        {"deactivates the last", [](auto& find, auto&) { find("C").SetActive(false); }, {"A", "B"}},
        {"activates the inactive parent", [](auto& find, auto&) { find("Off").SetActive(true); }, {"A", "B", "C"}},
        {"makes an active receiver",
         [](auto&, ovrintest::ObjectSweeper& sweeper) {
             // The new object is active and carries a probe, but it arrives after the start, so
             // "Made" is absent from the expected names. Passing it to the sweeper gives it an
             // owner.
             sweeper.Keep(CreateActiveGameObjectWithComponents("Made", "Transform", "ComponentRuleProbe", nullptr));
         },
         {"A", "B", "C"}},
        {"untags the next and tags the last",
         [](auto& find, auto&) {
             // The tags change in both directions during the walk, B from 3 to 0 and C from 0 to
             // 7. Neither change may make a receiver be skipped or visited twice.
             find("B").SetTag(0);
             find("C").SetTag(7);
         },
         {"A", "B", "C"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ovrintest::ObjectSweeper sweeper;
        // Made in reverse: run-time instance IDs fall, so the last made has the lowest.
        GameObject& off = sweeper.MakeGameObject("Off", false);
        // Under is made active before it gets its inactive parent, so its own flag stays on while
        // it is inactive in the hierarchy. Activating Off alone is then enough to make it active.
        GameObject& under = sweeper.MakeGameObject("Under", true);
        under.FindTransform()->SetParent(off.FindTransform());
        // Filled in creation order, so made[0] is C, made[1] is B and made[2] is A.
        std::vector<GameObject*> made;
        for (const char* name : {"C", "B", "A"})
        {
            made.push_back(&sweeper.MakeGameObject(name));
            Add(*made.back(), "ComponentRuleProbe");
        }
        Add(under, "ComponentRuleProbe");
        made[1]->SetTag(3);
        ASSERT_TRUE(!under.IsActiveInHierarchy() && made[2]->GetInstanceID() < made[0]->GetInstanceID());
        // Every game object made here was woken: the broadcast takes them from the active lists.
        ASSERT_TRUE(ActiveListsHoldEveryActiveGameObject());
        // The game objects made here are found by name among the sweeper's and the handler's.
        auto find = [&](const char* name) -> GameObject& {
            // The lookup reads the name of each object ahead of the match, so a handler that
            // destroys one must not look up another afterwards: the freed entry could be read on
            // the way.
            for (GameObject* gameObject : {made[0], made[1], made[2], &off, &under})
                if (std::string(gameObject->GetName()) == name)
                    return *gameObject;
            // The lambda must return a reference, so an unknown name records a failure and falls
            // back to an object that exists.
            ADD_FAILURE() << name;
            return off;
        };
        bool ran = false;
        ovrintest::OnProbeMessage() = [&](ComponentRuleProbe&) {
            // The flag is set before the handler runs, so a message sent from within the handler
            // cannot start it a second time.
            if (!std::exchange(ran, true))
                row.handler(find, sweeper);
        };
        ovrintest::ProbeEvents().clear();
        MessageData data = MakeEmptyMessageData();
        BroadcastMessageToActiveObjects(kMsgOnLevelWasLoaded, data);
        // The hook refers to this row's locals, so it is cleared before they go out of scope.
        ovrintest::OnProbeMessage() = nullptr;
        std::vector<std::string> received;
        for (const std::string& event : ovrintest::ProbeEvents())
            if (event.ends_with(".OnLevelWasLoaded"))
                received.push_back(event.substr(0, event.find('.')));
        // Events such as "A.OnLevelWasLoaded" have been cut at the first dot to "A", which lets
        // the rows list bare names in order of receipt.
        EXPECT_EQ(received, row.received);
    }
}

// When the broadcast may take its receivers from the active lists: a game object that a walk of
// the live objects finds keeps it off them from its registration until its wake. One made for a
// load is found only once registered, alone or with its batch, which holds the lists until the
// batch's game objects are woken. Each row is a run of steps, with whether the lists are exact
// after each.
TEST_F(GameObjectUtilityTest, AGameObjectKeepsTheBroadcastOffTheActiveListsFromItsRegistrationUntilItsWake)
{
    // The steps below expect exact states, so the lists have to be exact at the start; a game
    // object left unwoken elsewhere would spoil each row.
    ASSERT_TRUE(ActiveListsHoldEveryActiveGameObject());
    GameObject* made = nullptr;
    std::optional<ObjectBuckets> batch;
    // Given out by increment when a step runs, so each object made for a load has an ID of its
    // own: 1900000001, then 1900000002 and so on.
    int32_t nextFileID = 1900000001;
    // With an ID of its own the object stays unregistered, and the lists remain exact. With 0 it
    // is given a fresh ID and counts from creation, as the row expecting false right after that
    // step shows.
    const auto makeForALoad = [&](int32_t instanceID)
    {
        made = static_cast<GameObject*>(Object::CreateByClassID(
            GameObject::kClassID, instanceID, kMemBaseObject, kCreateObjectFromNonMainThread));
    };
    const auto makeOnTheMainThread = [&]
    {
        made = static_cast<GameObject*>(
            Object::CreateByClassID(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    };
    const auto wake = [&] { made->AfterLoad(kAfterLoadFromCode); };
    const auto destroy = [&] { DestroyObjectImmediate(made); };
    // Puts the current object alone in a new batch. It has to be added before the registration,
    // which covers what the batch holds at that moment.
    const auto registerBatch = [&]
    {
        batch.emplace();
        batch->Add(*made, made->GetInstanceID(), GameObject::kClassID);
        batch->RegisterAllInstanceIDs();
    };
    const auto wakeBatch = [&] { batch->SortAndAwakeAll(kAfterLoadFromCode); };
    struct Step
    {
        const char* what;
        std::function<void()> run;
        bool listsExact;
    };
    // Two rows show that the batch, and not its object, holds the lists. Destroying or waking the
    // object on its own after the batch's registration leaves them inexact, and only the batch's
    // wake restores them. That wake must also cope with an object already destroyed or already
    // awake.
    const std::vector<std::vector<Step>> rows = {
        {{"made on the main thread", makeOnTheMainThread, false},
         {"woken", wake, true},
         {"destroyed", destroy, true}},
        {{"made on the main thread", makeOnTheMainThread, false}, {"destroyed unwoken", destroy, true}},
        {{"made for a load", [&] { makeForALoad(nextFileID++); }, true},
         {"freed unregistered", [&] { Object::DestroyAndFree(made); }, true}},
        {{"made for a load", [&] { makeForALoad(nextFileID++); }, true},
         {"registered alone", [&] { Object::RegisterInstanceIDLocked(made); }, false},
         {"woken", wake, true},
         {"destroyed", destroy, true}},
        {{"made for a load with a fresh ID", [&] { makeForALoad(0); }, false},
         {"destroyed unwoken", destroy, true}},
        {{"made for a load", [&] { makeForALoad(nextFileID++); }, true},
         {"registered with its batch", registerBatch, false},
         {"woken with its batch", wakeBatch, true},
         {"destroyed", destroy, true}},
        {{"made for a load", [&] { makeForALoad(nextFileID++); }, true},
         {"registered with its batch", registerBatch, false},
         {"destroyed before its batch's wake", destroy, false},
         {"its batch woken", wakeBatch, true}},
        {{"made for a load", [&] { makeForALoad(nextFileID++); }, true},
         {"registered with its batch", registerBatch, false},
         {"woken alone", wake, false},
         {"its batch woken", wakeBatch, true},
         {"destroyed", destroy, true}},
    };
    for (const std::vector<Step>& row : rows)
    {
        for (const Step& step : row)
        {
            SCOPED_TRACE(std::string(row.front().what) + ", then " + step.what);
            step.run();
            // Catches a failed creation only. The pointer is not cleared by a destruction, so it
            // is compared here but not followed.
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(ActiveListsHoldEveryActiveGameObject(), step.listsExact);
        }
        // Ends the row's batch, if it had one, so that nothing it holds reaches into the next row.
        batch.reset();
    }
}

// A component is shown with its game object's name and its own class, a game object with its name
// and class, and null as a plain word. Reusing one string also proves that each call replaces the
// old text instead of appending to it.
TEST_F(GameObjectUtilityTest, DisplayText)
{
    std::string text;
    ToDisplayString(text, nullptr);
    EXPECT_EQ(text, "null");
    GameObject& cube = m_Sweeper.MakeGameObject("Cube");
    ToDisplayString(text, cube.FindTransform());
    EXPECT_EQ(text, "Cube (OvrinEngine.Transform)");
    ToDisplayString(text, &cube);
    EXPECT_EQ(text, "Cube (OvrinEngine.GameObject)");
}
}

// The search count: every edit that may change what a search for a component over a transform's
// children finds raises it, and a steady frame's edits do not.
namespace
{
TEST_F(GameObjectUtilityTest, EveryEditOfAComponentListOrAChildListRaisesTheSearchCount)
{
    GameObject& parent = m_Sweeper.MakeGameObject("Parent");
    GameObject& first = m_Sweeper.MakeGameObject("First", true, &parent);
    GameObject& second = m_Sweeper.MakeGameObject("Second", true, &parent);
    GameObject& elsewhere = m_Sweeper.MakeGameObject("Elsewhere");
    Transform& parentTransform = *parent.FindTransform();
    Component* probe = nullptr;
    // The cases form a sequence and cannot be reordered freely. The first sets probe; the swap
    // puts it ahead of the transform; the unique-transform rule runs before the load repair, which
    // must then find a sound list. The probe is removed, appended, erased and appended again,
    // ending on the list. Elsewhere must be a child before it can be moved first. Merely asking
    // for the child list counts as an edit, since the caller gets a list it can change.
    const struct
    {
        const char* edit;
        std::function<void()> run;
        bool raises;
    } cases[] = {
        {"a component added", [&] { probe = Add(first, "ComponentRuleProbe"); }, true},
        {"entries swapped", [&] { first.SwapComponentEntries(0, 1); }, true},
        {"the unique-transform rule", [&] { first.EnsureUniqueTransform(false, false); }, true},
        {"the load repair of a sound list", [&] { first.CheckConsistency(); }, false},
        {"a component removed", [&] { first.RemoveComponentAtIndex(first.GetComponentIndex(probe)); }, true},
        {"an entry appended", [&] { first.AddComponentToList(*probe); }, true},
        {"an entry erased", [&] { first.EraseComponentEntry(first.GetComponentIndex(probe)); }, true},
        {"the entry appended again", [&] { first.AddComponentToList(*probe); }, true},
        {"a component destroyed", [&] { DestroyObjectImmediate(Add(second, "ComponentRuleProbe")); }, true},
        {"a child added", [&] { elsewhere.FindTransform()->SetParent(&parentTransform); }, true},
        {"a child moved first", [&] { elsewhere.FindTransform()->SetAsFirstSibling(); }, true},
        {"a child removed", [&] { elsewhere.FindTransform()->SetParent(nullptr); }, true},
        {"the child list edited in place", [&] { parentTransform.GetChildrenInternal(); }, true},
        {"a child destroyed", [&] { DestroyObjectImmediate(&m_Sweeper.MakeGameObject("Short", true, &parent)); }, true},
        {"a clone", [&] { m_Sweeper.Keep(CloneObject(parent)); }, true},
        // What a steady frame does.
        {"a changed mark cleared", [&] { parentTransform.SetHasChanged(false); }, false},
        {"a child moved in place", [&] { first.FindTransform()->SetLocalPosition(Vector3f(1, 2, 3)); }, false},
        {"a query", [&] { (void)first.QueryComponent<Transform>(); }, false},
        {"a deactivation", [&] { second.SetActive(false); }, false},
    };
    for (const auto& c : cases)
    {
        const uint64_t before = ComponentSearchEdits();
        c.run();
        // Tests for a difference and not for a step of one, because a single operation, such as a
        // clone, may make several edits.
        EXPECT_EQ(ComponentSearchEdits() != before, c.raises) << c.edit;
    }
}

// The load repair counts only a change it makes to a list: a sound one is left as it was.
TEST_F(GameObjectUtilityTest, TheLoadRepairRaisesTheSearchCountOnlyWhenItChangesAList)
{
    GameObject& repaired = m_Sweeper.MakeGameObject("Repaired");
    Component* probe = Add(repaired, "ComponentRuleProbe");
    Transform& transform = *repaired.FindTransform();
    // Each case starts from the list the previous repair left, the transform followed by the
    // probe, so the states are made by one edit each.
    const struct
    {
        const char* state;
        std::function<void()> make;
        bool raises;
    } cases[] = {
        {"sound", [] {}, false},
        {"the transform second", [&] { repaired.SwapComponentEntries(0, 1); }, true},
        {"a component listed twice", [&] { repaired.AddComponentToList(*probe); }, true},
    };
    for (const auto& c : cases)
    {
        c.make();
        ovrintest::LogCapture log;
        // Read after the state was made, because the swap and the append raise the count
        // themselves and would hide whether the repair did.
        const uint64_t before = ComponentSearchEdits();
        repaired.CheckConsistency();
        EXPECT_EQ(ComponentSearchEdits() != before, c.raises) << c.state;
        // The repeated entry has to be dropped, bringing three entries back to two, and the
        // swapped transform has to return to index 0.
        EXPECT_EQ(repaired.GetComponentCount(), 2) << c.state;
        EXPECT_EQ(repaired.GetComponentAtIndex(0), &transform) << c.state;
    }
    // A transform without children has no list to change.
    const uint64_t before = ComponentSearchEdits();
    transform.CheckConsistency();
    EXPECT_EQ(ComponentSearchEdits(), before);
}

// A note answers a search it covers while the count stands, for each of three keys.
TEST(ChildSearchNotesTest, ANoteAnswersTheStartsItCoversUntilTheCountMoves)
{
    ChildSearchNotes notes;
    // The variables serve as distinct addresses for keys; their values are not used.
    int a = 0, b = 0, c = 0, d = 0;
    int32_t found = 0;
    EXPECT_FALSE(notes.Answer(&a, 0, found));
    // The last two values are the start of the search and the index it found. A search from 2 that
    // found 5 also answers starts 3 to 5, since nothing lies between; a start of 6 is past the
    // hit, and 1 was not searched. A result of -1 means nothing was found, which holds for any
    // later start, such as 90.
    notes.Remember(&a, ComponentSearchEdits(), 2, 5);
    notes.Remember(&b, ComponentSearchEdits(), 0, -1);
    notes.Remember(&d, ComponentSearchEdits(), 1, 1);
    const struct
    {
        const void* key;
        int32_t start;
        bool answered;
        int32_t found;
    } cases[] = {{&a, 1, false, 0}, {&a, 2, true, 5}, {&a, 5, true, 5}, {&a, 6, false, 0}, {&b, 0, true, -1}, {&b, 90, true, -1}, {&c, 0, false, 0}};
    for (const auto& k : cases)
    {
        // Reset for each case, so the check below also shows that an unanswered question leaves
        // the output untouched.
        found = 0;
        EXPECT_EQ(notes.Answer(k.key, k.start, found), k.answered) << k.start;
        EXPECT_EQ(found, k.answered ? k.found : 0) << k.start;
    }
    // A fourth key takes the place of the one noted first; the same key replaces its own.
    notes.Remember(&c, ComponentSearchEdits(), 0, 3);
    // The keys were noted in the order a, b, d, so c displaces a while b and d still answer.
    EXPECT_FALSE(notes.Answer(&a, 2, found));
    EXPECT_TRUE(notes.Answer(&b, 0, found));
    // Replacing c's own note must not cost b or d their places. The new note starts at 4, so a
    // question from 0 is no longer covered.
    notes.Remember(&c, ComponentSearchEdits(), 4, -1);
    EXPECT_TRUE(notes.Answer(&b, 0, found));
    EXPECT_TRUE(notes.Answer(&d, 1, found));
    EXPECT_FALSE(notes.Answer(&c, 0, found));
    // A note made with the count read before an edit is stale.
    const uint64_t before = ComponentSearchEdits();
    // Stands for an edit made while a search was under way. The searcher must read the count first
    // and pass that value on, so that a result overtaken by an edit is rejected. The older note
    // for d falls with the same change.
    NoteComponentSearchEdit();
    notes.Remember(&a, before, 0, -1);
    EXPECT_FALSE(notes.Answer(&a, 0, found));
    EXPECT_FALSE(notes.Answer(&d, 1, found));
}
}
