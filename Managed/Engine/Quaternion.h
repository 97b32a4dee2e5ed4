#pragma once
// OvrinEngine.Quaternion (Quaternion.tav).

#include "Managed/Engine/Quaternion.tav.h"
