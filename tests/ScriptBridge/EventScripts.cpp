/*
 * Provides script methods that serve as event listeners and record each call as text in the list
 * behind BridgeEvents(), where order and arguments can be compared. Most only record, through Note
 * or directly. Others act on an event while it may be running: they invoke it again, add or remove
 * a listener, or throw. Those that use shared or sharedFloat need that event set beforehand, and
 * the Reentry guard keeps nested invocations from recursing without end.
 */
#include "tests/ScriptBridge/BridgeScripts.h"
#include "tests/ScriptBridge/EventScripts.tav.h"

#include "Managed/Engine/Events/Events.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace bridgetest
{
namespace
{
// Writes "name.what", so Ping on an object called "a" gives "a.Ping". A script without a native
// object is recorded as "(unbound)".
void Note(MonoBehaviour* self, const std::string& what)
{
    ::Object* native = ScriptingObjectGetNativePointer(ToScriptingObject(self));
    BridgeEvents().push_back(std::string(native != nullptr ? native->GetName() : "(unbound)") + "." + what);
}
// Tells a null reference from a wrapper whose native object is gone.
std::string NameOf(ovrinengine::Object* object)
{
    if (object == nullptr)
        return "null";
    ::Object* native = ScriptingObjectGetNativePointer(ToScriptingObject(object));
    return native != nullptr ? native->GetName() : "(destroyed)";
}
// One count serves Reenter and ReenterFloat, so nesting under either is seen by both.
int s_ReenterDepth = 0;
// Held by a listener that invokes an event again: only the outermost one invokes.
class Reentry
{
public:
    // The first guard sees 0 and is outermost; one made inside it sees 1 and is not.
    Reentry() : m_Outermost(s_ReenterDepth++ == 0) {}
    // Runs during exception unwinding too, so a throwing listener cannot leave the count raised.
    ~Reentry() { --s_ReenterDepth; }
    // A copy would lower the count twice for one increase.
    Reentry(const Reentry&) = delete;
    Reentry& operator=(const Reentry&) = delete;
    bool Outermost() const { return m_Outermost; }

private:
    bool m_Outermost;
};
}

void EventListener::Ping() { Note(this, "Ping"); }
void EventListener::Pong() { Note(this, "Pong"); }
void EventListener::Hidden() { Note(this, "Hidden"); }
void EventListener::StaticPingBody() { BridgeEvents().push_back("StaticPing"); }
void EventListener::TakeInt(int32_t value) { Note(this, "TakeInt:" + std::to_string(value)); }
// std::to_string prints six decimals: 1.5 is recorded as "1.500000".
void EventListener::TakeFloat(float value) { Note(this, "TakeFloat:" + std::to_string(value)); }
void EventListener::TakeString(StringRef value)
{
    Note(this, "TakeString:" + (value.Get() != nullptr ? tavrec::vm::String::ToUtf8(value.Get()) : std::string("null")));
}
void EventListener::TakeBool(bool value) { Note(this, std::string("TakeBool:") + (value ? "true" : "false")); }
void EventListener::TakeObject(Ref<ovrinengine::Object> value) { Note(this, "TakeObject:" + NameOf(value.Get())); }
void EventListener::TakeMaterial(Ref<ovrinengine::Material> value) { Note(this, "TakeMaterial:" + NameOf(value.Get())); }
void EventListener::TakePair(StringRef first, ObjectRef second)
{
    Note(this, "TakePair:" + (first.Get() != nullptr ? tavrec::vm::String::ToUtf8(first.Get()) : std::string("null")) +
                   (second.Get() != nullptr ? ",set" : ",null"));
}
void EventListener::TakeVector2(ovrinengine::Vector2 value)
{
    // The casts cut toward zero, so 1.9 is recorded as 1.
    Note(this, "TakeVector2:" + std::to_string(int(value.x)) + "," + std::to_string(int(value.y)));
}
void EventListener::TakeBoxed(ObjectRef value) { Note(this, std::string("TakeBoxed:") + (value.Get() ? "set" : "null")); }

void EventListener::Reenter()
{
    Note(this, "Reenter");
    const Reentry reentry;
    if (reentry.Outermost())
        shared->Invoke();
}
void EventListener::AddPong()
{
    Note(this, "AddPong");
    shared->AddListener(ovrinengine::events::OvrinAction::New<&EventListener::Pong>(this));
}
void EventListener::RemovePong()
{
    Note(this, "RemovePong");
    // A newly made delegate is passed, so removal relies on equal target and method.
    shared->RemoveListener(ovrinengine::events::OvrinAction::New<&EventListener::Pong>(this));
}
void EventListener::Throw()
{
    Note(this, "Throw");
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateInvalidOperation("listener failed"));
}

void EventListener::ReenterFloat(float value)
{
    Note(this, "ReenterFloat:" + std::to_string(value));
    const Reentry reentry;
    if (!reentry.Outermost())
        return;
    auto arguments = tavrec::vm::ArrayOf<ObjectRef>::New(1);
    arguments->Set(0, reentryArgument.Get());
    try
    {
        // An exception from the nested call is caught and recorded by class name, so it does not
        // reach the outer invocation.
        sharedFloat->InvokeWithArguments(arguments);
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        Note(this, std::string("caught ") + wrapper.GetException()->klass->name);
    }
}
void EventListener::LeaveAndReenterFloat(float value)
{
    // Leaves the event first, so the nested invocation starts after the removal.
    sharedFloat->RemoveListener(FloatListener::New<&EventListener::LeaveAndReenterFloat>(this));
    ReenterFloat(value);
}

void FloatEvent::CtorBody() {}
void PairEvent::CtorBody() {}
void Vector2Event::CtorBody() {}
}
