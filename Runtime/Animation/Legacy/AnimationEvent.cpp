#include "Runtime/Animation/Legacy/AnimationEvent.h"

namespace
{
// Written at class initialisation and clean-up on the main thread only.
AnimationEventFireFunction s_FireAnimationEvent = nullptr;
}

void SetAnimationEventFireFunction(AnimationEventFireFunction fire)
{
    s_FireAnimationEvent = fire;
}

AnimationEventFireFunction GetAnimationEventFireFunction()
{
    return s_FireAnimationEvent;
}
