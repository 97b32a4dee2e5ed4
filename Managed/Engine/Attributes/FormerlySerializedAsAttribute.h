#pragma once
// FormerlySerializedAsAttribute (FormerlySerializedAsAttribute.tav).

#include "Managed/Engine/Attributes/FormerlySerializedAsAttribute.tav.h"
