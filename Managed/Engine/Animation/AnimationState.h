#pragma once
// OvrinEngine.AnimationState (AnimationState.tav): a handle of a legacy animation state, forwarded to
// its bindings.

#include "Managed/Engine/Animation/AnimationState.tav.h"
