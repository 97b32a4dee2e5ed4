#pragma once
// OvrinEngine.QualitySettings and Gizmos (QualitySettings.tav).

#include "Managed/Engine/QualitySettings.tav.h"
