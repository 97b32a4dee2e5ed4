#pragma once
// OvrinEngine.AnimationCurve (AnimationCurve.tav): an engine float curve owned by its wrapper,
// forwarded to its bindings.

#include "Managed/Engine/Animation/AnimationCurve.tav.h"
