#pragma once
// OvrinEngine.Ray (Ray.tav).

#include "Managed/Engine/Ray.tav.h"
