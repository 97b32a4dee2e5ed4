#pragma once
// FormerlySerializedAsAttribute (FormerlySerializedAsAttribute.tav).

#include "Managed/Engine/FormerlySerializedAsAttribute.tav.h"
