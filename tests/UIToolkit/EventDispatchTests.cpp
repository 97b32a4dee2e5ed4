// ExecuteEvents: who receives an event on one object and up the parent chain, what a failing
// handler, a null callback or a record of the wrong type does, and a receiver of nine events.

#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/ExecuteEvents.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIToolkit/EventTestScripts.h"
#include "tests/UIToolkit/UITestFixture.h"

#include <string>
#include <vector>

namespace uitest
{
namespace
{
using namespace ovrinengine::eventsystems;
using Log = std::vector<std::string>;

// The event log is global and shared by the test scripts, so it is emptied before each test. The
// tests then compare the whole log, order included, instead of searching it.
class EventDispatchTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        g_EventLog.clear();
    }
    // The label becomes the prefix of the entries, as in "first:click", which tells several
    // recorders on one object apart. The order of the calls is the component order the tests rely
    // on.
    Ref<EventRecorder> Recorder(engine::GameObject* go, const char* label)
    {
        Ref<EventRecorder> recorder = Add<EventRecorder>(go);
        recorder->label = Text(label);
        return recorder;
    }
    Ref<PointerEventData> Pointer() { return tavrec::vm::New<PointerEventData>(nullptr); }
};

TEST_F(EventDispatchTest, NoLiveActiveTargetReceivesNothing)
{
    Ref<engine::GameObject> destroyed = MakeObject("destroyed");
    Recorder(destroyed.Get(), "d");
    engine::Object::DestroyImmediate(destroyed);
    Ref<engine::GameObject> inactive = MakeObject("inactive");
    Recorder(inactive.Get(), "i");
    inactive->SetActive(false);
    Ref<engine::GameObject> parentOff = MakeObject("parentOff");
    // The child itself stays active; it is off because its parent is. Dispatch must therefore look
    // at the state in the hierarchy, not at the object's own flag.
    Ref<engine::GameObject> child = MakeObject("child", parentOff.Get());
    Recorder(child.Get(), "c");
    parentOff->SetActive(false);
    // Capture begins after the objects are set up, so the count at the end covers the dispatches
    // alone.
    ovrintest::LogCapture log;
    for (engine::GameObject* target : {static_cast<engine::GameObject*>(nullptr), destroyed.Get(), inactive.Get(), child.Get()})
    {
        // The four entry points must agree on a target that cannot receive: two answer false and
        // two answer a null object, without an error in the log.
        EXPECT_FALSE(ExecuteEvents::Execute<IPointerClickHandler>(target, Pointer(), ExecuteEvents::get_pointerClickHandler()));
        EXPECT_FALSE(ExecuteEvents::CanHandleEvent<IPointerClickHandler>(target));
        EXPECT_EQ(ExecuteEvents::ExecuteHierarchy<IPointerClickHandler>(target, Pointer(), ExecuteEvents::get_pointerClickHandler()).Get(),
                  nullptr);
        EXPECT_EQ(ExecuteEvents::GetEventHandler<IPointerClickHandler>(target).Get(), nullptr);
    }
    EXPECT_EQ(g_EventLog, Log{});
    EXPECT_EQ(log.EntryCount(), 0u);
}

TEST_F(EventDispatchTest, EnabledHandlersRunInComponentOrderAndDisabledOnesAreSkipped)
{
    struct Case
    {
        bool firstEnabled, secondEnabled;
        Log expected;
    };
    for (const Case& c : {Case{true, true, {"first:click", "second:click"}}, Case{false, true, {"second:click"}},
                          Case{true, false, {"first:click"}}, Case{false, false, {}}})
    {
        // The log and the object are both new in each round; otherwise entries and recorders from
        // the earlier cases would add up.
        g_EventLog.clear();
        Ref<engine::GameObject> go = MakeObject("target");
        Recorder(go.Get(), "first")->set_enabled(c.firstEnabled);
        Recorder(go.Get(), "second")->set_enabled(c.secondEnabled);
        // Execute reports whether a handler was found, so the expected answer follows from whether
        // the expected log has entries.
        const bool any = !c.expected.empty();
        EXPECT_EQ(ExecuteEvents::Execute<IPointerClickHandler>(go, Pointer(), ExecuteEvents::get_pointerClickHandler()), any);
        EXPECT_EQ(ExecuteEvents::CanHandleEvent<IPointerClickHandler>(go), any);
        EXPECT_EQ(g_EventLog, c.expected);
    }
}

TEST_F(EventDispatchTest, AFailingHandlerIsLoggedAndTheNextStillRuns)
{
    Ref<engine::GameObject> go = MakeObject("target");
    // The recorder writes its entry before it throws, which is why "first:down" is in the log
    // although that handler failed.
    Recorder(go.Get(), "first")->throwOnEvent = true;
    Recorder(go.Get(), "second");
    ovrintest::LogCapture log;
    // True means that handlers were found, not that they all succeeded. The exception is caught
    // for each handler, so it reaches neither the caller nor the second recorder.
    EXPECT_TRUE(ExecuteEvents::Execute<IPointerDownHandler>(go, Pointer(), ExecuteEvents::get_pointerDownHandler()));
    EXPECT_EQ(g_EventLog, (Log{"first:down", "second:down"}));
    EXPECT_EQ(log.CountMessagesContaining("handler failed"), 1u);
}

TEST_F(EventDispatchTest, ANullCallbackLogsOnceForEachHandlerFound)
{
    Ref<engine::GameObject> with = MakeObject("with");
    Recorder(with.Get(), "r");
    Ref<engine::GameObject> without = MakeObject("without");
    ovrintest::LogCapture log;
    // The null callback is met when a handler is about to be called. The error is logged like that
    // of a failing handler, and the answer is still true because a handler exists.
    EXPECT_TRUE(ExecuteEvents::Execute<IPointerUpHandler>(with, Pointer(), nullptr));
    EXPECT_EQ(log.CountMessagesContaining("NullReferenceException"), 1u) << log.ConsoleText();
    log.Clear();
    // Without a handler the callback is not touched, so its being null goes unnoticed.
    EXPECT_FALSE(ExecuteEvents::Execute<IPointerUpHandler>(without, Pointer(), nullptr));
    EXPECT_EQ(log.EntryCount(), 0u);
    EXPECT_EQ(g_EventLog, Log{});
}

TEST_F(EventDispatchTest, ARecordOfTheWrongTypeIsLoggedAndTheHandlerNotCalled)
{
    Ref<engine::GameObject> go = MakeObject("target");
    Recorder(go.Get(), "first");
    Recorder(go.Get(), "second");
    Ref<BaseEventData> plain = tavrec::vm::New<BaseEventData>(nullptr);
    ovrintest::LogCapture log;
    // The type of the record is checked in the callback, once for each handler, so two recorders
    // give two messages. Neither handler is entered, yet the answer stays true.
    EXPECT_TRUE(ExecuteEvents::Execute<IPointerClickHandler>(go, plain, ExecuteEvents::get_pointerClickHandler()));
    EXPECT_EQ(log.CountMessagesContaining("Invalid type: OvrinEngine.EventSystems.BaseEventData passed to event expecting "
                                          "OvrinEngine.EventSystems.PointerEventData"),
              2u)
        << log.ConsoleText();
    // A pointer record does not pass for an axis record either: the check wants the event's own
    // record type, not just a record of some kind.
    EXPECT_TRUE(ExecuteEvents::Execute<IMoveHandler>(go, Pointer(), ExecuteEvents::get_moveHandler()));
    EXPECT_EQ(log.CountMessagesContaining("passed to event expecting OvrinEngine.EventSystems.AxisEventData"), 2u);
    EXPECT_EQ(g_EventLog, Log{});

    // A null record: a plain-record event calls the handler with null, a pointer event logs instead.
    log.Clear();
    EXPECT_TRUE(ExecuteEvents::Execute<ISelectHandler>(go, nullptr, ExecuteEvents::get_selectHandler()));
    EXPECT_EQ(g_EventLog, (Log{"first:select(null)", "second:select(null)"}));
    EXPECT_EQ(log.EntryCount(), 0u);
    EXPECT_TRUE(ExecuteEvents::Execute<IPointerEnterHandler>(go, nullptr, ExecuteEvents::get_pointerEnterHandler()));
    // Two again, one for each recorder; the capture was cleared after the type errors above.
    EXPECT_EQ(log.CountMessagesContaining("NullReferenceException"), 2u) << log.ConsoleText();
}

TEST_F(EventDispatchTest, AHandlerAddedDuringTheDispatchIsNotCalled)
{
    Ref<engine::GameObject> go = MakeObject("target");
    // This recorder adds another one to the same object from inside its handler, so the component
    // list grows while the dispatch is running.
    Recorder(go.Get(), "adder")->addRecorderOnEvent = true;
    EXPECT_TRUE(ExecuteEvents::Execute<ISubmitHandler>(go, Pointer(), ExecuteEvents::get_submitHandler()));
    // The receivers are gathered before the first call. Walking the live component list instead
    // would also reach the new recorder.
    EXPECT_EQ(g_EventLog, Log{"adder:submit"});
    g_EventLog.clear();
    ExecuteEvents::Execute<ISubmitHandler>(go, Pointer(), ExecuteEvents::get_submitHandler());
    // Now the adder and the recorder from the first dispatch are called, which makes two. The
    // adder adds yet another one, which again has to wait for the next dispatch.
    EXPECT_EQ(g_EventLog.size(), 2u);
}

TEST_F(EventDispatchTest, TheHierarchyStopsAtTheFirstObjectWithAHandler)
{
    Ref<engine::GameObject> grandparent = MakeObject("grandparent");
    Ref<engine::GameObject> parent = MakeObject("parent", grandparent.Get());
    // Despite its name this is the lowest of the three objects. It has no recorder, so the search
    // has to climb from it.
    Ref<engine::GameObject> root = MakeObject("root", parent.Get());
    Recorder(grandparent.Get(), "grandparent");
    Recorder(parent.Get(), "parent");
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(root, Pointer(), ExecuteEvents::get_pointerDownHandler()).Get(),
              parent.Get());
    // The grandparent could handle the event too, but the walk ends at the parent.
    EXPECT_EQ(g_EventLog, Log{"parent:down"});
    EXPECT_EQ(ExecuteEvents::GetEventHandler<IPointerDownHandler>(root).Get(), parent.Get());
    // The search starts with the object itself, so an object that handles the event is its own
    // answer.
    EXPECT_EQ(ExecuteEvents::GetEventHandler<IPointerDownHandler>(parent).Get(), parent.Get());
    // The recorders do not implement the drag interface, so the walk runs past the top of the
    // chain and ends with null.
    EXPECT_EQ(ExecuteEvents::GetEventHandler<IDragHandler>(root).Get(), nullptr);
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy<IDragHandler>(root, Pointer(), ExecuteEvents::get_dragHandler()).Get(), nullptr);
}

TEST_F(EventDispatchTest, AReceiverOfNineInterfacesGetsEachOfItsEvents)
{
    Ref<engine::GameObject> go = MakeObject("button");
    Recorder(go.Get(), "b");
    // One record of each kind is made up front and shared by all rounds, so the records too must
    // survive the collections in between.
    Ref<PointerEventData> pointer = Pointer();
    Ref<AxisEventData> axis = tavrec::vm::New<AxisEventData>(nullptr);
    Ref<BaseEventData> plain = tavrec::vm::New<BaseEventData>(nullptr);
    // Garbage between the dispatches: under collector stress every allocation may collect.
    for (int round = 0; round < 3; ++round)
    {
        g_EventLog.clear();
        EXPECT_TRUE(ExecuteEvents::Execute<IPointerEnterHandler>(go, pointer, ExecuteEvents::get_pointerEnterHandler()));
        EXPECT_TRUE(ExecuteEvents::Execute<IPointerExitHandler>(go, pointer, ExecuteEvents::get_pointerExitHandler()));
        EXPECT_TRUE(ExecuteEvents::Execute<IPointerDownHandler>(go, pointer, ExecuteEvents::get_pointerDownHandler()));
        // The string is dropped at once; the allocation is what counts, as it gives the collector
        // a chance to run between two events.
        Text("garbage");
        EXPECT_TRUE(ExecuteEvents::Execute<IPointerUpHandler>(go, pointer, ExecuteEvents::get_pointerUpHandler()));
        EXPECT_TRUE(ExecuteEvents::Execute<IPointerClickHandler>(go, pointer, ExecuteEvents::get_pointerClickHandler()));
        EXPECT_TRUE(ExecuteEvents::Execute<ISelectHandler>(go, plain, ExecuteEvents::get_selectHandler()));
        Text("garbage");
        EXPECT_TRUE(ExecuteEvents::Execute<IDeselectHandler>(go, plain, ExecuteEvents::get_deselectHandler()));
        EXPECT_TRUE(ExecuteEvents::Execute<IMoveHandler>(go, axis, ExecuteEvents::get_moveHandler()));
        EXPECT_TRUE(ExecuteEvents::Execute<ISubmitHandler>(go, plain, ExecuteEvents::get_submitHandler()));
        // A single comparison covers the names, the order and the absence of repeats for all nine
        // events.
        EXPECT_EQ(g_EventLog, (Log{"b:enter", "b:exit", "b:down", "b:up", "b:click", "b:select", "b:deselect", "b:move", "b:submit"}));
        // The eight it does not implement find no receiver.
        EXPECT_FALSE(ExecuteEvents::CanHandleEvent<IDragHandler>(go));
        EXPECT_FALSE(ExecuteEvents::CanHandleEvent<IScrollHandler>(go));
        EXPECT_FALSE(ExecuteEvents::CanHandleEvent<ICancelHandler>(go));
    }
}

TEST_F(EventDispatchTest, EachCallbackIsOneObjectForTheProcess)
{
    // Two calls return the same object, so a callback can be compared by identity and is not built
    // anew for each dispatch.
    EXPECT_EQ(ExecuteEvents::get_pointerClickHandler().Get(), ExecuteEvents::get_pointerClickHandler().Get());
    EXPECT_NE(ExecuteEvents::get_initializePotentialDrag().Get(), nullptr);
    EXPECT_NE(ExecuteEvents::get_cancelHandler().Get(), nullptr);
    EXPECT_NE(ExecuteEvents::get_updateSelectedHandler().Get(), nullptr);
}
}
}
