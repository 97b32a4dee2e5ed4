#pragma once
// OvrinEngine.Mathf (Mathf.tav).

#include "Managed/Engine/Math/Mathf.tav.h"
