#pragma once
// OvrinEngine.Texture and OvrinEngine.Texture2D (Texture.tav): the managed faces of the engine's
// textures, whose members forward to the texture bindings.

#include "Managed/Engine/Texture.tav.h"
