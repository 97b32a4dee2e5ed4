/*
 * Checks how game objects work with their components, transforms and global lists: activation,
 * messages, load repair, merging of duplicate transforms and the serialized form. Activation and
 * message tests attach probes whose calls are recorded in the shared SceneEvents() list; setup
 * records events too, so the list is cleared just before the step under test. Repair tests put
 * entries, parent links or back references into a damaged state with the low-level setters, run
 * the check and look at the resulting links and, in many cases, at messages caught by a
 * LogCapture. Where two game objects list the same component, the test unlinks entries at its end
 * so that the scene destroys each component once.
 */
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/ObjectModel/GameObjectTestFixture.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ovrintest::LogCapture;
using ovrintest::ReadObject;
using ovrintest::WriteObject;
using ovrintest::SceneEvents;

namespace
{
using Events = std::vector<std::string>;

// Both helpers return copies, so clearing the event list or relinking a game object later does not
// change what a test has already picked.
class GameObjectTest : public ovrintest::GameObjectFixture
{
protected:
    // The recorded events that contain text.
    static Events Only(const std::string& text)
    {
        Events picked;
        for (const std::string& event : SceneEvents())
            if (event.find(text) != std::string::npos)
                picked.push_back(event);
        return picked;
    }
    // Returns the owners in list order, which lets tests check the position of a game object and
    // not just its presence. The list must not be relinked during the walk.
    static std::vector<GameObject*> Members(List<GameObject>& list)
    {
        std::vector<GameObject*> members;
        for (ListNode<GameObject>* node = list.First(); node != nullptr; node = list.Next(*node))
            members.push_back(node->GetOwner());
        return members;
    }
};

TEST_F(GameObjectTest, ActivatingARootLinksItLastAndWakesItsComponentsAfterTheWholeHierarchy)
{
    GameObject& root = scene.MakeGameObject("root");
    GameObject& child = scene.MakeGameObject("child");
    // Activated while still a root, the child drops out of the active state on the next line but
    // keeps its own flag. That is why activating the root alone is enough to wake it later.
    child.SetActive(true);
    child.FindTransform()->SetParent(root.FindTransform());
    scene.AddComponent<SceneProbe>(root);
    scene.AddComponent<SceneProbe>(child);
    EXPECT_FALSE(root.IsSelfActive());
    EXPECT_FALSE(root.IsActiveInHierarchy());
    EXPECT_FALSE(root.IsInActiveList());
    // Already active before the root is, so it marks the place in the list after which the child
    // and the root must be linked.
    GameObject& other = scene.MakeActive("other");
    SceneEvents().clear();

    root.SetActive(true);

    EXPECT_TRUE(root.IsSelfActive());
    EXPECT_TRUE(root.IsActiveInHierarchy());
    EXPECT_TRUE(child.IsActiveInHierarchy());
    // The child was visited first; each component woke with mode 8 once the pass was over.
    EXPECT_EQ(Only("AfterLoad"), (Events{"child.AfterLoad:8", "root.AfterLoad:8"}));
    std::vector<GameObject*> untagged = Members(GetGameObjectLists()->untagged);
    // Game objects from elsewhere may stand earlier in this global list, so only the last three
    // entries are compared: other, child, root.
    ASSERT_GE(untagged.size(), 3u);
    EXPECT_EQ(untagged[untagged.size() - 3], &other);
    EXPECT_EQ(untagged[untagged.size() - 2], &child);
    EXPECT_EQ(untagged[untagged.size() - 1], &root);
}

TEST_F(GameObjectTest, ActivatingAChildOfAnInactiveParentOnlySetsItsFlag)
{
    GameObject& parent = scene.MakeGameObject("parent");
    GameObject& child = scene.MakeGameObject("child");
    child.FindTransform()->SetParent(parent.FindTransform());
    scene.AddComponent<SceneProbe>(child);
    EXPECT_FALSE(child.IsActiveInHierarchy());
    SceneEvents().clear();

    child.SetActive(true);

    EXPECT_TRUE(child.IsSelfActive());
    EXPECT_FALSE(child.IsActiveInHierarchy());
    EXPECT_FALSE(child.IsInActiveList());
    // The state in the hierarchy did not change, so no component is told anything.
    EXPECT_TRUE(SceneEvents().empty());
}

TEST_F(GameObjectTest, DeactivatingAParentDeactivatesDescendantsFirstAndUnlinksThemAll)
{
    GameObject& parent = scene.MakeActive("parent");
    GameObject& child = scene.MakeActive("child", &parent);
    GameObject& grandchild = scene.MakeActive("grandchild", &child);
    scene.AddComponent<SceneProbe>(parent);
    scene.AddComponent<SceneProbe>(child);
    scene.AddComponent<SceneProbe>(grandchild);
    SceneEvents().clear();

    parent.SetActive(false);

    // The order runs from the deepest game object up, so a child's components are told before
    // those of its parent.
    EXPECT_EQ(SceneEvents(), (Events{"grandchild.Deactivate:0", "child.Deactivate:0", "parent.Deactivate:0"}));
    for (GameObject* gameObject : {&parent, &child, &grandchild})
    {
        EXPECT_FALSE(gameObject->IsActiveInHierarchy()) << gameObject->GetName();
        EXPECT_FALSE(gameObject->IsInActiveList()) << gameObject->GetName();
    }
    // Only the state in the hierarchy was taken away. The child's own flag stays set, so it can
    // become active again together with its parent.
    EXPECT_TRUE(child.IsSelfActive());
}

// A moved subtree's states follow its new parent, each component told once, whatever level of
// the subtree is moved and whichever of its game objects are inactive themselves.
TEST_F(GameObjectTest, MovingASubtreeChangesEveryStateBelowItOnce)
{
    // The two outer parents carry no probes, so the events compared below come from the moved
    // subtree alone.
    GameObject& lit = scene.MakeActive("lit");
    GameObject& dark = scene.MakeGameObject("dark");
    GameObject& root = scene.MakeActive("root", &lit);
    GameObject& child = scene.MakeActive("child", &root);
    GameObject& grandchild = scene.MakeActive("grandchild", &child);
    // Its own flag is never set, so the last entry of each row's active list is false even under
    // an active parent.
    GameObject& off = scene.MakeGameObject("off");
    off.FindTransform()->SetParent(child.FindTransform());
    for (GameObject* gameObject : {&root, &child, &grandchild, &off})
        scene.AddComponent<SceneProbe>(*gameObject);
    struct Move
    {
        const char* what;
        GameObject* moved;
        GameObject* to;
        bool selfActive;
        Events events;
        std::vector<bool> active; // root, child, grandchild, off
    };
    // The rows run in order on the same game objects, and each starts from the parents the row
    // before left. The third row, for example, moves child directly below lit, so in the fourth
    // row root stays active while child and grandchild go inactive. Reordering rows changes the
    // expected results.
    const Move moves[] = {
        {"under an inactive parent", &root, &dark, true,
         {"grandchild.Deactivate:0", "child.Deactivate:0", "root.Deactivate:0"}, {false, false, false, false}},
        {"back under an active one", &root, &lit, true,
         {"grandchild.AfterLoad:8", "child.AfterLoad:8", "root.AfterLoad:8"}, {true, true, true, false}},
        {"between active parents", &child, &lit, true, {}, {true, true, true, false}},
        {"a child under an inactive parent", &child, &dark, true,
         {"grandchild.Deactivate:0", "child.Deactivate:0"}, {true, false, false, false}},
        {"an inactive root between parents", &root, &dark, false, {}, {false, false, false, false}},
        {"a child under it from another parent", &child, &root, true, {}, {false, false, false, false}},
        {"its child under an active parent", &child, &lit, true,
         {"grandchild.AfterLoad:8", "child.AfterLoad:8"}, {false, true, true, false}},
    };
    for (const Move& move : moves)
    {
        // The flag is set before the events are cleared. In the fifth row this switches root off
        // while it is still under lit, and the Deactivate that follows from it must not count as
        // an effect of the move.
        if (move.moved->IsSelfActive() != move.selfActive)
            move.moved->SetActive(move.selfActive);
        SceneEvents().clear();

        move.moved->FindTransform()->SetParent(move.to->FindTransform());

        // Only the two kinds of event that report a change of state are compared; other messages
        // caused by a new parent are left out.
        Events events;
        for (const std::string& event : SceneEvents())
            if (event.find("Deactivate") != std::string::npos || event.find("AfterLoad") != std::string::npos)
                events.push_back(event);
        EXPECT_EQ(events, move.events) << move.what;
        GameObject* const order[] = {&root, &child, &grandchild, &off};
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(order[i]->IsActiveInHierarchy(), move.active[i]) << move.what << ": " << order[i]->GetName();
            // Membership in the active list must follow the state in the hierarchy at every step,
            // so both are held against the same value.
            EXPECT_EQ(order[i]->IsInActiveList(), move.active[i]) << move.what << ": " << order[i]->GetName();
        }
    }
}

TEST_F(GameObjectTest, ActivatingFromInsideADeactivationIsRefusedOnce)
{
    GameObject& gameObject = scene.MakeActive("busy");
    SceneProbe& probe = scene.AddComponent<SceneProbe>(gameObject);
    // Runs in the middle of the deactivation. The nested call still sets the game object's own
    // flag, but the change of its state in the hierarchy is refused, so it ends up self-active and
    // yet inactive and unlinked.
    probe.onDeactivate = [&gameObject] { gameObject.SetActive(true); };
    LogCapture log;

    gameObject.SetActive(false);

    EXPECT_EQ(Count("GameObject is already being activated or deactivated.", log), 1);
    EXPECT_TRUE(gameObject.IsSelfActive());
    EXPECT_FALSE(gameObject.IsActiveInHierarchy());
    EXPECT_FALSE(gameObject.IsInActiveList());
    // The callback would otherwise run again, and call SetActive, if the probe is deactivated
    // later.
    probe.onDeactivate = nullptr;
}

TEST_F(GameObjectTest, PersistentGameObjectIsNeverActiveInTheHierarchy)
{
    GameObject& gameObject = scene.MakeGameObject("asset");
    gameObject.SetPersistentFlag(true);
    // The game object has no parent, so its own flag would normally make it active; the persistent
    // flag alone prevents that.
    gameObject.SetActive(true);
    EXPECT_TRUE(gameObject.IsSelfActive());
    EXPECT_FALSE(gameObject.IsActiveInHierarchy());
    gameObject.SetPersistentFlag(false);
}

TEST_F(GameObjectTest, TaggedGameObjectsAreKeptInTheTaggedList)
{
    GameObject& gameObject = scene.MakeActive("tagged");
    // The game object is already active, so changing the tag has to move it from one list to the
    // other at once, to the end.
    gameObject.SetTag(5);
    std::vector<GameObject*> tagged = Members(GetGameObjectLists()->tagged);
    ASSERT_FALSE(tagged.empty());
    EXPECT_EQ(tagged.back(), &gameObject);
    // Tag 0 counts as untagged and sends it back.
    gameObject.SetTag(0);
    EXPECT_EQ(Members(GetGameObjectLists()->untagged).back(), &gameObject);
}

TEST_F(GameObjectTest, LayerOutOfRangeIsRefusedAndEveryValidSetSendsTheMessage)
{
    GameObject& gameObject = scene.MakeActive("layered");
    scene.AddComponent<SceneProbe>(gameObject);
    SceneEvents().clear();
    {
        LogCapture log;
        // 32 is the first value past the range 0 to 31. The refused call leaves the layer at 0 and
        // sends no message.
        gameObject.SetLayer(32);
        EXPECT_EQ(Count("A game object can only be in one layer. The layer needs to be in the range [0...31]", log), 1);
    }
    EXPECT_EQ(gameObject.GetLayer(), 0u);
    gameObject.SetLayer(5);
    // Setting the same layer again is not skipped, hence two equal events for the two valid calls.
    gameObject.SetLayer(5);
    EXPECT_EQ(gameObject.GetLayer(), 5u);
    EXPECT_EQ(SceneEvents(), (Events{"layered.OnLayersChanged", "layered.OnLayersChanged"}));
}

TEST_F(GameObjectTest, AddingAComponentTellsEveryHandlerIncludingTheNewOne)
{
    GameObject& gameObject = scene.MakeActive("host");
    SceneProbe& first = scene.AddComponent<SceneProbe>(gameObject);
    EXPECT_EQ(first.GetGameObjectPtr(), &gameObject);
    SceneEvents().clear();

    // Only the new probe wakes, and it does so before the notice goes out. Both probes then
    // receive the notice, which gives the two equal entries at the end.
    scene.AddComponent<SceneProbe>(gameObject);

    // The mask is unchanged (the first probe already made the transform listen): no change notices.
    EXPECT_EQ(Only("host."), (Events{"host.AfterLoad:8", "host.OnDidAddComponent", "host.OnDidAddComponent"}));
}

TEST_F(GameObjectTest, AfterMarkDestroyingTheMaskStaysZero)
{
    GameObject& gameObject = scene.MakeActive("dying");
    scene.AddComponent<SceneProbe>(gameObject);
    EXPECT_NE(gameObject.GetSupportedMessages(), 0u);
    gameObject.MarkDestroying();
    SceneEvents().clear();

    // Adding and then removing a component covers both changes to the list after which the mask
    // could be rebuilt. Once destruction is marked, neither may bring it back or announce a
    // change.
    scene.AddComponent<SceneProbe>(gameObject);
    gameObject.RemoveComponentAtIndex(gameObject.GetComponentCount() - 1);

    EXPECT_EQ(gameObject.GetSupportedMessages(), 0u);
    for (const std::string& event : SceneEvents())
        EXPECT_EQ(event.find("SupportedMessagesChanged"), std::string::npos) << event;
}

TEST_F(GameObjectTest, MessagesSkipEntriesWhoseClassDoesNotHandleThemWithoutResolvingThem)
{
    GameObject& gameObject = scene.MakeActive("lazy");
    SilentProbe& silent = scene.MakeDetached<SilentProbe>();
    gameObject.AddComponentToList(silent);
    // Rewrite the entry as a load leaves it: an instance ID not yet resolved.
    GameObject& reread = scene.MakeGameObject("reread", false);
    ReadObject(reread, WriteObject(gameObject));
    ASSERT_EQ(reread.GetComponentCount(), 2);
    // Entry 0 is the transform. Reading stores the instance ID without looking the object up,
    // which is the starting state this test needs.
    ASSERT_FALSE(reread.GetComponentEntries()[1].second.IsResolved());

    MessageData data = MakeEmptyMessageData();
    reread.SendMessageToComponents(kMsgOnLayersChanged, data);

    // The class is stored beside the reference in each entry, and that is enough to pass over a
    // SilentProbe. Resolving here could load an object merely to find that it does not handle the
    // message.
    EXPECT_FALSE(reread.GetComponentEntries()[1].second.IsResolved());
    // Asking for the component resolves the entry as a side effect, so the unresolved check has to
    // come first.
    EXPECT_EQ(reread.GetComponentAtIndex(1), &silent);
    EXPECT_TRUE(reread.GetComponentEntries()[1].second.IsResolved());
    // The read copy is not the owner: only unlink its entries so the scene destroys each once.
    reread.EraseComponentEntry(1);
    reread.EraseComponentEntry(0);
}

// A handler that removes an entry makes the send start over: every component is still called once,
// in list order, however many were called before it, and one a handler added is called too.
TEST_F(GameObjectTest, ASendThatStartsOverCallsEveryComponentOnce)
{
    struct Case
    {
        const char* name;
        size_t changeAfter; // the handler call that changes the list
        bool removeSilent;  // the entry before the probes
        bool addProbe;
    };
    const Case cases[] = {
        {"the first handler removes an entry before it", 1, true, false},
        {"the second handler does", 2, true, false},
        {"the last handler does", 3, true, false},
        {"the first handler adds a probe", 1, false, true},
        {"the second handler removes an entry and adds a probe", 2, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& gameObject = scene.MakeActive("walked");
        scene.AddComponent<SilentProbe>(gameObject);
        // Instance IDs in list order. Pointers are not kept, and a probe added by the handler is
        // appended during the send.
        std::vector<int32_t> expected;
        for (int i = 0; i < 3; ++i)
            expected.push_back(scene.AddComponent<SceneProbe>(gameObject).GetInstanceID());
        std::vector<int32_t> heard;
        ovrintest::SceneHandler() = [&](Component& receiver, const std::string& what) {
            // The handler receives every kind of event, and adding a probe below causes more of
            // them, so all but the message under test are passed over.
            if (what != "OnLayersChanged")
                return;
            heard.push_back(receiver.GetInstanceID());
            // The list of calls grows by one each time, so this matches only once and the change
            // is not repeated after the send starts over.
            if (heard.size() != c.changeAfter)
                return;
            // The transform is entry 0, the SilentProbe entry 1 and the probes entries 2 to 4.
            // Removing entry 1 moves each probe down by one while the send is under way.
            if (c.removeSilent)
                gameObject.RemoveComponentAtIndex(1);
            if (c.addProbe)
                expected.push_back(scene.AddComponent<SceneProbe>(gameObject).GetInstanceID());
        };

        MessageData data = MakeEmptyMessageData();
        gameObject.SendMessageToComponents(kMsgOnLayersChanged, data);
        // The handler refers to locals of this pass by reference, so it is taken out before they
        // go out of scope.
        ovrintest::SceneHandler() = nullptr;

        // In the second row, two probes have been called when the entry goes. The new walk must
        // pass over those two and call only the third, so three IDs are heard and none is
        // repeated.
        EXPECT_EQ(heard, expected);
    }
}

TEST_F(GameObjectTest, ComponentNameFollowsItsGameObject)
{
    SilentProbe& component = scene.MakeDetached<SilentProbe>();
    // Without a game object the name is that of the class, and SetName has nothing to write to.
    EXPECT_STREQ(component.GetName(), "SilentProbe");
    component.SetName("ignored");
    EXPECT_STREQ(component.GetName(), "SilentProbe");

    GameObject& gameObject = scene.MakeGameObject("owner");
    gameObject.AddComponentInternal(component);
    EXPECT_STREQ(component.GetName(), "owner");
    // Once attached, both reading and writing the name go through to the game object.
    component.SetName("renamed");
    EXPECT_STREQ(gameObject.GetName(), "renamed");
}

TEST_F(GameObjectTest, ComponentRepairsAGameObjectThatDoesNotListIt)
{
    GameObject& gameObject = scene.MakeGameObject("forgetful");
    SilentProbe& component = scene.MakeDetached<SilentProbe>();
    // Sets only the component's side of the link; the game object's list still holds just its
    // transform.
    component.SetGameObjectInternal(&gameObject);
    LogCapture log;

    component.CheckConsistency();
    // The first call has added the entry, so the second finds nothing to repair and the message
    // count stays at 1.
    component.CheckConsistency();

    EXPECT_EQ(Count("CheckConsistency: GameObject does not reference component SilentProbe. Fixing.", log), 1);
    EXPECT_EQ(gameObject.GetComponentIndex(&component), 1);
    EXPECT_EQ(gameObject.GetComponentCount(), 2);
}

// Load repair of the component list.

TEST_F(GameObjectTest, LoadRepairDropsForeignAndUnloadableEntriesAndFixesBrokenBackReferences)
{
    GameObject& loaded = scene.MakeGameObject("loaded");
    GameObject& other = scene.MakeGameObject("other");
    SilentProbe& foreign = scene.AddComponent<SilentProbe>(other);
    SilentProbe& orphan = scene.MakeDetached<SilentProbe>();
    loaded.AddComponentToList(foreign);
    // Written after the listing, so that foreign ends up belonging to other while loaded lists it
    // too.
    foreign.SetGameObjectInternal(&other);
    loaded.AddComponentToList(orphan);
    orphan.SetGameObjectInternal(nullptr);
    // An entry naming an object that is neither live nor loadable.
    std::vector<uint8_t> bytes = WriteObject(loaded);
    // Takes over the three entries as instance IDs: the transform, foreign and orphan.
    GameObject& reread = scene.MakeGameObject("reread", false);
    ReadObject(reread, bytes);
    // After this, entry 0 of reread names an object that no longer exists. The entry in loaded is
    // erased as well, so that loaded does not keep a link to the destroyed transform.
    Object::DestroyByInstanceID(loaded.GetComponentAtIndex(0)->GetInstanceID());
    loaded.EraseComponentEntry(0);
    LogCapture log;

    reread.CheckConsistency();

    EXPECT_EQ(Count("Component Transform could not be loaded when loading game object. Cleaning up!", log), 1);
    EXPECT_EQ(Count("Failed to load component (SilentProbe)! Removing it!", log), 1);
    EXPECT_EQ(Count("Component (SilentProbe) has a broken GameObject reference. Fixing!", log), 1);
    EXPECT_EQ(Count("Transform component could not be found on game object. Adding one!", log), 1);
    EXPECT_EQ(foreign.GetHideFlags(), 13u);
    // Only the entry is dropped; the component still belongs to its real owner.
    EXPECT_EQ(foreign.GetGameObjectPtr(), &other);
    // Of the three entries only orphan is kept. The transform added by the repair goes in front of
    // it, which makes two.
    ASSERT_EQ(reread.GetComponentCount(), 2);
    EXPECT_EQ(reread.GetComponentClassIDAtIndex(0), Transform::kClassID);
    EXPECT_EQ(reread.GetComponentAtIndex(1), &orphan);
    EXPECT_EQ(orphan.GetGameObjectPtr(), &reread);
    // The repair created this transform, so the scene has to be told to destroy it.
    scene.Track(*reread.GetComponentAtIndex(0));
    // The original still lists both probes: unlink so each is destroyed once.
    while (loaded.GetComponentCount() > 0)
        loaded.EraseComponentEntry(0);
}

// As a load leaves them: the list and the components' back references hold instance IDs. The
// repair answers as it does for resolved references, whichever game object a back reference names.
TEST_F(GameObjectTest, LoadRepairOfStoredReferencesJudgesEachBackReference)
{
    // The values are used as indexes into probeOwner below, so both must keep the same order.
    enum BackReference
    {
        kOwn,
        kOtherGameObject,
        kNone
    };
    struct Case
    {
        BackReference probeBackReference;
        const char* message; // null: nothing is logged
        int probesKept;
    };
    const Case cases[] = {
        {kOwn, nullptr, 1},
        {kOtherGameObject, "Failed to load component (SilentProbe)! Removing it!", 0},
        {kNone, "Component (SilentProbe) has a broken GameObject reference. Fixing!", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.probeBackReference));
        GameObject& written = scene.MakeGameObject("written", false);
        SilentProbe& probe = scene.MakeDetached<SilentProbe>();
        Transform& transform = scene.MakeDetached<Transform>();
        written.AddComponentToList(probe);
        // Listed after the probe on purpose: the repair must also bring the transform to the
        // front.
        written.AddComponentToList(transform);
        GameObject& loaded = scene.MakeGameObject("loaded", false);
        ReadObject(loaded, WriteObject(written));
        const int32_t probeOwner[] = {loaded.GetInstanceID(), written.GetInstanceID(), 0};
        // Set by ID, so that the check itself has to work out which game object is meant. The ID 0
        // names none.
        probe.SetGameObjectInstanceID(probeOwner[c.probeBackReference]);
        transform.SetGameObjectInstanceID(loaded.GetInstanceID());
        LogCapture log;

        loaded.CheckConsistency();

        // With correct back references nothing is logged, although the transform still moves from
        // entry 1 to entry 0.
        if (c.message == nullptr)
            EXPECT_TRUE(log.Entries().empty());
        else
            EXPECT_EQ(Count(c.message, log), 1);
        // The transform survives in each case; the probe goes only when it names another game
        // object.
        ASSERT_EQ(loaded.GetComponentCount(), 1 + c.probesKept);
        EXPECT_EQ(loaded.GetComponentAtIndex(0), &transform);
        EXPECT_EQ(transform.GetGameObjectPtr(), &loaded);
        if (c.probesKept == 1)
        {
            EXPECT_EQ(loaded.GetComponentAtIndex(1), &probe);
            EXPECT_EQ(probe.GetGameObjectPtr(), &loaded);
        }
        else
            EXPECT_EQ(probe.GetHideFlags(), 13u);
        // Each component is destroyed once, with the scene: neither game object lists it then.
        while (written.GetComponentCount() > 0)
            written.EraseComponentEntry(0);
        while (loaded.GetComponentCount() > 0)
            loaded.EraseComponentEntry(0);
    }
}

// Damaged data may list one component twice: the second entry goes, the component stays.
TEST_F(GameObjectTest, LoadRepairDropsASecondEntryOfTheSameComponent)
{
    GameObject& gameObject = scene.MakeGameObject("listed twice");
    Transform& transform = *gameObject.FindTransform();
    SilentProbe& probe = scene.AddComponent<SilentProbe>(gameObject);
    // The list is now transform, probe, transform, probe. The repair has to keep entries 0 and 1
    // and drop the later two.
    gameObject.AddComponentToList(transform);
    gameObject.AddComponentToList(probe);
    LogCapture log;

    gameObject.CheckConsistency();

    EXPECT_EQ(Count("Component (Transform) is listed twice. Removing it!", log), 1);
    EXPECT_EQ(Count("Component (SilentProbe) is listed twice. Removing it!", log), 1);
    ASSERT_EQ(gameObject.GetComponentCount(), 2);
    EXPECT_EQ(gameObject.GetComponentAtIndex(0), &transform);
    EXPECT_EQ(gameObject.GetComponentAtIndex(1), &probe);
    // Dropping the second entry must not cut the link of the component that stays.
    EXPECT_EQ(transform.GetGameObjectPtr(), &gameObject);
}

TEST_F(GameObjectTest, DuplicateTransformsMergeIntoTheFirst)
{
    auto [gameObject, first, second] = MakeDuplicateTransforms();
    GameObject& child = scene.MakeGameObject("child");
    child.FindTransform()->SetParent(second);

    // The merge destroys the duplicate, so second must not be used after this call.
    gameObject.EnsureUniqueTransform(false, false);

    ASSERT_EQ(gameObject.GetComponentCount(), 1);
    EXPECT_EQ(gameObject.GetComponentAtIndex(0), &first);
    ASSERT_EQ(first.GetChildrenCount(), 1);
    EXPECT_EQ(first.GetChild(0), child.FindTransform());
    EXPECT_EQ(child.FindTransform()->GetParent(), &first);
}

// Damaged data: a transform names the dropped duplicate as parent without being among its children.
// Its link must not outlive the duplicate: it names the kept one, which takes it in on its check.
TEST_F(GameObjectTest, DuplicateTransformMergeMovesAParentLinkItsChildrenDoNotList)
{
    auto [gameObject, first, second] = MakeDuplicateTransforms();
    GameObject& claimer = scene.MakeGameObject("claimer");
    // Writes the child's side only, as the next check confirms, so a merge that walked just the
    // duplicate's children would miss this link.
    claimer.FindTransform()->SetParentInternal(second);
    ASSERT_EQ(second->GetChildrenCount(), 0);

    gameObject.EnsureUniqueTransform(false, false);

    ASSERT_EQ(gameObject.GetComponentCount(), 1);
    EXPECT_EQ(claimer.FindTransform()->GetParent(), &first);
    claimer.FindTransform()->CheckConsistency();
    ASSERT_EQ(first.GetChildrenCount(), 1);
    EXPECT_EQ(first.GetChild(0), claimer.FindTransform());
}

// Damaged data: the kept transform names the dropped duplicate as parent. Merged, it would be its
// own parent through a link to the freed duplicate; it becomes a root.
TEST_F(GameObjectTest, DuplicateTransformMergeDropsTheKeptOnesLinkToTheDuplicate)
{
    auto [gameObject, first, second] = MakeDuplicateTransforms();
    first.SetParentInternal(second);

    gameObject.EnsureUniqueTransform(false, false);

    ASSERT_EQ(gameObject.GetComponentCount(), 1);
    EXPECT_EQ(first.GetParent(), nullptr);
    // The check must accept the root as it is and not bring back a parent or list a child.
    first.CheckConsistency();
    EXPECT_EQ(first.GetParent(), nullptr);
    EXPECT_EQ(first.GetChildrenCount(), 0);
}

// Damaged data: the merge would close a loop, through a child of the dropped duplicate that lies above
// the kept one, or through the dropped one's parent below the kept one. No link closes it: every
// parent chain ends, so the walks over children and parents (destruction among them) end too.
TEST_F(GameObjectTest, DuplicateTransformMergeClosesNoLoop)
{
    enum class Shape { kDroppedOnesChildAboveKept, kDroppedOnesParentBelowKept };
    for (Shape shape : {Shape::kDroppedOnesChildAboveKept, Shape::kDroppedOnesParentBelowKept})
    {
        SCOPED_TRACE(int(shape));
        auto [gameObject, first, second] = MakeDuplicateTransforms();
        Transform& other = *scene.MakeGameObject("other").FindTransform();
        // Writes both sides of the link directly, so the shapes below can be built on damaged data
        // without going through SetParent.
        auto link = [](Transform& child, Transform& parent) {
            child.SetParentInternal(&parent);
            parent.GetChildrenInternal().PushBack(LazyRef<Transform>(&child));
        };
        if (shape == Shape::kDroppedOnesChildAboveKept)
        {
            // The chain is first, other, second. Handing the duplicate's child other to first
            // would make first and other each other's parent.
            link(first, other);
            link(other, *second);
        }
        else
        {
            // Here other is below first and second is below other. Taking over the duplicate's
            // parent would put first under its own child.
            link(other, first);
            link(*second, other);
        }

        gameObject.EnsureUniqueTransform(false, false);

        ASSERT_EQ(gameObject.GetComponentCount(), 1);
        for (Transform* start : {&first, &other})
        {
            int depth = 0;
            // Only first and other remain, so a sound chain has at most two levels. The limit of 4
            // ends the walk if there is a loop, and the test then fails instead of hanging.
            for (Transform* level = start; level != nullptr && depth < 4; level = level->GetParent())
                ++depth;
            EXPECT_LT(depth, 4);
        }
        first.CheckConsistency();
        other.CheckConsistency();
        // The consistency checks add missing links, so they too must not close the loop again.
        EXPECT_FALSE(first.GetParent() == &other && other.GetParent() == &first);
    }
}

TEST_F(GameObjectTest, TransformMovesToTheFront)
{
    // Made without a transform, so that the one listed second is the only one and must move ahead
    // of the probe.
    GameObject& gameObject = scene.MakeGameObject("back", false);
    SilentProbe& probe = scene.MakeDetached<SilentProbe>();
    Transform& transform = scene.MakeDetached<Transform>();
    gameObject.AddComponentToList(probe);
    gameObject.AddComponentToList(transform);

    gameObject.EnsureUniqueTransform(false, false);

    EXPECT_EQ(gameObject.GetComponentAtIndex(0), &transform);
    EXPECT_EQ(gameObject.GetComponentAtIndex(1), &probe);
}

// Serialization

TEST_F(GameObjectTest, BinaryFormRoundTripsAndCloningLeavesTheComponentListOut)
{
    GameObject& gameObject = scene.MakeGameObject("Hero");
    gameObject.SetLayer(9);
    gameObject.SetTag(6);
    gameObject.SetActive(true);
    const int32_t transformID = gameObject.FindTransform()->GetInstanceID();

    std::vector<uint8_t> bytes = WriteObject(gameObject);
    // count, (class ID, file ID, path ID), layer, name length + "Hero", tag, active, no trailing padding.
    ASSERT_EQ(bytes.size(), 4u + 12u + 4u + 4u + 4u + 2u + 1u);
    // The offsets follow from the sizes above: count at 0, class ID at 4, file ID at 8, path ID at
    // 12, layer at 16, name length at 20, text at 24, tag at 28 and the active flag at 30, 31
    // bytes in all. Testing single bytes works because the low byte comes first.
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[4], Transform::kClassID);
    EXPECT_EQ(std::string(bytes.begin() + 24, bytes.begin() + 28), "Hero");
    EXPECT_EQ(bytes.back(), 1);

    GameObject& copy = scene.MakeGameObject("copy", false);
    ReadObject(copy, bytes);
    EXPECT_STREQ(copy.GetName(), "Hero");
    EXPECT_EQ(copy.GetLayer(), 9u);
    EXPECT_EQ(copy.GetTag(), 6);
    EXPECT_TRUE(copy.IsSelfActive());
    ASSERT_EQ(copy.GetComponentCount(), 1);
    // The copy's entry names the transform of the original, not a new one, so it is unlinked right
    // after this check.
    EXPECT_EQ(copy.GetComponentEntries()[0].second.GetInstanceID(), transformID);
    copy.EraseComponentEntry(0);

    std::vector<uint8_t> cloned = WriteObject(gameObject, kTransferObjectCopy);
    // The missing 16 bytes are the count (4) and the one entry (12), which leaves 15 of 31.
    EXPECT_EQ(cloned.size(), bytes.size() - 16u);
    EXPECT_EQ(WriteObject(*gameObject.FindTransform(), kTransferObjectCopy).size(), 40u);
}

TEST_F(GameObjectTest, TypeTreeDescribesTheFields)
{
    GameObject& gameObject = scene.MakeGameObject("typed");
    TypeTreeNode root;
    GenerateObjectTypeTree(gameObject, root, 0);
    EXPECT_EQ(root.m_Name, "Base");
    EXPECT_EQ(root.m_Type, "GameObject");
    EXPECT_EQ(root.m_Version, 4);
    struct Row
    {
        const char* name;
        const char* type;
        uint32_t metaFlags;
    };
    // The rows stand in the order in which the fields are written, and the comparison goes by
    // position.
    const Row rows[] = {{"m_Component", "vector", kMetaLinkReference},
                        {"m_Layer", "unsigned int", 0},
                        {"m_Name", "string", kMetaAnyChildAligned},
                        {"m_Tag", "UInt16", 0},
                        {"m_IsActive", "bool", 0}};
    // Must hold before the loop, which advances through the children without testing for their
    // end.
    ASSERT_EQ(root.m_Children.size(), std::size(rows));
    auto field = root.m_Children.begin();
    for (const Row& row : rows)
    {
        EXPECT_EQ(field->m_Name, row.name);
        EXPECT_EQ(field->m_Type, row.type);
        EXPECT_EQ(field->m_MetaFlags, row.metaFlags) << row.name;
        ++field;
    }
    // Goes from the component vector to its array and then to the array's last child, which
    // describes one element: a pair whose last part is the reference.
    const TypeTreeNode& pair = root.m_Children.front().m_Children.front().m_Children.back();
    EXPECT_EQ(pair.m_Type, "pair");
    EXPECT_EQ(pair.m_Children.back().m_Type, "PPtr<Component>");
}
}
