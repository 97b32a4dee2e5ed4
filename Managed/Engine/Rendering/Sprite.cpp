/*
 * Reads a sprite's rectangles, scale, border and texture, and assigns a sprite to its renderer, by
 * handing each call to a native binding.
 */
#include "Managed/Engine/Rendering/Sprite.h"

namespace ovrinengine
{
Rect Sprite::get_rect()
{
    return Calls::get_rect::Call(this);
}
float Sprite::get_pixelsPerUnit()
{
    return Calls::get_pixelsPerUnit::Call(this);
}
Ref<Texture2D> Sprite::get_texture()
{
    return Calls::get_texture::Call(this);
}
Rect Sprite::get_textureRect()
{
    return Calls::get_textureRect::Call(this);
}
Vector4 Sprite::get_border()
{
    return Calls::get_border::Call(this);
}

// Reaches the binding through SetSprite_INTERNAL, which makes the native call.
void SpriteRenderer::set_sprite(Ref<Sprite> value)
{
    SetSprite_INTERNAL(value);
}
void SpriteRenderer::SetSprite_INTERNAL(Ref<Sprite> sprite)
{
    Calls::SetSprite_INTERNAL::Call(this, sprite);
}
}
