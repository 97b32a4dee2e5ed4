#pragma once
// OvrinEngine.Plane (Plane.tav).

#include "Managed/Engine/Plane.tav.h"
