#pragma once
// OvrinEngine.TrailRenderer (TrailRenderer.tav): a trail's widths, forwarded to its bindings.

#include "Managed/Engine/Rendering/TrailRenderer.tav.h"
