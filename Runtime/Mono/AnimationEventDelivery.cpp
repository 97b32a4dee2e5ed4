#include "Runtime/Mono/AnimationEventDelivery.h"
#include "Runtime/Mono/AnimationStateWrappers.h"

#include "Managed/Engine/Animation/AnimationEvent.h"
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
// The records being delivered, innermost first (a receiver may update another animation): a state
// destroyed during a call is forgotten by them, so animationState answers null, not a freed state.
struct DeliveryFrame
{
    AnimationEvent* record;
    DeliveryFrame* outer;
};
DeliveryFrame* s_Delivering = nullptr;

class DeliveryScope
{
public:
    explicit DeliveryScope(AnimationEvent& record) : m_Frame{&record, s_Delivering} { s_Delivering = &m_Frame; }
    ~DeliveryScope() { s_Delivering = m_Frame.outer; }
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;

private:
    DeliveryFrame m_Frame;
};

// A managed event made without its constructor, so it owns nothing, pointing at the record for one
// call: the caller clears m_Ptr after it.
ovrinengine::AnimationEvent* BorrowedEventWrapper(TavrecClass* klass, AnimationEvent& record)
{
    auto* wrapper = static_cast<ovrinengine::AnimationEvent*>(tavrec::api::ObjectAllocate(klass));
    wrapper->m_Ptr = &record;
    wrapper->m_OwnsData = 0;
    return wrapper;
}

// Adds the argument the method's one parameter takes; false for a parameter no event can fill. A
// managed AnimationEvent argument is lent the record (*borrowed).
bool AddEventArgument(ScriptingInvocation& invocation, const TavrecMethod* method, AnimationEvent& event,
                      ovrinengine::AnimationEvent*& borrowed)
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
    if (type->kind == tavrec::vm::kTypeClass && klass == ScriptingFindEngineClass("AnimationEvent", true))
    {
        borrowed = BorrowedEventWrapper(klass, event);
        // With a wrapper, the state's destruction reaches ForgetDeliveredState.
        AnimationStateToScriptingWrapper(event.stateSender);
        return invocation.AddObject(ToScriptingObject(borrowed));
    }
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
    DeliveryScope delivering(record);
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
        // On the stack, which the collector scans, for the call's length.
        ovrinengine::AnimationEvent* borrowed = nullptr;
        if (parameters > 1 || (parameters == 1 && !AddEventArgument(invocation, method, record, borrowed)))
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
        // A wrapper the receiver kept now raises "Animation Event is out of scope".
        if (borrowed != nullptr)
            borrowed->m_Ptr = nullptr;
        if (result != nullptr)
            if (MonoBehaviour* alive = StillAlive<MonoBehaviour>(behaviourID))
                alive->StartCoroutineIfEnumerator(method, ToManagedObject(result));
    }
    return true;
}

void ForgetDeliveredState(const AnimationState& state)
{
    for (DeliveryFrame* frame = s_Delivering; frame != nullptr; frame = frame->outer)
        if (frame->record->stateSender == &state)
            frame->record->stateSender = nullptr;
}
