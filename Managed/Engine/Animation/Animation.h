#pragma once
// OvrinEngine.Animation (Animation.tav): the legacy animation component, forwarded to its bindings.

#include "Managed/Engine/Animation/Animation.tav.h"
