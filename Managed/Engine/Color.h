#pragma once
// OvrinEngine.Color (Color.tav).

#include "Managed/Engine/Color.tav.h"
