/*
 * Scrolls the material's texture sideways by adding to its current x offset each frame, so the
 * position lives in the material and y is kept.
 */
#include "Game/Battle/AnimationUV2.tav.h"

#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Managed/Engine/Rendering/Renderer.h"

namespace gamebattle
{
using ovrinengine::Object;

void AnimationUV2::Start()
{
}

void AnimationUV2::Main()
{
}

void AnimationUV2::Update()
{
    Ref<ovrinengine::Renderer> renderer = get_renderer();
    if (!Object::op_Implicit(renderer) || !Object::op_Implicit(renderer->get_material()))
        return;
    Ref<ovrinengine::Material> material = renderer->get_material();
    ovrinengine::Vector2 offset = material->get_mainTextureOffset();
    offset.x = Scrolled(offset.x, ovrinengine::Time::get_deltaTime());
    material->set_mainTextureOffset(offset);
}

float AnimationUV2::Scrolled(float x, float frameTime)
{
    // From 0.95 at speed 1, a frame of 0.1 passes 1 and restarts at exactly 0; the excess is
    // dropped.
    x += speed * frameTime;
    if (x > 1.0f)
        return 0.0f;
    if (x < 0.0f)
        return 1.0f;
    return x;
}
}
