// The event trigger: each of the seventeen events reaches the entries of its type in list order,
// and an absent list, an absent callback or a new entry behave as a scene expects.

#include "Managed/Engine/Events/Events.tav.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/EventTrigger.tav.h"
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
using Trigger = EventTrigger;

// Entries made by Entry() log through their listeners into the global g_EventLog; the tests send
// events with ExecuteEvents to the trigger's game object and then compare the whole log. SetUp
// empties the log for each test, so a test that sends several rounds has to empty it between them.
class EventTriggerTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        g_EventLog.clear();
    }
    // An entry of the type whose callback logs the label.
    Ref<Trigger::Entry> Entry(EventTriggerType type, const char* label)
    {
        Ref<Trigger::Entry> entry = tavrec::vm::New<Trigger::Entry>();
        entry->eventID = type;
        // The listener gets a game object of its own, apart from the trigger's, so the entry's
        // callback is the only link made here between the two.
        Ref<TriggerListener> listener = Add<TriggerListener>(MakeObject(label).Get());
        listener->label = Text(label);
        Ref<Trigger::TriggerEvent>(entry->callback)
            ->AddListener(ovrinengine::events::OvrinAction1<Ref<BaseEventData>>::New<&TriggerListener::OnEvent>(listener).Get());
        return entry;
    }
};

TEST_F(EventTriggerTest, EachEventReachesTheEntriesOfItsTypeInListOrder)
{
    Ref<PointerEventData> pointer = tavrec::vm::New<PointerEventData>(nullptr);
    Ref<AxisEventData> axis = tavrec::vm::New<AxisEventData>(nullptr);
    using Send = bool (*)(engine::GameObject*, BaseEventData*);
    struct Case
    {
        EventTriggerType type;
        Send send;
        bool axisRecord;
    };
// The handler interface is a template argument, so a loop over plain values could not choose it;
// the macro writes one lambda per event instead. The Move row, for one, sends through IMoveHandler
// with ExecuteEvents::get_moveHandler().
#define OVRIN_TRIGGER_CASE(Type, Interface, getter, axisRecord)                                                        \
    Case{EventTriggerType::Type,                                                                                       \
         [](engine::GameObject* go, BaseEventData* data) {                                                             \
             return ExecuteEvents::Execute<Interface>(go, data, ExecuteEvents::getter());                              \
         },                                                                                                            \
         axisRecord}
    const std::vector<Case> cases{
        OVRIN_TRIGGER_CASE(PointerEnter, IPointerEnterHandler, get_pointerEnterHandler, false),
        OVRIN_TRIGGER_CASE(PointerExit, IPointerExitHandler, get_pointerExitHandler, false),
        OVRIN_TRIGGER_CASE(PointerDown, IPointerDownHandler, get_pointerDownHandler, false),
        OVRIN_TRIGGER_CASE(PointerUp, IPointerUpHandler, get_pointerUpHandler, false),
        OVRIN_TRIGGER_CASE(PointerClick, IPointerClickHandler, get_pointerClickHandler, false),
        OVRIN_TRIGGER_CASE(Drag, IDragHandler, get_dragHandler, false),
        OVRIN_TRIGGER_CASE(Drop, IDropHandler, get_dropHandler, false),
        OVRIN_TRIGGER_CASE(Scroll, IScrollHandler, get_scrollHandler, false),
        OVRIN_TRIGGER_CASE(UpdateSelected, IUpdateSelectedHandler, get_updateSelectedHandler, false),
        OVRIN_TRIGGER_CASE(Select, ISelectHandler, get_selectHandler, false),
        OVRIN_TRIGGER_CASE(Deselect, IDeselectHandler, get_deselectHandler, false),
        OVRIN_TRIGGER_CASE(Move, IMoveHandler, get_moveHandler, true),
        OVRIN_TRIGGER_CASE(InitializePotentialDrag, IInitializePotentialDragHandler, get_initializePotentialDrag, false),
        OVRIN_TRIGGER_CASE(BeginDrag, IBeginDragHandler, get_beginDragHandler, false),
        OVRIN_TRIGGER_CASE(EndDrag, IEndDragHandler, get_endDragHandler, false),
        OVRIN_TRIGGER_CASE(Submit, ISubmitHandler, get_submitHandler, false),
        OVRIN_TRIGGER_CASE(Cancel, ICancelHandler, get_cancelHandler, false),
    };
#undef OVRIN_TRIGGER_CASE
    // Guards the table against a dropped row, and matches the modulus that picks the other type
    // below.
    ASSERT_EQ(cases.size(), 17u);
    for (const Case& c : cases)
    {
        // SetUp clears the log once per test, but each pass compares the whole log, so the labels
        // of the previous type have to go first.
        g_EventLog.clear();
        Ref<engine::GameObject> go = MakeObject("trigger");
        Ref<Trigger> trigger = Add<Trigger>(go.Get());
        // The next type, wrapping round at the end: value 3 gives 4 and 16 gives 0, so it never
        // equals the type under test.
        const auto other = static_cast<EventTriggerType>((static_cast<int>(c.type) + 1) % 17);
        trigger->delegates = tavrec::vm::New<tavrec::vm::corlib::List<Ref<Trigger::Entry>>>();
        trigger->delegates->Add(Entry(c.type, "first"));
        // Placed between the two matching entries, so a trigger that ignored the type would log
        // first, other, second.
        trigger->delegates->Add(Entry(other, "other"));
        trigger->delegates->Add(Entry(c.type, "second"));
        EXPECT_TRUE(c.send(go.Get(), c.axisRecord ? static_cast<BaseEventData*>(axis.Get()) : pointer.Get()));
        EXPECT_EQ(g_EventLog, (Log{"first", "second"})) << static_cast<int>(c.type);
    }
}

TEST_F(EventTriggerTest, WithoutEntriesATriggerStillHandlesEveryEvent)
{
    Ref<engine::GameObject> parent = MakeObject("parent");
    Ref<engine::GameObject> child = MakeObject("child", parent.Get());
    Ref<Trigger> trigger = Add<Trigger>(parent.Get());
    EXPECT_EQ(trigger->delegates.Get(), nullptr);
    // Capturing starts before the first send, so the count at the end covers every send of this
    // test.
    ovrintest::LogCapture log;
    // The list is still null; the result is true because the trigger component handles the event,
    // whether or not an entry takes it.
    EXPECT_TRUE(ExecuteEvents::Execute<IScrollHandler>(parent, tavrec::vm::New<PointerEventData>(nullptr), ExecuteEvents::get_scrollHandler()));
    // The child has no trigger, so the search climbs to the parent and returns the object that
    // handled the event.
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy<IDropHandler>(child, tavrec::vm::New<PointerEventData>(nullptr), ExecuteEvents::get_dropHandler())
                  .Get(),
              parent.Get());
    EXPECT_EQ(ExecuteEvents::GetEventHandler<ICancelHandler>(child).Get(), parent.Get());

    // An entry without a callback is skipped; an empty list is the same as none.
    trigger->delegates = tavrec::vm::New<tavrec::vm::corlib::List<Ref<Trigger::Entry>>>();
    // The event data is null here; with an empty list there is no callback to hand it to.
    EXPECT_TRUE(ExecuteEvents::Execute<ISubmitHandler>(parent, nullptr, ExecuteEvents::get_submitHandler()));
    Ref<Trigger::Entry> silent = tavrec::vm::New<Trigger::Entry>();
    // A new entry comes with a callback and the type PointerClick. So the callback is cleared by
    // hand, and the click sent below matches the entry and gets as far as the null callback.
    silent->callback = nullptr;
    trigger->delegates->Add(silent);
    EXPECT_TRUE(ExecuteEvents::Execute<IPointerClickHandler>(parent, tavrec::vm::New<PointerEventData>(nullptr),
                                                             ExecuteEvents::get_pointerClickHandler()));
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
    EXPECT_EQ(g_EventLog, Log{});
}

TEST_F(EventTriggerTest, ANewEntryAnswersClicks)
{
    Ref<Trigger::Entry> entry = tavrec::vm::New<Trigger::Entry>();
    // The silent entry in the test above depends on this default: with another type the click
    // would pass it by.
    EXPECT_EQ(entry->eventID, EventTriggerType::PointerClick);
    EXPECT_NE(entry->callback.Get(), nullptr);
}
}
}
