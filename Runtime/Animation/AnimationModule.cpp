/*
 * Offers the animation classes to the engine as one module entry: AddAnimationModule registers no
 * class itself, it only hands over the function that does.
 */
#include "Runtime/Animation/AnimationModule.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"

// The context argument is ignored. The list of classes is fixed here, so a class added to this
// module needs its own call below.
static void RegisterAnimationModuleClasses(void* /*context*/)
{
    RegisterClassCallbacks_Animation();
    RegisterClassCallbacks_AnimatorOverrideController();
    RegisterClassCallbacks_Motion();
    RegisterClassCallbacks_AnimationClip();
    RegisterClassCallbacks_Avatar();
    RegisterClassCallbacks_Animator();
    RegisterClassCallbacks_RuntimeAnimatorController();
    RegisterClassCallbacks_AnimatorController();
}

void AddAnimationModule()
{
    AddEngineModule(EngineModuleEntry{&RegisterAnimationModuleClasses, nullptr});
}
