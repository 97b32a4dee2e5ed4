#pragma once
// OvrinEngine.Time and OvrinEngine.Random (Time.tav).

#include "Managed/Engine/Time.tav.h"
