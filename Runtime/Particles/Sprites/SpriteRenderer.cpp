#include "Runtime/Particles/Sprites/SpriteRenderer.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(SpriteRenderer)

void RegisterClassCallbacks_SpriteRenderer()
{
    RegisterClassCallbacks(SpriteRenderer::kClassID, &SpriteRenderer::RegisterClass, nullptr, nullptr,
                           nullptr);
}
