#pragma once
// TypeInferenceRuleAttribute (TypeInferenceRuleAttribute.tav).

#include "Managed/Engine/TypeInferenceRuleAttribute.tav.h"
