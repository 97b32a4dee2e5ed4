#pragma once
// OvrinEngine.Renderer (Renderer.tav): the managed face of the engine's renderers, whose members
// forward to the renderer bindings.

#include "Managed/Engine/Rendering/Renderer.tav.h"
