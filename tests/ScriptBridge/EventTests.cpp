// OvrinEngine.Events: persistent calls resolved by reflection and called before the runtime
// listeners, the calls skipped (off, invalid, destroyed, not found), every argument mode, the
// method lookup's rules, listeners that invoke, add or remove during an invocation, a throwing
// listener, removal, rebuilding after loading, and the argument check's text.

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/ClassLibrary/Reflection.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Events/Events.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/CloneObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/icalls/TypeCalls.h"
#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/String.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/ScriptBridge/EventScripts.tav.h"
#include "tests/Tavrec/ThrownBy.h"

#include <string>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
namespace events = ovrinengine::events;
using bridgetest::EventListener;
using events::OvrinEventCallState;
using events::PersistentListenerMode;
using tavrec::vm::Ref;
using ObjectRefForTest = tavrec::vm::Ref<TavrecObjectHeader>;

class EventTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        m_Event = tavrec::vm::New<events::OvrinEvent>().Get();
        EventListener::shared = m_Event.Get();
        m_A = Listener("a");
        m_B = Listener("b");
        TakeEvents();
    }
    void TearDown() override
    {
        EventListener::shared = nullptr;
        BridgeTest::TearDown();
    }
    EventListener* Listener(const char* name, const char* className = "EventListener")
    {
        MonoBehaviour& behaviour = AddScript(MakeGameObject(name), Script(className));
        return static_cast<EventListener*>(ToManagedObject(behaviour.GetInstance()));
    }
    static TavrecString* Text(const char* text) { return tavrec::vm::String::FromUtf8(text); }
    // A persistent call appended to the event's stored ones.
    events::PersistentCall* Persist(engine::Object* target, const char* method,
                                    PersistentListenerMode mode = PersistentListenerMode::Void)
    {
        auto call = tavrec::vm::New<events::PersistentCall>();
        call->m_Target = target;
        call->m_MethodName = method != nullptr ? Text(method) : nullptr;
        call->m_Mode = mode;
        m_Event->m_PersistentCalls->m_Calls->Add(call);
        return call.Get();
    }
    template <auto Method> void Listen(EventListener* listener)
    {
        m_Event->AddListener(events::OvrinAction::New<Method>(listener));
    }
    // Taken off its game object too, as Destroy from a script does.
    static void Destroy(engine::Object* object) { DestroyObjectImmediate(ScriptingObjectGetNativePointer(ToScriptingObject(object))); }
    Events Invoke()
    {
        m_Event->Invoke();
        return TakeEvents();
    }

    tavrec::gc::Root<events::OvrinEvent> m_Event;
    // Held by their behaviours too; the roots say so to the collector's lint.
    tavrec::gc::Root<EventListener> m_A;
    tavrec::gc::Root<EventListener> m_B;
};

TEST_F(EventTest, PersistentCallsRunBeforeRuntimeListenersAndAreBuiltOnce)
{
    EXPECT_TRUE(Invoke().empty()) << "nothing to call";
    EXPECT_FALSE(m_Event->m_CallsDirty);

    m_Event->OnAfterDeserialize();
    Persist(m_A, "Ping");
    Persist(m_B, "Pong");
    Listen<&EventListener::Pong>(m_A);
    Listen<&EventListener::Ping>(m_B);
    EXPECT_EQ(Invoke(), (Events{"a.Ping", "b.Pong", "a.Pong", "b.Ping"}));
    EXPECT_EQ(m_Event->m_Calls->m_PersistentCalls->Count(), 2);
    // Built once: a name changed without a reload is not looked up again.
    m_Event->m_PersistentCalls->m_Calls->Get(0)->m_MethodName = Text("Pong");
    EXPECT_EQ(Invoke(), (Events{"a.Ping", "b.Pong", "a.Pong", "b.Ping"}));
    EXPECT_EQ(m_Event->m_Calls->m_PersistentCalls->Count(), 2);

    // Loading drops the built calls and keeps the runtime listeners.
    m_Event->OnAfterDeserialize();
    EXPECT_TRUE(m_Event->m_CallsDirty);
    EXPECT_EQ(Invoke(), (Events{"a.Pong", "b.Pong", "a.Pong", "b.Ping"}));

    const std::string name = tavrec::vm::String::ToUtf8(m_Event->ToString());
    EXPECT_EQ(name, "OvrinEngine.Events.OvrinEvent OvrinEngine.Events.OvrinEvent");
    EXPECT_NE(tavrec::vm::String::ToUtf8(m_Event->m_TypeName.Get()).find("OvrinEngine.Events.OvrinEvent"),
              std::string::npos);
}

TEST_F(EventTest, CallsThatAreOffInvalidGoneOrNotFoundAreSkipped)
{
    EventListener* gone = Listener("gone");
    EventListener* later = Listener("later");
    Persist(m_A, "Ping")->m_CallState = OvrinEventCallState::Off;
    Persist(m_A, "Ping")->m_CallState = OvrinEventCallState::EditorAndRuntime;
    Persist(m_B, "Ping")->m_CallState = OvrinEventCallState::RuntimeOnly;
    Persist(m_A, "");
    Persist(m_A, nullptr);
    Persist(nullptr, "Ping");
    Persist(gone, "Ping");
    Persist(m_A, "NoSuchMethod");
    Persist(m_A, "StaticPing");
    Persist(m_A, "Ping", PersistentListenerMode(9));
    Persist(later, "Pong");
    Destroy(gone);
    EXPECT_EQ(Invoke(), (Events{"a.Ping", "b.Ping", "later.Pong"}));
    // Destroyed after the build: its built call is no longer made.
    Destroy(later);
    EXPECT_EQ(Invoke(), (Events{"a.Ping", "b.Ping"}));
}

TEST_F(EventTest, EveryArgumentModePassesItsStoredArgument)
{
    ::Material* material = CreateObjectFromCode<::Material>();
    material->SetName("stone");
    m_Objects.push_back(material->GetInstanceID());
    auto* wrapped = static_cast<engine::Material*>(ToManagedObject(ObjectToScriptingWrapper(material)));
    TavrecString* materialType = tavrec::icalls::TypeCalls::GetFullName(engine::TypeObjectOf<engine::Material>(), true, true);

    Persist(m_A, "TakeInt", PersistentListenerMode::Int)->m_Arguments->m_IntArgument = 5;
    Persist(m_A, "TakeFloat", PersistentListenerMode::Float)->m_Arguments->m_FloatArgument = 2.0f;
    Persist(m_A, "TakeString", PersistentListenerMode::String)->m_Arguments->m_StringArgument = Text("word");
    Persist(m_A, "TakeBool", PersistentListenerMode::Bool)->m_Arguments->m_BoolArgument = true;
    auto* asMaterial = Persist(m_A, "TakeMaterial", PersistentListenerMode::Object);
    asMaterial->m_Arguments->m_ObjectArgument = wrapped;
    asMaterial->m_Arguments->m_ObjectArgumentAssemblyTypeName = materialType;
    // A listener of the wrong class is passed as null.
    auto* wrongClass = Persist(m_A, "TakeMaterial", PersistentListenerMode::Object);
    wrongClass->m_Arguments->m_ObjectArgument = m_B.Get();
    wrongClass->m_Arguments->m_ObjectArgumentAssemblyTypeName = materialType;
    // A type name that names nothing falls back to Object.
    auto* unknownType = Persist(m_A, "TakeObject", PersistentListenerMode::Object);
    unknownType->m_Arguments->m_ObjectArgument = wrapped;
    unknownType->m_Arguments->m_ObjectArgumentAssemblyTypeName = Text("No.Such.Type, Nowhere");
    Persist(m_A, "TakeObject", PersistentListenerMode::Object)->m_Arguments->m_ObjectArgument = wrapped;
    Persist(m_A, "Ping", PersistentListenerMode::EventDefined);
    EXPECT_EQ(Invoke(), (Events{"a.TakeInt:5", "a.TakeFloat:2.000000", "a.TakeString:word", "a.TakeBool:true",
                                "a.TakeMaterial:stone", "a.TakeMaterial:null", "a.TakeObject:stone",
                                "a.TakeObject:stone", "a.Ping"}));
}

TEST_F(EventTest, LookupRules)
{
    EventListener* child = Listener("child", "EventListenerChild");
    Persist(child, "Hidden");                                   // a script's private method, on a base class
    Persist(m_A, "TakeBoxed", PersistentListenerMode::Int);     // object parameter: not primitive like Int32
    Persist(m_A, "Internal_CancelInvokeAll");                   // non-public, declared by the engine's API
    Persist(m_A, "StaticPing");                                 // static
    Persist(m_A, "Ping", PersistentListenerMode::Int);          // no such overload
    EXPECT_EQ(Invoke(), (Events{"child.Hidden"}));

    auto noTypes = tavrec::vm::ArrayOf<Ref<tavrec::vm::corlib::SystemType>>::New(0);
    EXPECT_NE(events::OvrinEventBase::GetValidMethodInfo(child, Text("Hidden"), noTypes).Get(), nullptr);
    EXPECT_EQ(events::OvrinEventBase::GetValidMethodInfo(child, Text("StaticPing"), noTypes).Get(), nullptr);
    EXPECT_EQ(ThrownBy([&] { events::OvrinEventBase::GetValidMethodInfo(nullptr, Text("Ping"), noTypes); }),
              "NullReferenceException");
}

TEST_F(EventTest, EachInvocationRunsOnItsOwnSnapshot)
{
    // Invoking again from a listener runs the whole list once more, and the outer run goes on.
    Listen<&EventListener::Reenter>(m_A);
    Listen<&EventListener::Ping>(m_B);
    EXPECT_EQ(Invoke(), (Events{"a.Reenter", "a.Reenter", "b.Ping", "b.Ping"}));

    // Added during an invocation: called from the next one. Removed: still called in this one.
    tavrec::gc::Root<events::OvrinEvent> other(tavrec::vm::New<events::OvrinEvent>().Get());
    EventListener::shared = other.Get();
    other->AddListener(events::OvrinAction::New<&EventListener::AddPong>(m_A));
    other->Invoke();
    EXPECT_EQ(TakeEvents(), (Events{"a.AddPong"}));
    other->Invoke();
    EXPECT_EQ(TakeEvents(), (Events{"a.AddPong", "a.Pong"}));

    m_Event = tavrec::vm::New<events::OvrinEvent>().Get();
    EventListener::shared = m_Event.Get();
    Listen<&EventListener::RemovePong>(m_A);
    Listen<&EventListener::Pong>(m_A);
    EXPECT_EQ(Invoke(), (Events{"a.RemovePong", "a.Pong"}));
    EXPECT_EQ(Invoke(), (Events{"a.RemovePong"}));
}

// One plain listener alone is the snapshot itself, called directly: every change after it (a
// listener added or removed, from outside or by the listener, persistent calls rebuilt) is seen by
// the next invocation and never by the one running.
TEST_F(EventTest, ALoneListenerFollowsEveryChange)
{
    EventListener::shared = m_Event.Get();
    Listen<&EventListener::Reenter>(m_A);
    EXPECT_EQ(Invoke(), (Events{"a.Reenter", "a.Reenter"})) << "invoked again from itself";

    m_Event->RemoveListener(events::OvrinAction::New<&EventListener::Reenter>(m_A));
    EXPECT_TRUE(Invoke().empty()) << "removed";
    Listen<&EventListener::AddPong>(m_A);
    EXPECT_EQ(Invoke(), (Events{"a.AddPong"})) << "the Pong it adds waits for the next invocation";
    EXPECT_EQ(Invoke(), (Events{"a.AddPong", "a.Pong"}));

    m_Event = tavrec::vm::New<events::OvrinEvent>().Get();
    auto both = events::OvrinAction::Combine(events::OvrinAction::New<&EventListener::Ping>(m_A),
                                             events::OvrinAction::New<&EventListener::Pong>(m_B));
    m_Event->AddListener(both);
    EXPECT_EQ(Invoke(), (Events{"a.Ping", "b.Pong"})) << "a combined delegate calls each entry";
    m_Event->RemoveListener(both);
    m_Event->AddListener(events::OvrinAction::New<&EventListener::StaticPing>());
    EXPECT_EQ(Invoke(), (Events{"StaticPing"}));

    // Persistent calls rebuilt after loading join the lone listener, first.
    m_Event->OnAfterDeserialize();
    Persist(m_B, "Pong");
    EXPECT_EQ(Invoke(), (Events{"b.Pong", "StaticPing"}));

    // A lone persistent call is checked for its target on every invocation.
    m_Event = tavrec::vm::New<events::OvrinEvent>().Get();
    Persist(m_B, "Ping");
    EXPECT_EQ(Invoke(), (Events{"b.Ping"}));
    Destroy(m_B);
    EXPECT_TRUE(Invoke().empty()) << "its target destroyed";

    m_Event = tavrec::vm::New<events::OvrinEvent>().Get();
    Listen<&EventListener::Throw>(m_A);
    for (int run = 0; run < 2; ++run)
    {
        EXPECT_EQ(ThrownBy([&] { m_Event->Invoke(); }), "InvalidOperationException");
        EXPECT_EQ(TakeEvents(), (Events{"a.Throw"})) << "run " << run;
    }
}

// Runtime listeners are called straight through their delegates, in order among the persistent
// and other calls: a combined delegate calls each of its entries, a static one its method, and one
// whose target was destroyed is still called (a plain reference test), unlike a persistent call.
TEST_F(EventTest, EveryFormOfRuntimeListenerIsCalledInItsPlace)
{
    Persist(m_B, "Pong");
    auto ping = events::OvrinAction::New<&EventListener::Ping>(m_A);
    m_Event->AddListener(events::OvrinAction::Combine(ping, events::OvrinAction::New<&EventListener::Pong>(m_B)));
    m_Event->AddListener(events::OvrinAction::New<&EventListener::StaticPing>());
    Listen<&EventListener::Pong>(m_A);
    EXPECT_EQ(Invoke(), (Events{"b.Pong", "a.Ping", "b.Pong", "StaticPing", "a.Pong"}));

    Destroy(m_B);
    EXPECT_EQ(Invoke(), (Events{"a.Ping", "(unbound).Pong", "StaticPing", "a.Pong"})) << "the persistent call on b is skipped";
}

TEST_F(EventTest, AThrowingListenerEndsItsInvocationAndLeavesNothingBehind)
{
    Listen<&EventListener::Throw>(m_A);
    Listen<&EventListener::Ping>(m_B);
    for (int run = 0; run < 2; ++run)
    {
        std::string message;
        EXPECT_EQ(ThrownBy([&] { m_Event->Invoke(); }, &message), "InvalidOperationException");
        EXPECT_EQ(message, "listener failed");
        EXPECT_EQ(TakeEvents(), (Events{"a.Throw"})) << "run " << run;
    }
}

TEST_F(EventTest, RemovingTakesEveryMatchingRuntimeListener)
{
    Persist(m_A, "Ping");
    Listen<&EventListener::Ping>(m_A);
    Listen<&EventListener::Ping>(m_A);
    Listen<&EventListener::Pong>(m_A);
    Listen<&EventListener::Ping>(m_B);
    m_Event->RemoveListener(events::OvrinAction::New<&EventListener::Ping>(m_A));
    EXPECT_EQ(Invoke(), (Events{"a.Ping", "a.Pong", "b.Ping"})) << "the persistent call stays";
    m_Event->RemoveListener(events::OvrinAction::New<&EventListener::Ping>(m_A));
    EXPECT_EQ(Invoke(), (Events{"a.Ping", "a.Pong", "b.Ping"})) << "removing what is not there";
    EXPECT_EQ(ThrownBy([&] { m_Event->RemoveListener(nullptr); }), "NullReferenceException");

    // A null listener is accepted and fails the invocation.
    m_Event->AddListener(nullptr);
    EXPECT_EQ(ThrownBy([&] { m_Event->Invoke(); }), "NullReferenceException");
}

TEST_F(EventTest, CallsCheckTheirArguments)
{
    auto intTypes = tavrec::vm::ArrayOf<Ref<tavrec::vm::corlib::SystemType>>::New(1);
    intTypes->Set(0, engine::TypeObjectOf<int32_t>());
    Ref<tavrec::vm::corlib::MethodInfo> takeInt =
        events::OvrinEventBase::GetValidMethodInfo(m_A.Get(), Text("TakeInt"), intTypes);
    ASSERT_NE(takeInt.Get(), nullptr);
    auto wrong = tavrec::vm::New<events::CachedInvokableCall>(m_A.Get(), takeInt, Text("five"));
    std::string message;
    EXPECT_EQ(ThrownBy([&] { wrong->Invoke(nullptr); }, &message), "ArgumentException");
    EXPECT_EQ(message, "Passed argument 'args[0]' is of the wrong type. Type:System.String Expected:System.Int32");
    EXPECT_TRUE(TakeEvents().empty());

    auto noTypes = tavrec::vm::ArrayOf<Ref<tavrec::vm::corlib::SystemType>>::New(0);
    Ref<tavrec::vm::corlib::MethodInfo> ping = events::OvrinEventBase::GetValidMethodInfo(m_A.Get(), Text("Ping"), noTypes);
    EXPECT_EQ(ThrownBy([&] { tavrec::vm::New<events::InvokableCall>(nullptr, ping); }, &message),
              "ArgumentNullException");
    EXPECT_EQ(ThrownBy([&] { tavrec::vm::New<events::InvokableCall>(m_A.Get(), nullptr); }), "ArgumentNullException");
    // A method whose signature does not fit the listener delegate.
    EXPECT_EQ(ThrownBy([&] { tavrec::vm::New<events::InvokableCall>(m_A.Get(), takeInt); }), "ArgumentException");
    EXPECT_EQ(ThrownBy([&] { tavrec::vm::New<events::CachedInvokableCall>(m_A.Get(), ping, nullptr); }), "ArgumentException");
}
class ArgumentEventTest : public EventTest
{
protected:
    static Ref<tavrec::vm::ArrayOf<ObjectRefForTest>> Arguments(std::initializer_list<TavrecObjectHeader*> values)
    {
        auto array = tavrec::vm::ArrayOf<ObjectRefForTest>::New(int32_t(values.size()));
        int32_t i = 0;
        for (TavrecObjectHeader* value : values)
            array->Set(i++, value);
        return array;
    }
    template <class T> static TavrecObjectHeader* Box(T value)
    {
        return tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<T>(), &value);
    }
};

TEST_F(ArgumentEventTest, AFloatEventPassesItsArgumentAndPersistentCallsTheirOwn)
{
    tavrec::gc::Root<bridgetest::FloatEvent> slider(tavrec::vm::New<bridgetest::FloatEvent>().Get());
    slider->AddListener(bridgetest::FloatListener::New<&EventListener::TakeFloat>(m_B.Get()));
    slider->Invoke(0.5f);
    EXPECT_EQ(TakeEvents(), (Events{"b.TakeFloat:0.500000"}));
    EXPECT_EQ(*static_cast<float*>(tavrec::vm::Object::UnboxedData(slider->m_InvokeArray->Get(0).Get())), 0.5f)
        << "kept until the next invocation";

    auto stored = tavrec::vm::New<events::PersistentCall>();
    stored->m_Target = m_A.Get();
    stored->m_MethodName = Text("TakeFloat");
    stored->m_Mode = PersistentListenerMode::Float;
    stored->m_Arguments->m_FloatArgument = 2.0f;
    slider->m_PersistentCalls->m_Calls->Add(stored);
    auto defined = tavrec::vm::New<events::PersistentCall>();
    defined->m_Target = m_A.Get();
    defined->m_MethodName = Text("TakeFloat");
    defined->m_Mode = PersistentListenerMode::EventDefined;
    slider->m_PersistentCalls->m_Calls->Add(defined);
    slider->OnAfterDeserialize();
    slider->Invoke(7.0f);
    EXPECT_EQ(TakeEvents(), (Events{"a.TakeFloat:2.000000", "a.TakeFloat:7.000000", "b.TakeFloat:7.000000"}));

    std::string message;
    EXPECT_EQ(ThrownBy([&] { slider->Invoke(1, 2); }, &message), "ArgumentException");
    EXPECT_EQ(ThrownBy([&] { slider->AddListener(bridgetest::PairListener::New<&EventListener::TakePair>(m_A.Get())); }),
              "ArgumentException")
        << "a listener of other parameters";
    slider->RemoveListener(bridgetest::FloatListener::New<&EventListener::TakeFloat>(m_B.Get()));
    slider->Invoke(3.0f);
    EXPECT_EQ(TakeEvents(), (Events{"a.TakeFloat:2.000000", "a.TakeFloat:3.000000"}));
    slider->AddListener(nullptr);
    EXPECT_EQ(ThrownBy([&] { slider->Invoke(3.0f); }), "NullReferenceException");
}

// The engine's generic listener delegates serve as a script's own delegate types do.
TEST_F(ArgumentEventTest, GenericListenerDelegatesTakeTheEventsArguments)
{
    tavrec::gc::Root<bridgetest::FloatEvent> slider(tavrec::vm::New<bridgetest::FloatEvent>().Get());
    slider->AddListener(events::OvrinAction1<float>::New<&EventListener::TakeFloat>(m_B.Get()));
    slider->Invoke(0.25f);
    EXPECT_EQ(TakeEvents(), (Events{"b.TakeFloat:0.250000"}));
    EXPECT_EQ(ThrownBy([&] {
                  slider->AddListener(events::OvrinAction2<tavrec::vm::StringRef, ObjectRefForTest>::New<&EventListener::TakePair>(m_A.Get()));
              }),
              "ArgumentException")
        << "a listener of other parameters";
    slider->RemoveListener(events::OvrinAction1<float>::New<&EventListener::TakeFloat>(m_B.Get()));
    slider->Invoke(1.0f);
    EXPECT_EQ(TakeEvents(), Events{});
}

// A listener that invokes the event again: the listeners still to come of the outer invocation
// receive its arguments, not the inner one's, and the event's own array serves again afterwards.
TEST_F(ArgumentEventTest, AnInvocationFromAListenerLeavesTheOuterArgumentsAlone)
{
    enum InnerArgument
    {
        kOne,
        kTwo,
        kText, // of the wrong type: the inner invocation throws
    };
    struct Case
    {
        const char* name;
        InnerArgument inner;
        bool leaves; // the first listener takes itself off before invoking
        Events expected;
    };
    const Case cases[] = {
        {"other arguments", kTwo, false,
         {"a.ReenterFloat:1.000000", "a.ReenterFloat:2.000000", "b.TakeFloat:2.000000", "b.TakeFloat:1.000000"}},
        {"the same arguments", kOne, false,
         {"a.ReenterFloat:1.000000", "a.ReenterFloat:1.000000", "b.TakeFloat:1.000000", "b.TakeFloat:1.000000"}},
        {"an inner invocation that throws", kText, false,
         {"a.ReenterFloat:1.000000", "a.caught ArgumentException", "b.TakeFloat:1.000000"}},
        {"a listener removing itself", kTwo, true,
         {"a.ReenterFloat:1.000000", "b.TakeFloat:2.000000", "b.TakeFloat:1.000000"}},
    };
    for (const Case& row : cases)
    {
        tavrec::gc::Root<bridgetest::FloatEvent> slider(tavrec::vm::New<bridgetest::FloatEvent>().Get());
        EventListener::sharedFloat = slider.Get();
        EventListener::reentryArgument = row.inner == kOne   ? Box(1.0f)
                                         : row.inner == kTwo ? Box(2.0f)
                                                             : Text("two");
        auto first = row.leaves ? bridgetest::FloatListener::New<&EventListener::LeaveAndReenterFloat>(m_A.Get())
                                : bridgetest::FloatListener::New<&EventListener::ReenterFloat>(m_A.Get());
        slider->AddListener(first);
        slider->AddListener(bridgetest::FloatListener::New<&EventListener::TakeFloat>(m_B.Get()));
        auto* ownArray = slider->m_InvokeArray.Get();
        EXPECT_EQ(ThrownBy([&] { slider->Invoke(1.0f); }), "nothing") << row.name;
        EXPECT_EQ(TakeEvents(), row.expected) << row.name;

        // Afterwards an invocation passes the event's own array again.
        slider->RemoveListener(first);
        slider->Invoke(3.0f);
        EXPECT_EQ(TakeEvents(), (Events{"b.TakeFloat:3.000000"})) << row.name;
        EXPECT_EQ(slider->m_InvokeArray.Get(), ownArray) << row.name;
        EXPECT_EQ(*static_cast<float*>(tavrec::vm::Object::UnboxedData(slider->m_InvokeArray->Get(0).Get())), 3.0f)
            << row.name;
    }
    EventListener::sharedFloat = nullptr;
    EventListener::reentryArgument = nullptr;

    // A listener's exception that ends the invocation leaves the array free for the next one.
    tavrec::gc::Root<bridgetest::FloatEvent> slider(tavrec::vm::New<bridgetest::FloatEvent>().Get());
    slider->AddListener(nullptr);
    EXPECT_EQ(ThrownBy([&] { slider->Invoke(4.0f); }), "NullReferenceException");
    EXPECT_EQ(ThrownBy([&] { slider->Invoke(5.0f); }), "NullReferenceException");
    EXPECT_EQ(*static_cast<float*>(tavrec::vm::Object::UnboxedData(slider->m_InvokeArray->Get(0).Get())), 5.0f);
}

TEST_F(ArgumentEventTest, TypedCallsCheckCountThenEachArgument)
{
    auto intCall = tavrec::vm::New<events::ArgumentsInvokableCall>(
        bridgetest::FloatListener::New<&EventListener::TakeFloat>(m_A.Get()), events::ArgumentTypes<int32_t>());
    enum ArgumentsKind
    {
        kTwoInts,
        kOneString,
        kOneNull,
    };
    struct Case
    {
        ArgumentsKind arguments;
        const char* thrown;
        const char* message;
    };
    const Case cases[] = {
        {kTwoInts, "ArgumentException", "Passed argument 'args' is invalid size. Expected size is 1"},
        {kOneString, "ArgumentException",
         "Passed argument 'args[0]' is of the wrong type. Type:System.String Expected:System.Int32"},
        {kOneNull, "NullReferenceException", nullptr}, // the check passes, a value cannot be null
    };
    for (const Case& row : cases)
    {
        auto arguments = row.arguments == kTwoInts     ? Arguments({Box<int32_t>(1), Box<int32_t>(2)})
                         : row.arguments == kOneString ? Arguments({Text("five")})
                                                       : Arguments({nullptr});
        std::string message;
        EXPECT_EQ(ThrownBy([&] { intCall->Invoke(arguments); }, &message), row.thrown) << row.thrown;
        if (row.message != nullptr)
        {
            EXPECT_EQ(message, row.message);
        }
    }
    EXPECT_EQ(ThrownBy([&] { intCall->Invoke(nullptr); }), "NullReferenceException");
    EXPECT_TRUE(TakeEvents().empty());

    auto pairCall = tavrec::vm::New<events::ArgumentsInvokableCall>(
        bridgetest::PairListener::New<&EventListener::TakePair>(m_A.Get()),
        events::ArgumentTypes<TavrecString, TavrecString>());
    std::string message;
    EXPECT_EQ(ThrownBy([&] { pairCall->Invoke(Arguments({Text("x"), Text("y"), Text("z")})); }), "ArgumentException");
    EXPECT_EQ(ThrownBy([&] { pairCall->Invoke(Arguments({Text("x"), Box<int32_t>(3)})); }, &message),
              "ArgumentException");
    EXPECT_EQ(message, "Passed argument 'args[0]' is of the wrong type. Type:System.Int32 Expected:System.String")
        << "the text names args[0] whichever argument it tests";
    pairCall->Invoke(Arguments({nullptr, Text("y")}));
    EXPECT_EQ(TakeEvents(), (Events{"a.TakePair:null,set"})) << "a reference may be null";

    tavrec::gc::Root<bridgetest::PairEvent> pair(tavrec::vm::New<bridgetest::PairEvent>().Get());
    auto call = tavrec::vm::New<events::PersistentCall>();
    call->m_Target = m_B.Get();
    call->m_MethodName = Text("TakePair");
    pair->m_PersistentCalls->m_Calls->Add(call);
    pair->Invoke(Text("p"), Text("q"));
    EXPECT_EQ(TakeEvents(), (Events{"b.TakePair:p,set"})) << "an event-defined call of two arguments";
}
// An event in a script's field goes through the script serializer as a level's does: its private
// serialized records, their earlier names' classes and the callback after reading.
TEST_F(EventTest, AnEventInAScriptFieldCallsItsPersistentListenerAfterCopying)
{
    GameObject& holder = MakeGameObject("holder");
    EventListener* listener =
        static_cast<EventListener*>(ToManagedObject(AddScript(holder, Script("EventListener")).GetInstance()));
    auto* script =
        static_cast<bridgetest::EventHolder*>(ToManagedObject(AddScript(holder, Script("EventHolder")).GetInstance()));
    auto call = tavrec::vm::New<events::PersistentCall>();
    call->m_Target = listener;
    call->m_MethodName = Text("TakeInt");
    call->m_Mode = PersistentListenerMode::Int;
    call->m_Arguments->m_IntArgument = 12;
    script->onFire->m_PersistentCalls->m_Calls->Add(call);
    script->onFire->Invoke();
    EXPECT_EQ(TakeEvents(), (Events{"holder.TakeInt:12"}));

    auto* clone = ObjectCast<GameObject>(CloneObject(holder));
    ASSERT_NE(clone, nullptr);
    m_Objects.push_back(clone->GetInstanceID());
    bridgetest::EventHolder* copied = nullptr;
    for (int i = 0; i < clone->GetComponentCount(); ++i)
        if (auto* behaviour = ObjectCast<MonoBehaviour>(clone->GetComponentAtIndex(i)))
            if (auto* found = tavrec::vm::As<bridgetest::EventHolder>(ToManagedObject(behaviour->GetInstance())).Get())
                copied = found;
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied->onFire.Get(), script->onFire.Get()) << "the clone has an event of its own";
    TakeEvents();
    copied->onFire->Invoke();
    EXPECT_EQ(TakeEvents(), (Events{"holder(Clone).TakeInt:12"})) << "its call aims at the clone's listener";
}
TEST_F(ArgumentEventTest, AValueStructArgumentReachesListenersAndPersistentCalls)
{
    tavrec::gc::Root<bridgetest::Vector2Event> scroll(tavrec::vm::New<bridgetest::Vector2Event>().Get());
    scroll->AddListener(bridgetest::Vector2Listener::New<&EventListener::TakeVector2>(m_B.Get()));
    auto call = tavrec::vm::New<events::PersistentCall>();
    call->m_Target = m_A.Get();
    call->m_MethodName = Text("TakeVector2");
    scroll->m_PersistentCalls->m_Calls->Add(call);
    scroll->Invoke(engine::Vector2{3, 4});
    EXPECT_EQ(TakeEvents(), (Events{"a.TakeVector2:3,4", "b.TakeVector2:3,4"}));
    std::string message;
    EXPECT_EQ(ThrownBy([&] { scroll->Invoke(2.0f); }, &message), "ArgumentException");
    EXPECT_EQ(message, "Passed argument 'args[0]' is of the wrong type. Type:System.Single Expected:OvrinEngine.Vector2");
}
}
}
