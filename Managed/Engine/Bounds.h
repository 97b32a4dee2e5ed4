#pragma once
// OvrinEngine.Bounds (Bounds.tav).

#include "Managed/Engine/Bounds.tav.h"
