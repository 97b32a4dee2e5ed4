#pragma once
// OvrinEngine.Mathf (Mathf.tav).

#include "Managed/Engine/Mathf.tav.h"
