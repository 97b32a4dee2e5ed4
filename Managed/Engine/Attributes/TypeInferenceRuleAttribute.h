#pragma once
// TypeInferenceRuleAttribute (TypeInferenceRuleAttribute.tav).

#include "Managed/Engine/Attributes/TypeInferenceRuleAttribute.tav.h"
