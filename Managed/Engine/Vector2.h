#pragma once
// OvrinEngine.Vector2 (Vector2.tav).

#include "Managed/Engine/Vector2.tav.h"
