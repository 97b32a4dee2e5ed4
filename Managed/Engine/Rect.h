#pragma once
// OvrinEngine.Rect (Rect.tav).

#include "Managed/Engine/Rect.tav.h"
