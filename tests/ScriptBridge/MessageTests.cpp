// Messages by name, destruction from scripts, delayed invokes and calls with one argument.

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/String.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <cmath>
#include <limits>

namespace ovrintest
{
namespace
{
// Attaches recording scripts to game objects, drives them by message, delayed call, delayed
// destruction or direct invocation, and compares the events they record with an exact list or
// count. TakeEvents hands over what was recorded since the last call and empties the record, so a
// test drains it after setup and after each step whose side effects it doesn't check. Frame
// advances the clock and returns the events of that frame, which is how delayed calls and
// destruction are observed. Tests about refused calls also hold a LogCapture, because a refusal
// shows up as a log entry together with a missing event.
class MessageTest : public BridgeTest
{
protected:
    // root with children left and right, each with a Recorder.
    void MakeHierarchy()
    {
        root = &MakeGameObject("root");
        left = &MakeGameObject("left");
        right = &MakeGameObject("right");
        // The broadcast tests expect root, left, right in exactly this order, so left has to be
        // parented before right.
        left->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>());
        right->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>());
        for (GameObject* gameObject : {root, left, right})
            AddScript(*gameObject, Script("Recorder"));
        // Drops whatever adding the scripts recorded, so that a test's first TakeEvents holds only
        // what the test itself caused.
        TakeEvents();
    }
    // All three stay null until MakeHierarchy runs. They are plain pointers that don't follow the
    // object's life: once a test has destroyed the hierarchy, only an instance ID read beforehand
    // can still be used to ask about it.
    GameObject* root = nullptr;
    GameObject* left = nullptr;
    GameObject* right = nullptr;
};

TEST_F(MessageTest, SendAndBroadcastReachReceiversEnabledOrNotButNotInactiveObjects)
{
    MakeHierarchy();
    // The result says whether a receiver was found: true for Ping, false for a name no script has.
    // The children also have a Ping handler, so the single event shows that a plain send stays on
    // its own object.
    EXPECT_TRUE(SendMessageToGameObject(*root, "Ping", nullptr));
    EXPECT_EQ(TakeEvents(), (Events{"root.Ping"}));
    EXPECT_FALSE(SendMessageToGameObject(*root, "NobodyHasThis", nullptr));

    // Index 1 is the Recorder, which was added after the Transform. Only the component is disabled
    // here, the game object stays active, and left.Ping is still expected below.
    ObjectCast<MonoBehaviour>(left->GetComponentAtIndex(1))->SetEnabled(false);
    TakeEvents();
    EXPECT_TRUE(BroadcastMessageToGameObject(*root, "Ping", nullptr));
    EXPECT_EQ(TakeEvents(), (Events{"root.Ping", "left.Ping", "right.Ping"}));

    // Deactivating the game object, unlike disabling its script, takes it out of the broadcast.
    // The result remains true because root and left still receive.
    right->SetActive(false);
    TakeEvents();
    EXPECT_TRUE(BroadcastMessageToGameObject(*root, "Ping", nullptr));
    EXPECT_EQ(TakeEvents(), (Events{"root.Ping", "left.Ping"}));
    // Upwards begins at the object itself and then climbs to the parent, so left comes before
    // root, the reverse of the broadcast.
    EXPECT_TRUE(SendMessageUpwardsToGameObject(*left, "Ping", nullptr));
    EXPECT_EQ(TakeEvents(), (Events{"left.Ping", "root.Ping"}));
}

TEST_F(MessageTest, AReceiverThatDestroysItselfOrASiblingIsNotWalkedAgain)
{
    MakeHierarchy();
    // The first child's handler destroys the root's whole hierarchy.
    bridgetest::BridgeHook() = [](ovrinengine::MonoBehaviour* self, const char* what) {
        // The hook is handed the managed script, so the native object is looked up to learn which
        // game object is being called. Without the test for both the event and the name, the
        // destruction would already start at root's own Ping, before the walk had reached a child.
        Object* native = ScriptingObjectGetNativePointer(ToScriptingObject(self));
        if (std::string(what) == "Ping" && std::string(native->GetName()) == "left")
        {
            GameObject* gameObject = static_cast<Component*>(native)->GetGameObjectPtr();
            // Runs inside left's handler while the broadcast is still under way, and removes root,
            // left and right at once. The broadcast has to cope with the rest of its receivers
            // vanishing under it.
            DestroyObjectImmediate(gameObject->QueryComponent<Transform>()->GetParent()->GetGameObjectPtr());
        }
    };
    // Read before the broadcast, since root no longer exists afterwards and the final lookup needs
    // its ID.
    const int32_t rootID = root->GetInstanceID();
    EXPECT_TRUE(BroadcastMessageToGameObject(*root, "Ping", nullptr));
    // The hook is not a member of the fixture, so it is cleared as soon as the broadcast is over
    // and can't act on later calls.
    bridgetest::BridgeHook() = nullptr;
    Events events = TakeEvents();
    // Only the first two events are compared in order, because the destruction may add its own
    // after them. The count that follows searches the whole list for a Ping that reached right.
    EXPECT_EQ(Events(events.begin(), events.begin() + 2), (Events{"root.Ping", "left.Ping"}));
    EXPECT_EQ(std::count(events.begin(), events.end(), "right.Ping"), 0);
    EXPECT_EQ(Object::FindByInstanceIDLocked(rootID), nullptr);
}

TEST_F(MessageTest, AMessageFromAScriptThatNobodyReceivesIsNoErrorWhateverItsOption)
{
    GameObject& gameObject = MakeGameObject("lonely");
    AddScript(gameObject, Script("Recorder"));
    // The sender is the wrapper of the Transform, not of the script, so the calls go through the
    // Component forms on a component that has no handlers itself. Receivers are found on its game
    // object.
    auto* sender = reinterpret_cast<ovrinengine::Component*>(ObjectToScriptingWrapper(gameObject.QueryComponent<Transform>()));
    TakeEvents();
    LogCapture log;
    using ovrinengine::SendMessageOptions;
    auto managedObject = sender->get_gameObject();
    for (SendMessageOptions options : {SendMessageOptions::RequireReceiver, SendMessageOptions::DontRequireReceiver})
    {
        TavrecString* name = tavrec::vm::String::New("NobodyHasThis");
        sender->SendMessage(name, nullptr, options);
        sender->SendMessage(name, options);
        sender->BroadcastMessage(name, nullptr, options);
        sender->BroadcastMessage(name, options);
        managedObject->SendMessage(name, nullptr, options);
        managedObject->SendMessage(name, options);
        // The upwards form is called on the native side, where the option travels as a plain int,
        // hence the cast.
        SendMessageUpwardsToGameObjectStd(gameObject, "NobodyHasThis", nullptr, static_cast<int>(options));
    }
    sender->SendMessage(tavrec::vm::String::New("NobodyHasThis"));
    managedObject->SendMessage(tavrec::vm::String::New("NobodyHasThis"));
    EXPECT_EQ(log.EntryCount(), 0u);
    // A receiver still gets it, from each form.
    sender->SendMessage(tavrec::vm::String::New("Ping"));
    sender->SendMessage(tavrec::vm::String::New("Ping"), nullptr, SendMessageOptions::RequireReceiver);
    sender->BroadcastMessage(tavrec::vm::String::New("Ping"), SendMessageOptions::RequireReceiver);
    managedObject->SendMessage(tavrec::vm::String::New("Ping"), nullptr);
    EXPECT_EQ(TakeEvents(), (Events{"lonely.Ping", "lonely.Ping", "lonely.Ping", "lonely.Ping"}));
}

// A method name holding a NUL names no method, not the one its text before the NUL spells, at every
// call that finds a method by the name a script gives.
TEST_F(MessageTest, AMethodNameHoldingANulNamesNoMethod)
{
    GameObject& gameObject = MakeGameObject("nul");
    MonoBehaviour& behaviour = AddScript(gameObject, Script("Recorder"));
    Frame();
    TakeEvents();
    auto* script = static_cast<ovrinengine::MonoBehaviour*>(ToManagedObject(behaviour.GetInstance()));
    auto managedObject = script->get_gameObject();
    // Joined from three pieces because a literal with the NUL inside would be cut at it when
    // converted from a pointer. The result has 4 + 1 + 4 = 9 units.
    static const std::u16string kPingWithNul = std::u16string(u"Ping") + u'\0' + u"Evil";
    static const std::u16string kTickWithNul = std::u16string(u"Tick") + u'\0' + u"Evil";
    // Passes the length along with the data, so the units behind the NUL become part of the
    // managed string.
    auto text = [](const std::u16string& units) { return tavrec::vm::String::NewFromUtf16(units.data(), int32_t(units.size())); };
    using ovrinengine::SendMessageOptions;
    // Each send is a plain function pointer, so its lambda can't capture and receives script, game
    // object and name as parameters. A new way of calling by name needs only another row.
    const struct
    {
        const char* call;
        void (*send)(ovrinengine::MonoBehaviour*, ovrinengine::GameObject*, TavrecString*);
    } calls[] = {
        {"Component.SendMessage", [](ovrinengine::MonoBehaviour* self, ovrinengine::GameObject*, TavrecString* name) {
             self->SendMessage(name, nullptr, SendMessageOptions::DontRequireReceiver);
         }},
        {"Component.BroadcastMessage", [](ovrinengine::MonoBehaviour* self, ovrinengine::GameObject*, TavrecString* name) {
             self->BroadcastMessage(name, nullptr, SendMessageOptions::DontRequireReceiver);
         }},
        {"GameObject.SendMessage", [](ovrinengine::MonoBehaviour*, ovrinengine::GameObject* target, TavrecString* name) {
             target->SendMessage(name, nullptr, SendMessageOptions::DontRequireReceiver);
         }},
        {"StartCoroutine", [](ovrinengine::MonoBehaviour* self, ovrinengine::GameObject*, TavrecString* name) { self->StartCoroutine(name); }},
        {"Invoke", [](ovrinengine::MonoBehaviour* self, ovrinengine::GameObject*, TavrecString* name) { self->Invoke(name, 0.0f); }},
    };
    // The Pings a call made at once and in the frame after it (where a delayed one runs).
    auto pings = [&] {
        Events seen = TakeEvents();
        const Events framed = Frame();
        seen.insert(seen.end(), framed.begin(), framed.end());
        return std::count(seen.begin(), seen.end(), "nul.Ping");
    };
    for (const auto& row : calls)
    {
        SCOPED_TRACE(row.call);
        row.send(script, managedObject.Get(), text(kPingWithNul));
        EXPECT_EQ(pings(), 0);
        // The control for the row: the same call with the plain name must give exactly one Ping,
        // otherwise the 0 above would also pass for a call that never works.
        row.send(script, managedObject.Get(), tavrec::vm::String::New("Ping"));
        EXPECT_EQ(pings(), 1);
    }
    // Cancelling by such a name leaves the call of the name before the NUL alone.
    script->InvokeRepeating(tavrec::vm::String::New("Tick"), 0.005f, 0.1f);
    // The first Tick falls due in the next frame and the repeat 0.1 seconds later does not, so a
    // count of exactly 1 shows that the call is still scheduled.
    script->CancelInvoke(text(kTickWithNul));
    const Events events = Frame();
    EXPECT_EQ(std::count(events.begin(), events.end(), "nul.Tick"), 1);
    script->CancelInvoke(tavrec::vm::String::New("Tick"));
}

TEST_F(MessageTest, DestroyWaitsForTheNextDelayedPassAndDisablesAtOnce)
{
    GameObject& gameObject = MakeGameObject("doomed");
    MonoBehaviour& behaviour = AddScript(gameObject, Script("Recorder"));
    // Gets the script's first frame out of the way, because the frame after the destroy is
    // compared as a whole and must hold nothing but OnDestroy.
    Frame();
    TakeEvents();
    const int32_t id = gameObject.GetInstanceID();
    // A delay of 0 still doesn't destroy on the spot. The behaviour is disabled and OnDisable
    // recorded during the call, yet the object can be found by ID until the next frame has run.
    DestroyObjectFromScript(id, 0.0f);
    EXPECT_FALSE(behaviour.GetEnabled());
    EXPECT_EQ(TakeEvents(), (Events{"doomed.OnDisable"}));
    EXPECT_NE(Object::FindByInstanceIDLocked(id), nullptr);
    EXPECT_EQ(Frame(), (Events{"doomed.OnDestroy"}));
    EXPECT_EQ(Object::FindByInstanceIDLocked(id), nullptr);
}

TEST_F(MessageTest, InvokeInvokeRepeatingAndCancelInvoke)
{
    GameObject& gameObject = MakeGameObject("clock");
    MonoBehaviour& behaviour = AddScript(gameObject, Script("Recorder"));
    Frame();
    TakeEvents();
    auto ticks = [](const Events& events) { return std::count(events.begin(), events.end(), "clock.Tick"); };

    // A rate of 0 means a single call. Due at 0.05 seconds, it is not reached after 0.02, runs in
    // the frame that ends at 0.06, and does not come again in the third.
    EXPECT_TRUE(behaviour.InvokeDelayed("Tick", 0.05f, 0.0f));
    EXPECT_EQ(ticks(Frame(0.02)), 0);
    EXPECT_EQ(ticks(Frame(0.04)), 1);
    EXPECT_EQ(ticks(Frame(0.04)), 0);

    // The calls fall due at 0.005, 0.105 and 0.205 seconds. The frames end at 0.01 and 0.11 with
    // one Tick each; the one ending at 0.21 would bring the third, so its 0 comes from the cancel.
    EXPECT_TRUE(behaviour.InvokeDelayed("Tick", 0.005f, 0.1f));
    EXPECT_EQ(ticks(Frame(0.01)), 1);
    EXPECT_EQ(ticks(Frame(0.1)), 1);
    behaviour.CancelInvoke("Tick");
    EXPECT_EQ(ticks(Frame(0.1)), 0);

    // Rates that are neither 0 nor above 0.00001 are refused and schedule nothing.
    for (float rate : {-1.0f, 0.000001f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_FALSE(behaviour.InvokeDelayed("Tick", 0.0f, rate)) << rate;
    behaviour.InvokeDelayed("Tick", 0.0f, 0.0f);
    behaviour.InvokeDelayed("Ping", 0.0f, 0.0f);
    // Null at this native level drops the pending Tick whatever its name. The managed CancelInvoke
    // behaves differently when given a null string: it matches nothing and leaves the calls
    // scheduled.
    behaviour.CancelInvoke(nullptr);
    EXPECT_EQ(ticks(Frame()), 0);
}

TEST_F(MessageTest, OneArgumentIsConvertedToTheParameterTypeAndFloatsSaturate)
{
    GameObject& gameObject = MakeGameObject("taker");
    MonoBehaviour& behaviour = AddScript(gameObject, Script("ArgumentTaker"));
    TakeEvents();
    TavrecClass* single = tavrec::api::ClassFromName(tavrec::api::CorlibImage(), "System", "Single");
    TavrecClass* int32 = tavrec::api::ClassFromName(tavrec::api::CorlibImage(), "System", "Int32");
    // In range, the fraction is cut toward zero: 2.75 gives 2 and -2.75 gives -2, not -3. 3e9 is
    // above 2147483647 and ends at that limit, infinity likewise, and NaN becomes 0. A bare C++
    // cast would be undefined for these last values.
    const struct
    {
        float value;
        const char* expected;
    } cases[] = {
        {2.75f, "taker.TakeInt:2"},
        {-2.75f, "taker.TakeInt:-2"},
        {3e9f, "taker.TakeInt:2147483647"},
        {-3e9f, "taker.TakeInt:-2147483648"},
        {std::numeric_limits<float>::infinity(), "taker.TakeInt:2147483647"},
        {std::numeric_limits<float>::quiet_NaN(), "taker.TakeInt:0"},
    };
    for (const auto& row : cases)
    {
        // The box is made from the class Single, so the argument's runtime type is a float
        // although the method takes an int. ObjectUnbox gives the address of the value inside the
        // box, which is then written in place.
        TavrecObjectHeader* boxed = tavrec::api::ObjectAllocate(single);
        *static_cast<float*>(tavrec::api::ObjectUnbox(boxed)) = row.value;
        EXPECT_TRUE(SendMessageToGameObject(gameObject, "TakeInt", boxed));
        EXPECT_EQ(TakeEvents(), (Events{row.expected})) << row.value;
    }
    // The opposite direction: a boxed int for a float parameter arrives as 7.000000.
    TavrecObjectHeader* seven = tavrec::api::ObjectAllocate(int32);
    *static_cast<int32_t*>(tavrec::api::ObjectUnbox(seven)) = 7;
    SendMessageToGameObject(gameObject, "TakeFloat", seven);
    EXPECT_EQ(TakeEvents(), (Events{"taker.TakeFloat:7.000000"}));

    LogCapture log;
    // A wrong number of arguments is reported in the log and the method is not run, both with one
    // argument for two parameters and with none for one. The empty event list below covers both
    // sends.
    SendMessageToGameObject(gameObject, "TakeTwo", seven);
    EXPECT_TRUE(log.HasMessageContaining("Calling function TakeTwo with 1 parameter but the function requires 2."));
    SendMessageToGameObject(gameObject, "TakeInt", nullptr);
    EXPECT_TRUE(log.HasMessageContaining("Calling function TakeInt with no parameters but the function requires 1."));
    EXPECT_EQ(TakeEvents(), Events{});
    static_cast<void>(behaviour);
}

TEST_F(MessageTest, AnArgumentTheEngineCannotPassGoesToTheManagedFallback)
{
    GameObject& gameObject = MakeGameObject("taker");
    AddScript(gameObject, Script("ArgumentTaker"));
    TakeEvents();
    TavrecClass* int32 = tavrec::api::ClassFromName(tavrec::api::CorlibImage(), "System", "Int32");
    TavrecObjectHeader* five = tavrec::api::ObjectAllocate(int32);
    *static_cast<int32_t*>(tavrec::api::ObjectUnbox(five)) = 5;
    // Opened before the first send so that the count of 0 after TakeMaybe shows the fallback's
    // success was silent. Whatever is found in the log later therefore comes from TakeString.
    LogCapture log;
    // A Nullable<int> parameter: the fallback makes the Nullable from the boxed int.
    EXPECT_TRUE(SendMessageToGameObject(gameObject, "TakeMaybe", five));
    EXPECT_EQ(TakeEvents(), (Events{"taker.TakeMaybe:5"}));
    EXPECT_EQ(log.EntryCount(), 0u);
    // A string parameter and an int: the fallback refuses it with the exception of a reflected
    // call, logged against the behaviour; the method does not run.
    EXPECT_TRUE(SendMessageToGameObject(gameObject, "TakeString", five));
    // The send returned true although nothing ran: the result tells that a receiver with this
    // method was found, not that the call succeeded.
    EXPECT_EQ(TakeEvents(), Events{});
    EXPECT_TRUE(log.HasMessageContaining("ArgumentException"));
    EXPECT_FALSE(log.HasMessageContaining("does not match its parameter"));
}

TEST_F(MessageTest, AnInvocationRefusesAnEleventhArgumentAndANullString)
{
    GameObject& gameObject = MakeGameObject("taker");
    MonoBehaviour& behaviour = AddScript(gameObject, Script("ArgumentTaker"));
    TakeEvents();
    LogCapture log;
    {
        ScriptingInvocation invocation(behaviour.FindScriptMethod("TakeTwo"));
        invocation.object = behaviour.GetInstance();
        // Fills the invocation to its limit with 0 to 9. The eleventh argument is refused, the
        // count stays at the limit, and the refusal sticks, so Invoke returns null without calling
        // TakeTwo.
        for (int i = 0; i < ScriptingInvocation::kMaxArguments; ++i)
            EXPECT_TRUE(invocation.AddInt(i));
        EXPECT_FALSE(invocation.AddInt(10));
        EXPECT_EQ(invocation.ArgumentCount(), ScriptingInvocation::kMaxArguments);
        EXPECT_EQ(invocation.Invoke(), nullptr);
        EXPECT_TRUE(log.HasMessageContaining("Too many arguments for TakeTwo"));
    }
    {
        ScriptingInvocation invocation(behaviour.FindScriptMethod("TakeString"));
        invocation.object = behaviour.GetInstance();
        // A null string is refused when it is added, not when the call is made. The invocation
        // remembers it, so the later Invoke does nothing.
        EXPECT_FALSE(invocation.AddString(nullptr));
        EXPECT_TRUE(invocation.IsRefused());
        EXPECT_EQ(invocation.Invoke(), nullptr);
        EXPECT_TRUE(log.HasMessageContaining("A null string argument for TakeString is refused."));
    }
    {
        ScriptingInvocation invocation(behaviour.FindScriptMethod("TakeString"));
        invocation.object = behaviour.GetInstance();
        EXPECT_TRUE(invocation.AddString("hi"));
        invocation.Invoke();
    }
    // One check for all three blocks: the only event is that of the accepted string, so neither
    // refused invocation reached its method.
    EXPECT_EQ(TakeEvents(), (Events{"taker.TakeString:hi"}));
}

TEST_F(MessageTest, AnInvocationIsValidWithTheMethodsCountOfArgumentsAndFindsAMethodByItsClassName)
{
    GameObject& gameObject = MakeGameObject("taker");
    MonoBehaviour& behaviour = AddScript(gameObject, Script("ArgumentTaker"));
    TakeEvents();
    {
        // Three arguments for two parameters: not valid, nothing called, until truncated to two.
        ScriptingInvocation invocation(behaviour.FindScriptMethod("TakeTwo"));
        invocation.object = behaviour.GetInstance();
        invocation.AddInt(1);
        invocation.AddInt(2);
        invocation.AddInt(3);
        EXPECT_FALSE(invocation.IsValid());
        // A null result alone would prove little, since a method without a result could give it
        // too. The empty event list after it shows that TakeTwo was not called.
        EXPECT_EQ(invocation.InvokeIfValid(), nullptr);
        EXPECT_EQ(TakeEvents(), Events{});
        invocation.TruncateArgumentsToMethod();
        EXPECT_EQ(invocation.ArgumentCount(), 2);
        EXPECT_TRUE(invocation.IsValid());
        invocation.InvokeIfValid();
        EXPECT_EQ(TakeEvents(), (Events{"taker.TakeTwo"}));
    }
    // By names: a method found in a base class (Equals of System.Object), a missing class or method
    // gives an invocation that is not valid and calls nothing.
    // A stack local of a registered thread: the collector sees it.
    TavrecObjectHeader* receiver = tavrec::api::ObjectAllocate(tavrec::vm::ClassOf<bridgetest::ArgumentTaker>());
    const struct
    {
        const char* nameSpace;
        const char* className;
        const char* method;
        bool found;
    } cases[] = {
        {"", "ArgumentTaker", "Equals", true},
        {"System", "Object", "Equals", true},
        {"", "NoSuchClass", "Equals", false},
        {"", "ArgumentTaker", "NoSuchMethod", false},
    };
    for (const auto& row : cases)
    {
        ScriptingInvocation invocation(row.nameSpace, row.className, row.method);
        invocation.object = ToScriptingObject(receiver);
        invocation.AddObject(ToScriptingObject(receiver));
        EXPECT_EQ(invocation.IsValid(), row.found) << row.className << "::" << row.method;
        // The receiver is compared with itself, so Equals answers true whenever it is really
        // called, and an invocation without a method answers false. That lets found serve as the
        // expected value of both checks.
        EXPECT_EQ(invocation.InvokeReturningBool(), row.found) << row.className << "::" << row.method;
    }
    ScriptingInvocation other("System", "Object", "Equals");
    other.object = ToScriptingObject(receiver);
    // Here the method is found and called, and false is its own answer: no object equals null.
    // InvokeReturningBool thus gives false both for a call that was not made and for a real false.
    other.AddObject(nullptr);
    EXPECT_FALSE(other.InvokeReturningBool());

    // A throwing call: false, the exception in the slot and kept by the invocation, one log entry
    // naming the context; with logging off none.
    for (bool logged : {true, false})
    {
        // A fresh capture in each pass keeps the entry of the logged pass out of the count of the
        // silent one.
        LogCapture log;
        ScriptingInvocation throwing("", "ThrowingAwake", "Awake");
        throwing.object = ToScriptingObject(tavrec::api::ObjectAllocate(tavrec::vm::ClassOf<bridgetest::ThrowingAwake>()));
        // This ID ends up as the instance ID of the log entry, which is how the entry is tied to a
        // game object although the receiver is a bare managed object.
        throwing.logContextInstanceID = gameObject.GetInstanceID();
        throwing.logException = logged;
        TavrecException* exception = nullptr;
        EXPECT_FALSE(throwing.InvokeReturningBool(&exception));
        // An ASSERT, because the lines after it use the exception and the test has to stop here if
        // there is none.
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(throwing.exception, exception);
        EXPECT_EQ(FormatScriptingException(exception), "InvalidOperationException: Awake failed");
        EXPECT_EQ(log.EntryCount(), logged ? 1u : 0u);
        if (logged)
        {
            EXPECT_EQ(log.Entries().front().instanceID, gameObject.GetInstanceID());
        }
    }
    TakeEvents();
}

TEST_F(MessageTest, FloatToIntSaturates)
{
    // The values are doubles so that the limits can be tested closely: 2147483647.5 is exact in a
    // double, lies half a unit beyond INT32_MAX and must give INT32_MAX. The 1.9 and -1.9 rows fix
    // rounding toward zero, and NaN has no nearest integer and gives 0.
    const struct
    {
        double value;
        int32_t expected;
    } cases[] = {
        {0.0, 0}, {1.9, 1}, {-1.9, -1}, {2147483647.5, INT32_MAX}, {-2147483648.5, INT32_MIN},
        {1e300, INT32_MAX}, {-1e300, INT32_MIN}, {std::nan(""), 0},
    };
    for (const auto& row : cases)
        EXPECT_EQ(SaturatingFloatToInt(row.value), row.expected) << row.value;
}
}
}
