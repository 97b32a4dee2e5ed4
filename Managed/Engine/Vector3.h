#pragma once
// OvrinEngine.Vector3 (Vector3.tav).

#include "Managed/Engine/Vector3.tav.h"
