/*
 * Registers the callbacks of the behaviour, script and manager classes, then hands the animation
 * code two function pointers, through which its events and the release of its state wrappers reach
 * this area.
 */
#include "Runtime/Mono/RegisterMonoTypes.h"

#include "Runtime/Animation/Legacy/AnimationEvent.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Mono/AnimationEventDelivery.h"
#include "Runtime/Mono/AnimationStateWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"

void RegisterMonoTypes()
{
    RegisterClassCallbacks_MonoBehaviour();
    RegisterClassCallbacks_MonoScript();
    RegisterClassCallbacks_MonoManager();
    SetAnimationEventFireFunction(&FireAnimationEvent);
    AnimationState::SetWrapperReleaseFunction(&ReleaseAnimationStateWrapper);
}
