// The native halves of OvrinEngine.GUIText, GUITexture, GUILayer and TextMesh.

#include "Managed/Engine/Rendering/Material.h"
#include "Managed/Engine/Text/TextElements.h"
#include "Managed/Engine/Rendering/Texture.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GUILayer.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Text/TextMesh.h"

#include <bit>

namespace TextElementBindings
{
// Lets scripts read and change GUI text, GUI textures and text meshes, and hit-test a GUI layer.
// The bound functions turn the wrapper they were called on into its engine object before looking
// at their other arguments, so a bad element is reported ahead of a null pointer. Results travel
// back as wrappers or through a caller's pointer. Colours are copied bit for bit between the two
// colour types, which is why their sizes have to match here.
static_assert(sizeof(ovrinengine::Color) == sizeof(ColorRGBAf), "colours cross as four floats");

// The built-in font's own material: what a GUIText without any material draws with.
Material* BuiltinFontMaterial()
{
    // Without a built-in font the result is null, so a caller gets no material rather than an
    // exception.
    Font* font = LookUpBuiltinFont();
    return font != nullptr ? font->GetMaterial().Resolve() : nullptr;
}

// The element's own copy of its material, stored back when it is new.
ovrinengine::Material* GUIText_get_material(ovrinengine::GUIText* self)
{
    GUIText& text = Self<GUIText>(self);
    // The id is taken while the reference is known to be good; after the font lookup, text may
    // refer to an object that no longer exists.
    const int32_t id = text.GetInstanceID();
    Material* material = text.GetMaterial();
    if (material == nullptr)
        material = BuiltinFontMaterial();
    // Resolving fonts may load objects and run their code: find the element again.
    GUIText* alive = ResolveInstanceIDAs<GUIText>(id);
    if (alive == nullptr)
        ScriptingThrowNullReference(Wrapper(self));
    // The first read of a shared material M yields a copy C, which is stored on the element. A
    // later read starts from C and gets C back, so nothing is stored again.
    Material* own = Material::GetInstantiatedMaterial(material, alive, false);
    if (own != material)
        alive->SetMaterial(own);
    return ManagedAs<ovrinengine::Material>(ObjectToScriptingWrapper(own));
}

void GUITexture_set_texture(ovrinengine::GUITexture* self, ovrinengine::Texture* texture)
{
    GUITexture& element = Self<GUITexture>(self);
    element.SetTexture(ScriptingWrapperTo<Texture>(Wrapper(texture)));
}

void GUITexture_INTERNAL_get_color(ovrinengine::GUITexture* self, ovrinengine::Color* value)
{
    // The colour is read into a local first, so nothing is written until the caller's pointer has
    // been checked.
    const ColorRGBAf color = Self<GUITexture>(self).GetColor();
    if (value == nullptr)
        ScriptingThrowNullReference(nullptr);
    *value = std::bit_cast<ovrinengine::Color>(color);
}

void GUITexture_INTERNAL_set_color(ovrinengine::GUITexture* self, ovrinengine::Color* value)
{
    GUITexture& element = Self<GUITexture>(self);
    if (value == nullptr)
        ScriptingThrowNullReference(nullptr);
    // The four floats pass through unchanged, with no clamping or rounding at this point.
    element.SetColor(std::bit_cast<ColorRGBAf>(*value));
}

ovrinengine::GUIElement* GUILayer_INTERNAL_CALL_HitTest(ovrinengine::GUILayer* self,
                                                        ovrinengine::Vector3* position)
{
    GUILayer& layer = Self<GUILayer>(self);
    if (position == nullptr)
        ScriptingThrowNullReference(nullptr);
    // Only x and y take part: a position of (3, 4, 5) is tested as (3, 4).
    GUIElement* element = layer.HitTest(Vector2f(position->x, position->y));
    return ManagedAs<ovrinengine::GUIElement>(ObjectToScriptingWrapper(element));
}

void TextMesh_set_text(ovrinengine::TextMesh* self, TavrecString* text)
{
    TextMesh& mesh = *ScriptingWrapperToTextMeshOrThrow(Wrapper(self));
    // A null string clears the text instead of raising.
    mesh.SetText(text != nullptr ? Text(text) : std::string());
}

void TextMesh_INTERNAL_set_color(ovrinengine::TextMesh* self, ovrinengine::Color* value)
{
    TextMesh& mesh = *ScriptingWrapperToTextMeshOrThrow(Wrapper(self));
    if (value == nullptr)
        ScriptingThrowNullReference(nullptr);
    ColorRGBA32 color;
    // A text mesh takes byte channels, so the floats are converted here, unlike the GUI texture's
    // colour, which stays in floats.
    Object::ColorToRGBA32(color, std::bit_cast<ColorRGBAf>(*value));
    mesh.SetColor(color);
}

const ScriptBindingList s_Bindings{
    Bind<ovrinengine::GUIText::Calls::get_material>(&GUIText_get_material),
    Bind<ovrinengine::GUITexture::Calls::set_texture>(&GUITexture_set_texture),
    Bind<ovrinengine::GUITexture::Calls::INTERNAL_get_color>(&GUITexture_INTERNAL_get_color),
    Bind<ovrinengine::GUITexture::Calls::INTERNAL_set_color>(&GUITexture_INTERNAL_set_color),
    Bind<ovrinengine::GUILayer::Calls::INTERNAL_CALL_HitTest>(&GUILayer_INTERNAL_CALL_HitTest),
    Bind<ovrinengine::TextMesh::Calls::set_text>(&TextMesh_set_text),
    Bind<ovrinengine::TextMesh::Calls::INTERNAL_set_color>(&TextMesh_INTERNAL_set_color),
};
} // namespace TextElementBindings
