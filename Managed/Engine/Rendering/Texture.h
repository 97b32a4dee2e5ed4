#pragma once
// OvrinEngine.Texture, Texture2D and RenderTexture (Texture.tav): the managed faces of the engine's
// textures, whose members forward to the texture bindings.

#include "Managed/Engine/Rendering/Texture.tav.h"
