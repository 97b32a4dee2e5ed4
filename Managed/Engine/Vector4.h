#pragma once
// OvrinEngine.Vector4 (Vector4.tav).

#include "Managed/Engine/Vector4.tav.h"
