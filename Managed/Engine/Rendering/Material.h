#pragma once
// OvrinEngine.Material and OvrinEngine.Shader (Material.tav): the managed faces of the engine's
// materials and shaders, whose members forward to the material and shader bindings.

#include "Managed/Engine/Rendering/Material.tav.h"
