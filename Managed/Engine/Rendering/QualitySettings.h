#pragma once
// OvrinEngine.QualitySettings and Gizmos (QualitySettings.tav).

#include "Managed/Engine/Rendering/QualitySettings.tav.h"
