// The native halves of OvrinEngine.MonoBehaviour and OvrinEngine.Coroutine: delayed calls and
// coroutines, carried out by the bridge's MonoBehaviour. An argument test comes before the
// receiver's conversion, so a null routine raises "(null)" whatever the receiver is.

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace MonoBehaviourBindings
{
using Managed = ovrinengine::MonoBehaviour;
using ManagedEnumerator = tavrec::vm::corlib::IEnumerator;

ovrinengine::Coroutine* Wrapped(Coroutine* record)
{
    return static_cast<ovrinengine::Coroutine*>(Coroutine::WrapInManagedObject(record));
}

// An interface reference is the object's own address.
TavrecObjectHeader* RequireArgument(ManagedEnumerator* routine)
{
    if (routine == nullptr)
        ScriptingThrowNullReferenceFormat("(null)");
    return reinterpret_cast<TavrecObjectHeader*>(routine);
}

// The receiver converted, its behaviour must still have its script instance: one whose script was
// taken away has nothing to run a coroutine on.
MonoBehaviour& LiveBehaviour(Managed* self, const char* refusal)
{
    MonoBehaviour& behaviour = Self<MonoBehaviour>(self);
    if (!behaviour.IsInstanceBound())
        ScriptingThrowArgumentFormat("%s", refusal);
    return behaviour;
}
constexpr const char* kStartRefusal = "Coroutines can only be started from a MonoBehaviour";
constexpr const char* kStopRefusal = "Coroutines can only be stopped on a MonoBehaviour";

void Ctor(Managed*) {}

void Internal_CancelInvokeAll(Managed* self)
{
    Self<MonoBehaviour>(self).CancelInvoke(nullptr);
}

void InvokeOrRefuse(Managed* self, TavrecString* name, float time, float repeatRate)
{
    MonoBehaviour& behaviour = Self<MonoBehaviour>(self);
    const std::string method = ScriptingNameToUtf8(name);
    if (!behaviour.InvokeDelayed(method.c_str(), time, repeatRate))
        ScriptingThrowOvrinException("Invoke repeat rate has to be larger than 0.00001F)");
}

void Invoke(Managed* self, TavrecString* name, float time)
{
    InvokeOrRefuse(self, name, time, 0.0f);
}

void InvokeRepeating(Managed* self, TavrecString* name, float time, float repeatRate)
{
    InvokeOrRefuse(self, name, time, repeatRate);
}

// A null name matches nothing, not even a call made with a null name.
void CancelInvoke(Managed* self, TavrecString* name)
{
    MonoBehaviour& behaviour = Self<MonoBehaviour>(self);
    if (name != nullptr)
        behaviour.CancelInvoke(ScriptingNameToUtf8(name).c_str());
}

ovrinengine::Coroutine* StartCoroutine_Auto(Managed* self, ManagedEnumerator* routine)
{
    TavrecObjectHeader* enumerator = RequireArgument(routine);
    return Wrapped(LiveBehaviour(self, kStartRefusal).StartCoroutineFromEnumerator(enumerator));
}

ovrinengine::Coroutine* StartCoroutine(Managed* self, TavrecString* name, TavrecObjectHeader* value)
{
    if (name == nullptr)
        ScriptingThrowNullReferenceFormat("(null)");
    MonoBehaviour& behaviour = LiveBehaviour(self, kStartRefusal);
    const std::string method = ScriptingNameToUtf8(name);
    return Wrapped(behaviour.StartCoroutineByName(method.c_str(), value));
}

void StopCoroutine(Managed* self, TavrecString* name)
{
    MonoBehaviour& behaviour = Self<MonoBehaviour>(self);
    const std::string method = ScriptingNameToUtf8(name);
    behaviour.StopCoroutineByName(method.c_str());
}

void StopCoroutineViaEnumerator_Auto(Managed* self, ManagedEnumerator* routine)
{
    TavrecObjectHeader* enumerator = RequireArgument(routine);
    LiveBehaviour(self, kStopRefusal).StopCoroutineByEnumerator(enumerator);
}

// A handle whose coroutine ended names no record: stopping it changes nothing.
void StopCoroutine_Auto(Managed* self, ovrinengine::Coroutine* routine)
{
    if (routine == nullptr || routine->m_Ptr.Get() == nullptr)
        ScriptingThrowNullReferenceFormat("(null)");
    MonoBehaviour& behaviour = LiveBehaviour(self, kStopRefusal);
    if (Coroutine* record = Coroutine::FromManagedObject(routine))
        behaviour.StopCoroutineRecord(record);
}

// Called by the finaliser on the collector's thread: only the handle's number goes, which no
// record depends on.
void ReleaseCoroutine(ovrinengine::Coroutine* self)
{
    if (self != nullptr)
        self->m_Ptr.Take();
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::Ctor>(&Ctor),
    Bind<Managed::Calls::Internal_CancelInvokeAll>(&Internal_CancelInvokeAll),
    Bind<Managed::Calls::Invoke>(&Invoke),
    Bind<Managed::Calls::InvokeRepeating>(&InvokeRepeating),
    Bind<Managed::Calls::CancelInvoke>(&CancelInvoke),
    Bind<Managed::Calls::StartCoroutine_Auto>(&StartCoroutine_Auto),
    Bind<Managed::Calls::StartCoroutine>(&StartCoroutine),
    Bind<Managed::Calls::StopCoroutine>(&StopCoroutine),
    Bind<Managed::Calls::StopCoroutineViaEnumerator_Auto>(&StopCoroutineViaEnumerator_Auto),
    Bind<Managed::Calls::StopCoroutine_Auto>(&StopCoroutine_Auto),
    Bind<ovrinengine::Coroutine::Calls::ReleaseCoroutine>(&ReleaseCoroutine),
};
}
