#pragma once
// OvrinEngine.AnimationEvent (AnimationEvent.tav): an event record, owned or borrowed for a call.

#include "Managed/Engine/Animation/AnimationEvent.tav.h"
