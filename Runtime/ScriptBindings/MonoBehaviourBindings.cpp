// The native halves of OvrinEngine.MonoBehaviour: coroutines and delayed calls.

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace MonoBehaviourBindings
{
using Managed = ovrinengine::MonoBehaviour;

ovrinengine::Coroutine* Wrapped(Coroutine* record)
{
    return static_cast<ovrinengine::Coroutine*>(Coroutine::WrapInManagedObject(record));
}

ovrinengine::Coroutine* StartCoroutine(Managed* self, TavrecString* name, TavrecObjectHeader* value)
{
    const std::string method = Text(name);
    return Wrapped(Self<MonoBehaviour>(self).StartCoroutineByName(method.c_str(), value));
}

ovrinengine::Coroutine* StartCoroutine_Auto(Managed* self, TavrecObjectHeader* routine)
{
    return Wrapped(Self<MonoBehaviour>(self).StartCoroutineFromEnumerator(routine));
}

void StopCoroutine(Managed* self, TavrecString* name)
{
    const std::string method = Text(name);
    Self<MonoBehaviour>(self).StopCoroutineByName(method.c_str());
}

void StopCoroutineViaEnumerator_Auto(Managed* self, TavrecObjectHeader* routine)
{
    Self<MonoBehaviour>(self).StopCoroutineByEnumerator(routine);
}

void StopAllCoroutines(Managed* self)
{
    Self<MonoBehaviour>(self).StopAllCoroutines();
}

void InvokeOrRefuse(Managed* self, TavrecString* name, float time, float repeatRate)
{
    const std::string method = Text(name);
    if (!Self<MonoBehaviour>(self).InvokeDelayed(method.c_str(), time, repeatRate))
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

void CancelInvoke(Managed* self, TavrecString* name)
{
    const std::string method = Text(name);
    Self<MonoBehaviour>(self).CancelInvoke(name != nullptr ? method.c_str() : nullptr);
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::StartCoroutine>(&StartCoroutine),
    Bind<Managed::Calls::StartCoroutine_Auto>(&StartCoroutine_Auto),
    Bind<Managed::Calls::StopCoroutine>(&StopCoroutine),
    Bind<Managed::Calls::StopCoroutineViaEnumerator_Auto>(&StopCoroutineViaEnumerator_Auto),
    Bind<Managed::Calls::StopAllCoroutines>(&StopAllCoroutines),
    Bind<Managed::Calls::Invoke>(&Invoke),
    Bind<Managed::Calls::InvokeRepeating>(&InvokeRepeating),
    Bind<Managed::Calls::CancelInvoke>(&CancelInvoke),
};
}
