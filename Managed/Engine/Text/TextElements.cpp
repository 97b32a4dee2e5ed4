/*
 * Forwards text and GUI element properties, and the layer's hit test, to native calls. Colours and
 * positions travel by address through the INTERNAL_ methods, while the public ones take or return
 * them by value.
 */
#include "Managed/Engine/Text/TextElements.h"

namespace ovrinengine
{
Ref<Material> GUIText::get_material()
{
    return Calls::get_material::Call(this);
}

Color GUITexture::get_color()
{
    // Gives the native getter storage to write into.
    Color c{0, 0, 0, 0};
    INTERNAL_get_color(c);
    return c;
}
void GUITexture::set_color(Color value)
{
    INTERNAL_set_color(value);
}
void GUITexture::set_texture(Ref<Texture> value)
{
    Calls::set_texture::Call(this, value);
}
void GUITexture::INTERNAL_get_color(Color& value)
{
    Calls::INTERNAL_get_color::Call(this, &value);
}
void GUITexture::INTERNAL_set_color(Color& value)
{
    Calls::INTERNAL_set_color::Call(this, &value);
}

Ref<GUIElement> GUILayer::HitTest(Vector3 screenPosition)
{
    // screenPosition is a by-value parameter, so the reference refers to this call's copy.
    return INTERNAL_CALL_HitTest(this, screenPosition);
}
Ref<GUIElement> GUILayer::INTERNAL_CALL_HitTestBody(Ref<GUILayer> self, Vector3& screenPosition)
{
    return Calls::INTERNAL_CALL_HitTest::Call(self, &screenPosition);
}

void TextMesh::set_text(StringRef value)
{
    Calls::set_text::Call(this, value);
}
void TextMesh::set_color(Color value)
{
    INTERNAL_set_color(value);
}
void TextMesh::INTERNAL_set_color(Color& value)
{
    Calls::INTERNAL_set_color::Call(this, &value);
}
}
