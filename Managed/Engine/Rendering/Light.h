#pragma once
// OvrinEngine.Light (Light.tav): a light's colour, forwarded to its bindings.

#include "Managed/Engine/Rendering/Light.tav.h"
