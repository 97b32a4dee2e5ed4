#pragma once
// OvrinEngine.LayerMask (LayerMask.tav).

#include "Managed/Engine/LayerMask.tav.h"
