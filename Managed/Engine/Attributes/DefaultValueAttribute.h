#pragma once
// DefaultValueAttribute (DefaultValueAttribute.tav).

#include "Managed/Engine/Attributes/DefaultValueAttribute.tav.h"
