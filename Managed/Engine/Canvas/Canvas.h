#pragma once
// OvrinEngine.Canvas and OvrinEngine.CanvasRenderer (Canvas.tav): forwarded to their bindings.

#include "Managed/Engine/Canvas/Canvas.tav.h"
