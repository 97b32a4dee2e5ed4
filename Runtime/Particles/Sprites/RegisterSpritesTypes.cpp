#include "Runtime/Particles/Sprites/RegisterSpritesTypes.h"

#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/Particles/Sprites/Sprite.h"
#include "Runtime/Particles/Sprites/SpriteRenderer.h"

void RegisterSpritesTypes()
{
    RegisterClassCallbacks_Sprite();
    RegisterClassCallbacks_SpriteRenderer();
    GetTextureHooks().refreshAllSprites = &Sprite::RefreshAllSprites;
}
