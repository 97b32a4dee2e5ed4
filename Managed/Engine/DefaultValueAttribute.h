#pragma once
// DefaultValueAttribute (DefaultValueAttribute.tav).

#include "Managed/Engine/DefaultValueAttribute.tav.h"
