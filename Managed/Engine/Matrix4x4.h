#pragma once
// OvrinEngine.Matrix4x4 (Matrix4x4.tav).

#include "Managed/Engine/Matrix4x4.tav.h"
