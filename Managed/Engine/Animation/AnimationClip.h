#pragma once
// OvrinEngine.AnimationClip (AnimationClip.tav): a clip's length, forwarded to its binding.

#include "Managed/Engine/Animation/AnimationClip.tav.h"
