#include "Runtime/Mono/AnimationEventDelivery.h"

#include "Runtime/Animation/Legacy/AnimationEvent.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/Metadata.h"

#include <vector>

namespace
{
// Adds the argument the method's one parameter takes; false for a parameter no event can fill.
bool AddEventArgument(ScriptingInvocation& invocation, const TavrecMethod* method, const AnimationEvent& event)
{
    const TavrecType* type = tavrec::api::MethodParameterType(method, 0);
    if (type == nullptr || type->byReference)
        return false;
    switch (type->kind)
    {
    case tavrec::vm::kTypeR4:
        return invocation.AddFloat(event.floatParameter);
    case tavrec::vm::kTypeI4:
        return invocation.AddInt(event.intParameter);
    case tavrec::vm::kTypeString:
        return invocation.AddString(event.data.c_str());
    default:
        break;
    }
    TavrecClass* klass = tavrec::api::ClassFromTypeRecord(type);
    if (klass == nullptr)
        return false;
    if (type->kind == tavrec::vm::kTypeValueType && tavrec::api::ClassIsEnum(klass))
        return invocation.AddInt(event.intParameter);
    TavrecClass* engineObject = ScriptingFindEngineClass("Object", true);
    if (type->kind == tavrec::vm::kTypeClass && engineObject != nullptr &&
        (klass == engineObject || tavrec::api::ClassIsSubclassOf(klass, engineObject, false)))
    {
        const int32_t referenced = event.objectReferenceParameter.GetInstanceID();
        return invocation.AddObject(referenced != 0 ? ScriptingWrapperForInstanceID(referenced) : nullptr);
    }
    return false;
}

// Drops the flag that refuses immediate destruction back to what it was, however the call ends.
class DisallowImmediateDestroyScope
{
public:
    DisallowImmediateDestroyScope() : m_Previous(GetDisallowImmediateDestroy()) { SetDisallowImmediateDestroy(true); }
    ~DisallowImmediateDestroyScope() { SetDisallowImmediateDestroy(m_Previous); }
    DisallowImmediateDestroyScope(const DisallowImmediateDestroyScope&) = delete;
    DisallowImmediateDestroyScope& operator=(const DisallowImmediateDestroyScope&) = delete;

private:
    bool m_Previous;
};
}

bool FireAnimationEvent(const AnimationEvent& event, AnimationState* state, Component* target)
{
    GameObject* gameObject = target != nullptr ? target->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return false;
    // Receivers may add, remove and destroy components: the behaviours are taken first and each
    // is looked up again before its turn.
    std::vector<int32_t> behaviours;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (ObjectCast<MonoBehaviour>(gameObject->GetComponentAtIndex(i)) != nullptr)
            behaviours.push_back(gameObject->GetComponentAtIndex(i)->GetInstanceID());
    // The record the receivers see names the firing state for the call only.
    AnimationEvent record = event;
    record.stateSender = state;
    for (int32_t behaviourID : behaviours)
    {
        MonoBehaviour* behaviour = StillAlive<MonoBehaviour>(behaviourID);
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        const TavrecMethod* method = behaviour->FindScriptMethod(record.functionName.c_str());
        if (method == nullptr)
            continue;
        ScriptingInvocation invocation(method);
        invocation.object = behaviour->GetInstance();
        invocation.logContextInstanceID = behaviourID;
        const int parameters = tavrec::api::MethodParameterCount(method);
        if (parameters > 1 || (parameters == 1 && !AddEventArgument(invocation, method, record)))
        {
            ErrorStringObjectFormat(behaviourID,
                                    "Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or "
                                    "1 parameters and the parameter can only be: string, float, int, enum, Object "
                                    "and AnimationEvent.",
                                    record.functionName.c_str(), behaviour->GetScriptClassNameString().c_str());
            continue;
        }
        ScriptingObject* result = nullptr;
        {
            DisallowImmediateDestroyScope disallow;
            result = invocation.Invoke();
        }
        if (result != nullptr)
            if (MonoBehaviour* alive = StillAlive<MonoBehaviour>(behaviourID))
                alive->StartCoroutineIfEnumerator(method, ToManagedObject(result));
    }
    return true;
}
