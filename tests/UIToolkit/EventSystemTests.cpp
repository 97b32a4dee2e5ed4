// The event system: selection changes and their events, the choice of the input module each
// frame, a second event system staying idle, the raycaster registry and the order of hits.

#include "Managed/UI/EventSystems/BaseRaycaster.tav.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/EventSystem.tav.h"
#include "Managed/UI/EventSystems/ExecuteEvents.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIToolkit/EventTestScripts.h"
#include "tests/UIToolkit/UITestFixture.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <string>
#include <vector>

namespace uitest
{
namespace
{
using namespace ovrinengine::eventsystems;
using Log = std::vector<std::string>;

// Gives each test one enabled event system that is already current, on a host object that also
// carries the input modules. The tests drive frames by hand and read the results from the global
// event log and from the counters of the scripted modules.
class EventSystemTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        g_EventLog.clear();
        m_Host = MakeObject("EventSystem");
        m_System = Add<EventSystem>(m_Host.Get());
        // An assertion that stops the test: if another event system were still current, the checks
        // that follow would say nothing about this one.
        ASSERT_EQ(EventSystem::get_current().Get(), m_System.Get());
    }
    void TearDown() override
    {
        // The base tear-down comes first. The check after it shows that no event system remains
        // current to disturb the next test.
        UITest::TearDown();
        EXPECT_EQ(EventSystem::get_current().Get(), nullptr);
    }
    // The object's name is also the recorder's label, so the log reads "A:select" for the object
    // named A.
    Ref<engine::GameObject> Selectable(const char* name)
    {
        Ref<engine::GameObject> go = MakeObject(name);
        Add<EventRecorder>(go.Get())->label = Text(name);
        return go;
    }
    // The module goes onto the event system's own host, which is where the system finds its
    // modules. The flags are set after the component is added, so they take effect at the next
    // Update.
    Ref<ScriptedInputModule> Module(const char* label, bool supported, bool wantsActivation)
    {
        Ref<ScriptedInputModule> module = Add<ScriptedInputModule>(m_Host.Get());
        module->label = Text(label);
        module->supported = supported;
        module->wantsActivation = wantsActivation;
        return module;
    }
    // Stands for one frame, called directly so that a test can look at the state between two
    // frames.
    void Update() { m_System->Update(); }

    // The two members outlive the set-up method, so they are held as roots to keep the objects
    // alive through collections until the test ends.
    tavrec::gc::Root<engine::GameObject> m_Host;
    tavrec::gc::Root<EventSystem> m_System;
};

TEST_F(EventSystemTest, ANewEventSystemHasItsDefaults)
{
    EXPECT_TRUE(m_System->get_sendNavigationEvents());
    EXPECT_EQ(m_System->get_pixelDragThreshold(), 5);
    // Adding an event system does not choose a module; that happens in Update, which has not run
    // yet.
    EXPECT_EQ(m_System->get_currentInputModule().Get(), nullptr);
    EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), nullptr);
    EXPECT_FALSE(m_System->get_alreadySelecting());
    EXPECT_FALSE(m_System->IsPointerOverGameObject());
    std::string text = tavrec::vm::String::ToUtf8(m_System->ToString());
    EXPECT_EQ(text, "<b>Selected:</b>\n<b>Last Selected:</b>\n\n\nNo module\n");
}

TEST_F(EventSystemTest, SelectionChangesSendDeselectThenSelect)
{
    Ref<engine::GameObject> a = Selectable("A");
    Ref<engine::GameObject> b = Selectable("B");
    // Objects by number: 0 none, 1 A, 2 B.
    tavrec::gc::ScannedVector<engine::GameObject*> objects{nullptr, a.Get(), b.Get()};
    // The last selection is the object that was selected before the latest real change. Going from
    // A to B leaves 1, and clearing the selection afterwards leaves 2.
    struct Step
    {
        int select;
        Log events;
        int last;
    };
    // Selecting the current object again sends nothing and keeps the last selection.
    for (const Step& s : {Step{1, {"A:select"}, 0}, Step{1, {}, 0}, Step{2, {"A:deselect", "B:select"}, 1}, Step{0, {"B:deselect"}, 2}})
    {
        // Emptied for each step, so the comparison shows the events of this one change.
        g_EventLog.clear();
        m_System->SetSelectedGameObject(objects[s.select]);
        EXPECT_EQ(g_EventLog, s.events);
        EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), objects[s.select]);
        EXPECT_EQ(m_System->get_lastSelectedGameObject().Get(), objects[s.last]);
        // The flag that marks a change in progress must be down again after each call, or the next
        // change would be refused.
        EXPECT_FALSE(m_System->get_alreadySelecting());
    }
}

TEST_F(EventSystemTest, ASelectHandlerThatSelectsAgainLogsTheErrorAndKeepsItsSelection)
{
    Ref<engine::GameObject> b = Selectable("B");
    Ref<engine::GameObject> c = Selectable("C");
    // B's handler will ask for C while the call that selects B has not yet returned.
    b->GetComponent<EventRecorder>()->selectOnSelect = c;
    ovrintest::LogCapture log;
    m_System->SetSelectedGameObject(b, tavrec::vm::New<BaseEventData>(Ref<EventSystem>(m_System.Get())));
    // The inner attempt is refused with this message. The missing space before "while" is part of
    // the text as it is logged.
    EXPECT_EQ(log.CountMessagesContaining("Attempting to select C (OvrinEngine.GameObject)while already selecting an object."), 1u)
        << log.ConsoleText();
    EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), b.Get());
    // C receives no select event and B no deselect event, so the refused attempt leaves no trace
    // in the log.
    EXPECT_EQ(g_EventLog, Log{"B:select"});
    // The outer call still lowers the flag at its end, so later selections work.
    EXPECT_FALSE(m_System->get_alreadySelecting());
}

TEST_F(EventSystemTest, TheFrameThatChangesModuleDoesNotProcess)
{
    // Both are supported, but this one does not ask to be activated, so the one added after it
    // wins.
    Ref<ScriptedInputModule> first = Module("first", true, false);
    Ref<ScriptedInputModule> second = Module("second", true, true);
    Update();
    EXPECT_EQ(m_System->get_currentInputModule().Get(), second.Get());
    EXPECT_EQ(second->activations, 1);
    // The change of module uses up the frame: the new module is activated now and processes from
    // the next Update on.
    EXPECT_EQ(g_EventLog, Log{});
    Update();
    EXPECT_EQ(g_EventLog, Log{"second:process"});
    // UpdateModule runs for both modules in each frame, current or not, and also in the frame of
    // the change. Processing is reserved for the current one.
    EXPECT_EQ(first->updates, 2);
    EXPECT_EQ(second->updates, 2);

    // The second stops wanting it and the first starts: another change, another frame unprocessed.
    second->wantsActivation = false;
    first->wantsActivation = true;
    g_EventLog.clear();
    Update();
    EXPECT_EQ(m_System->get_currentInputModule().Get(), first.Get());
    EXPECT_EQ(second->deactivations, 1);
    EXPECT_EQ(g_EventLog, Log{});
}

TEST_F(EventSystemTest, WithoutAModuleThatWantsToActivateTheFirstSupportedOneBecomesCurrent)
{
    // Wants to be activated but is not supported. Support has to come first, or this module would
    // be chosen.
    Ref<ScriptedInputModule> unsupported = Module("unsupported", false, true);
    Ref<ScriptedInputModule> supported = Module("supported", true, false);
    Update();
    // No supported module asks for activation, so the first supported one is taken as a fallback.
    // The same rule holds as for other changes: this frame does not process.
    EXPECT_EQ(m_System->get_currentInputModule().Get(), supported.Get());
    EXPECT_EQ(g_EventLog, Log{});
    Update();
    EXPECT_EQ(g_EventLog, Log{"supported:process"});
    EXPECT_EQ(unsupported->activations, 0);

    // Disabling the event system deactivates its module and gives up being current.
    m_System->set_enabled(false);
    // The module is told that it is no longer in use before the system lets go of it.
    EXPECT_EQ(supported->deactivations, 1);
    EXPECT_EQ(m_System->get_currentInputModule().Get(), nullptr);
    EXPECT_EQ(EventSystem::get_current().Get(), nullptr);
}

TEST_F(EventSystemTest, ASecondEventSystemStaysIdle)
{
    Ref<engine::GameObject> otherHost = MakeObject("Other");
    Ref<EventSystem> other = Add<EventSystem>(otherHost.Get());
    Ref<ScriptedInputModule> module = Add<ScriptedInputModule>(otherHost.Get());
    module->label = Text("other");
    module->wantsActivation = true;
    EXPECT_EQ(EventSystem::get_current().Get(), m_System.Get());
    // Update is called directly on a system that is not current. It returns before it touches its
    // modules, which is why even their update count stays at 0.
    other->Update();
    other->Update();
    EXPECT_EQ(module->updates, 0);
    EXPECT_EQ(other->get_currentInputModule().Get(), nullptr);
    // Disabling the current one does not hand over to the other until that one is enabled again.
    m_System->set_enabled(false);
    EXPECT_EQ(EventSystem::get_current().Get(), nullptr);
    other->set_enabled(false);
    // Being enabled is the moment at which a system can become current. The other one was enabled
    // all along, so it has to go off and on again to take the free place.
    other->set_enabled(true);
    EXPECT_EQ(EventSystem::get_current().Get(), other.Get());
    other->set_enabled(false);
}

TEST_F(EventSystemTest, DisabledOrDestroyedModulesLeaveTheList)
{
    Ref<ScriptedInputModule> gone = Module("gone", true, true);
    Ref<ScriptedInputModule> stays = Module("stays", true, true);
    // Destroyed before the first frame, so the event system has to drop it from its list instead
    // of activating a dead module.
    engine::Object::DestroyImmediate(gone);
    Update();
    EXPECT_EQ(m_System->get_currentInputModule().Get(), stays.Get());
    Update();
    EXPECT_EQ(stays->processes, 1);
    // A destroyed current module counts as none: nothing processes and nothing is supported.
    engine::Object::DestroyImmediate(stays);
    Update();
    // The counter can still be read: the reference keeps the memory of the component, although the
    // engine treats the object as destroyed.
    EXPECT_EQ(stays->processes, 1);
    EXPECT_FALSE(m_System->IsPointerOverGameObject(0));
}

TEST_F(EventSystemTest, ReEnablingARaycasterLeavesOneEntryAtTheEnd)
{
    Ref<FixedRaycaster> first = Add<FixedRaycaster>(MakeObject("first").Get());
    Ref<FixedRaycaster> second = Add<FixedRaycaster>(MakeObject("second").Get());
    // This is the registry's own list and not a copy, so the counts below follow later changes
    // without asking for it again.
    auto raycasters = RaycasterManager::GetRaycasters();
    const int32_t before = raycasters->Count();
    first->set_enabled(false);
    EXPECT_EQ(raycasters->Count(), before - 1);
    first->set_enabled(true);
    EXPECT_EQ(raycasters->Count(), before);
    // Disabling removes the entry and enabling appends it, so the raycaster loses its former place
    // and ends up last.
    EXPECT_EQ(raycasters->Get(before - 1).Get(), first.Get());
    // Adding a raycaster that is already listed changes nothing.
    RaycasterManager::AddRaycaster(first);
    EXPECT_EQ(raycasters->Count(), before);
    second->set_enabled(false);
    // Disabling has already removed it, so this second removal finds nothing and must do no harm.
    RaycasterManager::RemoveRaycasters(second);
    EXPECT_EQ(raycasters->Count(), before - 1);
    EXPECT_EQ(RaycasterManager::GetRaycasters().Get(), raycasters.Get());
}

TEST_F(EventSystemTest, HitsAreOrderedByPriorityThenSortingThenDepthDistanceAndIndex)
{
    Ref<engine::GameObject> hit = MakeObject("hit");
    // Makes a raycaster that reports one hit for each depth, paired with the distance at the same
    // position. The distances must be at least as many as the depths; two empty lists make a
    // raycaster without hits.
    auto raycaster = [&](const char* name, int sortOrder, std::vector<int> depths, std::vector<float> distances) {
        Ref<FixedRaycaster> r = Add<FixedRaycaster>(MakeObject(name).Get());
        r->sortOrder = sortOrder;
        r->hitObject = hit;
        r->depths = tavrec::vm::ArrayOf<int32_t>::New(static_cast<int32_t>(depths.size()));
        r->distances = tavrec::vm::ArrayOf<float>::New(static_cast<int32_t>(depths.size()));
        for (size_t i = 0; i < depths.size(); ++i)
        {
            r->depths->Set(static_cast<int32_t>(i), depths[i]);
            r->distances->Set(static_cast<int32_t>(i), distances[i]);
        }
        return r;
    };
    // Sorting order 0 with deep graphics, sorting order 5 with shallow ones: all of 5 first.
    Ref<FixedRaycaster> low = raycaster("low", 0, {9, 8}, {0, 0});
    // Added second, so its hits are appended after the two of the other raycaster and get the
    // indices 2 to 5. The two equal hits of depth 3 and distance 1 have 4 and 5, and the index
    // decides between them.
    Ref<FixedRaycaster> high = raycaster("high", 5, {1, 3, 3, 3}, {0, 2, 1, 1});
    auto results = tavrec::vm::New<tavrec::vm::corlib::List<RaycastResult>>();
    m_System->RaycastAll(tavrec::vm::New<PointerEventData>(Ref<EventSystem>(m_System.Get())), results);
    // Raw pointers in a container that the collector scans, so they remain valid while the results
    // are compared.
    tavrec::gc::ScannedVector<FixedRaycaster*> modules{high.Get(), low.Get()};
    struct Expected
    {
        int module; // 0 high, 1 low
        int depth;
        float distance;
        float index;
    };
    // Within one raycaster: greater depth first, then nearer, then appended first.
    std::vector<Expected> expected{{0, 3, 1, 4}, {0, 3, 1, 5}, {0, 3, 2, 3}, {0, 1, 0, 2}, {1, 9, 0, 0}, {1, 8, 0, 1}};
    ASSERT_EQ(results->Count(), static_cast<int32_t>(expected.size()));
    for (int32_t i = 0; i < results->Count(); ++i)
    {
        RaycastResult r = results->Get(i);
        EXPECT_EQ(Ref<BaseRaycaster>(r.module).Get(), modules[expected[i].module]) << i;
        EXPECT_EQ(r.depth, expected[i].depth) << i;
        EXPECT_EQ(r.distance, expected[i].distance) << i;
        EXPECT_EQ(r.index, expected[i].index) << i;
    }

    // A raycaster destroyed after it appended (by a later one here): its hits sort by their own keys.
    Ref<FixedRaycaster> doomed = raycaster("doomed", 9, {4}, {0});
    // Created after the doomed raycaster and therefore asked after it: the doomed one has already
    // appended its hit when it is destroyed.
    Ref<FixedRaycaster> destroyer = raycaster("destroyer", 1, {}, {});
    destroyer->destroyInRaycast = doomed;
    ovrintest::LogCapture log;
    m_System->RaycastAll(tavrec::vm::New<PointerEventData>(Ref<EventSystem>(m_System.Get())), results);
    // Six hits from before plus the one of the destroyed raycaster. The same list is passed in
    // again, so a count of 7 also shows that it is emptied first.
    EXPECT_EQ(results->Count(), 7);
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
    // It still refers to the doomed raycaster and would destroy it again in the next call.
    destroyer->set_enabled(false);
    m_System->RaycastAll(tavrec::vm::New<PointerEventData>(Ref<EventSystem>(m_System.Get())), results);
    // The destroyed raycaster has left the registry, so its hit is gone as well.
    EXPECT_EQ(results->Count(), 6);

    // A disabled raycaster is not asked.
    high->set_enabled(false);
    m_System->RaycastAll(tavrec::vm::New<PointerEventData>(Ref<EventSystem>(m_System.Get())), results);
    // The two hits of the low raycaster are what is left.
    EXPECT_EQ(results->Count(), 2);
}

TEST_F(EventSystemTest, TheDeeperCameraWinsBetweenRaycasters)
{
    Ref<engine::GameObject> hit = MakeObject("hit");
    // The camera depth is compared before the priorities. With 0 against 1 the far raycaster comes
    // first although its priority is the lower one.
    struct Case
    {
        float nearDepth, farDepth;
        const char* first;
    };
    // Equal camera depths fall through to the raycasters' priorities (here the near one's 1 over 0).
    for (Case c : {Case{0, 1, "far"}, Case{2, -1, "near"}, Case{-1.5f, -1.5f, "near"}})
    {
        Ref<FixedRaycaster> nearOne = Add<FixedRaycaster>(MakeObject("near").Get());
        Ref<FixedRaycaster> farOne = Add<FixedRaycaster>(MakeObject("far").Get());
        nearOne->camera = Add<engine::Camera>(MakeObject("nearCamera").Get());
        farOne->camera = Add<engine::Camera>(MakeObject("farCamera").Get());
        nearOne->camera->set_depth(c.nearDepth);
        farOne->camera->set_depth(c.farDepth);
        nearOne->sortOrder = 1;
        farOne->sortOrder = 0;
        for (Ref<FixedRaycaster> r : {nearOne, farOne})
        {
            r->hitObject = hit;
            // One hit each, with depth and distance left at the arrays' initial values, so the two
            // hits differ in camera and priority and nothing closer to the hit can decide.
            r->depths = tavrec::vm::ArrayOf<int32_t>::New(1);
            r->distances = tavrec::vm::ArrayOf<float>::New(1);
        }
        auto results = tavrec::vm::New<tavrec::vm::corlib::List<RaycastResult>>();
        m_System->RaycastAll(tavrec::vm::New<PointerEventData>(Ref<EventSystem>(m_System.Get())), results);
        ASSERT_EQ(results->Count(), 2);
        Ref<BaseRaycaster> top = results->Get(0).module;
        EXPECT_EQ(tavrec::vm::String::ToUtf8(Ref<engine::GameObject>(top->get_gameObject())->get_name()), c.first) << c.nearDepth;
        // Takes this pair out of the registry. Otherwise the next round would find four hits and
        // its check for two would fail.
        nearOne->set_enabled(false);
        farOne->set_enabled(false);
    }
}
}
}
