#pragma once
// Engine textures as the texture environments see them: each texture's view, with the list of the
// environments that show it, is made on first use and kept in the texture, which reaches the list
// through the texture base's hooks (installed here) and frees it when it detaches its users.

#include "Runtime/Shaders/Fragmora/TexEnv.h"

class Texture;

namespace Fragmora
{
// The texture's view; the same object until the texture detaches its users.
TexEnvTexture& TexEnvTextureOf(Texture& texture);
// The same for a texture that may be missing: null for none.
inline TexEnvTexture* TexEnvTextureOrNull(Texture* texture)
{
    return texture != nullptr ? &TexEnvTextureOf(*texture) : nullptr;
}
// Installs the texture base's environment hooks.
void InstallTextureEnvironmentHooks();
}
