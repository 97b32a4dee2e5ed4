/*
 * Records, as text, each call the engine makes into these scripts, so that tests can compare who
 * was called, with which argument and in what order. The receiver's methods each take a different
 * parameter and append its value to their name. The event methods go further: one keeps the event
 * it was lent, the other removes the clip that is firing. The animator script adds a second role:
 * on its first chosen callback it acts on up to two animators while they may still be updating.
 */
#include "tests/ScriptBridge/AnimationEventScripts.tav.h"
#include "tests/ScriptBridge/BridgeScripts.h"

#include "Managed/Engine/Animation/Animation.h"
#include "Managed/Engine/Animation/AnimationClip.h"
#include "Managed/Engine/Animation/AnimationEvent.h"
#include "Managed/Engine/Animation/AnimationState.h"
#include "Managed/Engine/Animation/Animator.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace bridgetest
{
namespace
{
void RecordText(MonoBehaviour* self, const std::string& what)
{
    bridgetest::Record(self, what.c_str());
}
}

void AnimationEventReceiver::NoArgument() { Record(this, "NoArgument"); }
void AnimationEventReceiver::TakeFloat(float value) { RecordText(this, "TakeFloat:" + std::to_string(value)); }
void AnimationEventReceiver::TakeInt(int32_t value) { RecordText(this, "TakeInt:" + std::to_string(value)); }
void AnimationEventReceiver::TakeString(StringRef value)
{
    // A null string is recorded as "null", so it can be told from an empty one.
    RecordText(this, "TakeString:" + (value.Get() != nullptr ? tavrec::vm::String::ToUtf8(value.Get()) : std::string("null")));
}
void AnimationEventReceiver::TakeMood(EventMood value) { RecordText(this, "TakeMood:" + std::to_string(int(value))); }
void AnimationEventReceiver::TakeTransform(Ref<ovrinengine::Transform> value)
{
    ::Object* native = value.Get() != nullptr ? ScriptingObjectGetNativePointer(ToScriptingObject(value.Get())) : nullptr;
    RecordText(this, std::string("TakeTransform:") + (native != nullptr ? native->GetName() : "null"));
}
void AnimationEventReceiver::TakeEvent(Ref<ovrinengine::AnimationEvent> value)
{
    // Held past the call on purpose: a test later uses this reference to show that the lent event
    // no longer answers.
    kept = value;
    Ref<ovrinengine::AnimationState> state = value->get_animationState();
    RecordText(this, "TakeEvent:" + tavrec::vm::String::ToUtf8(value->get_functionName().Get()) + ":" +
                         tavrec::vm::String::ToUtf8(value->get_stringParameter().Get()) + ":" +
                         std::to_string(value->get_intParameter()) + ":" +
                         (state.Get() != nullptr ? tavrec::vm::String::ToUtf8(state->get_name().Get()) : "no state"));
}
// Asks the event for its state twice, because the removal in between takes the state away; a
// reference saved beforehand would not show that.
void AnimationEventReceiver::RemoveOwnClip(Ref<ovrinengine::AnimationEvent> value)
{
    get_animation()->RemoveClip(value->get_animationState()->get_clip());
    Record(this, value->get_animationState().Get() != nullptr ? "RemoveOwnClip:state" : "RemoveOwnClip:no state");
}
// This signature and the next are ones event delivery refuses. They record all the same, so a
// wrongly made call would show up.
void AnimationEventReceiver::TakeDouble(double) { Record(this, "TakeDouble"); }
void AnimationEventReceiver::TakeTwo(int32_t, int32_t) { Record(this, "TakeTwo"); }
Ref<YieldSteps> AnimationEventReceiver::Routine()
{
    Record(this, "Routine");
    auto steps = New<YieldSteps>();
    // The owner is set before the steps are handed out, as they are recorded under its name.
    steps->owner = this;
    return steps;
}
}

namespace bridgetest
{
namespace
{
void ActOnAnimator(Ref<ovrinengine::Animator> target, AnimatorScriptAction action)
{
    // Either target may be left null, in which case that half of the action is skipped.
    if (target.Get() == nullptr)
        return;
    switch (action)
    {
    case AnimatorScriptAction::Destroy:
        ovrinengine::Object::DestroyImmediate(target->get_gameObject());
        break;
    case AnimatorScriptAction::Disable:
        target->set_enabled(false);
        break;
    case AnimatorScriptAction::Deactivate:
        target->get_gameObject()->SetActive(false);
        break;
    case AnimatorScriptAction::StepByHand:
        target->Update(0.1f);
        break;
    default:
        break;
    }
}

// Acts at most once per script, and just from the callback that onIK selects.
void ActOnce(AnimatorMessageScript& script, bool ik)
{
    if (script.acted || script.onIK != ik)
        return;
    // Set before acting: stepping an animator by hand can call back into this script, and the flag
    // stops that from repeating the action without end.
    script.acted = true;
    ActOnAnimator(script.second, script.action);
    ActOnAnimator(script.first, script.action);
}
} // namespace

void AnimatorMessageScript::OnAnimatorMove()
{
    Record(this, "OnAnimatorMove");
    ActOnce(*this, false);
}

void AnimatorMessageScript::OnAnimatorIK(int32_t layerIndex)
{
    RecordText(this, "OnAnimatorIK:" + std::to_string(layerIndex));
    ActOnce(*this, true);
}
} // namespace bridgetest
