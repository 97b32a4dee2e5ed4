#pragma once
// OvrinEngine.Color32 (Color32.tav).

#include "Managed/Engine/Color32.tav.h"
