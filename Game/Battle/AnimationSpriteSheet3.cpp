/*
 * Plays a grid of frames from one texture by scaling the material to a single cell and moving its
 * offset with the game time. Update leaves the material untouched when the grid is not positive or
 * the renderer or material is missing.
 */
#include "Game/Battle/AnimationSpriteSheet3.tav.h"

#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Managed/Engine/Rendering/Renderer.h"

namespace gamebattle
{
using ovrinengine::Object;

void AnimationSpriteSheet3::Start()
{
}

void AnimationSpriteSheet3::Main()
{
}

void AnimationSpriteSheet3::Update()
{
    Ref<ovrinengine::Renderer> renderer = get_renderer();
    if (uvX <= 0 || uvY <= 0 || !Object::op_Implicit(renderer))
        return;
    Ref<ovrinengine::Material> material = renderer->get_material();
    if (!Object::op_Implicit(material))
        return;
    material->set_mainTextureOffset(FrameOffset(ovrinengine::Time::get_time()));
    material->set_mainTextureScale(ovrinengine::Vector2{1.0f / float(uvX), 1.0f / float(uvY)});
}

ovrinengine::Vector2 AnimationSpriteSheet3::FrameOffset(float time)
{
    if (uvX <= 0 || uvY <= 0)
        return ovrinengine::Vector2{0.0f, 0.0f};
    const ovrinengine::Vector2 size{1.0f / float(uvX), 1.0f / float(uvY)};
    // With uvX 4, uvY 2, fps 10 and time 0.65 the frame is 6: column 2, row 1, offset (0.5, 0).
    const int32_t frame = int32_t(time * fps) % (uvX * uvY);
    // Rows count from the top of the texture.
    return ovrinengine::Vector2{size.x * float(frame % uvX), 1.0f - size.y - size.y * float(frame / uvX)};
}
}
