// The native halves of OvrinEngine.Sprite, OvrinEngine.SpriteRenderer and OvrinEngine.Sprites.DataUtility:
// the sprite's rectangles, texture and borders, the renderer's sprite, and the geometry of sliced sprites.

#include "Managed/Engine/Rendering/Sprite.h"
#include "Managed/Engine/Rendering/SpriteDataUtility.h"
#include "Managed/Engine/Rendering/Texture.h"
#include "Runtime/Particles/Sprites/Sprite.h"
#include "Runtime/Particles/Sprites/SpriteRenderer.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include <bit>

namespace
{
using ManagedRect = ovrinengine::Rect;
using ManagedVector2 = ovrinengine::Vector2;
using ManagedVector4 = ovrinengine::Vector4;

// bit_cast compiles only while both vectors have the same size and are trivially copyable. It does
// not compare field order, so x, y, z, w must stay in the same order on both sides.
ManagedVector4 ToManaged(const Vector4f& v)
{
    return std::bit_cast<ManagedVector4>(v);
}
}

namespace SpriteBindings
{
using Managed = ovrinengine::Sprite;

ManagedRect get_rect(Managed* self)
{
    // Copied bit for bit like the vectors, so the native and managed rectangles must keep the same
    // field order.
    return std::bit_cast<ManagedRect>(Self<Sprite>(self).m_Rect);
}
float get_pixelsPerUnit(Managed* self)
{
    return Self<Sprite>(self).m_PixelsToUnits;
}
ovrinengine::Texture2D* get_texture(Managed* self)
{
    // The render data keeps the texture as a persistent reference, so it is resolved to an object
    // before a wrapper can be had for it.
    return ManagedAs<ovrinengine::Texture2D>(
        ObjectToScriptingWrapper(Self<Sprite>(self).GetRenderData().texture.Resolve()));
}
ManagedRect get_textureRect(Managed* self)
{
    // Both flags are masked and compared with kSpritePacked alone, so the exception is raised only
    // when the packed flag is set and the rectangle flag is clear. An unpacked sprite, or one
    // packed as a rectangle, gets its rectangle.
    const SpriteRenderData& data = Self<Sprite>(self).GetRenderData();
    // A tightly packed sprite's pixels follow its outline: no rectangle holds them.
    if ((data.settingsRaw & (kSpritePacked | kSpritePackedAsRectangle)) == kSpritePacked)
        ScriptingThrowOvrinException("Sprite is not rectangle-packed. TextureRect is invalid.");
    return std::bit_cast<ManagedRect>(data.textureRect);
}
ManagedVector4 get_border(Managed* self)
{
    return ToManaged(Self<Sprite>(self).m_Border);
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::get_rect>(&get_rect),
    Bind<Managed::Calls::get_pixelsPerUnit>(&get_pixelsPerUnit),
    Bind<Managed::Calls::get_texture>(&get_texture),
    Bind<Managed::Calls::get_textureRect>(&get_textureRect),
    Bind<Managed::Calls::get_border>(&get_border),
};
}

namespace SpriteRendererBindings
{
using Managed = ovrinengine::SpriteRenderer;

// A destroyed sprite is kept by its stale instance ID and resolves to nothing.
void SetSprite_INTERNAL(Managed* self, ovrinengine::Sprite* sprite)
{
    // Only the instance ID is taken from the wrapper; the sprite is not looked up here, so
    // assigning one does not load it.
    Self<SpriteRenderer>(self).SetSprite(PPtr<Sprite>(ScriptingObjectGetInstanceID(Wrapper(sprite))));
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::SetSprite_INTERNAL>(&SetSprite_INTERNAL),
};
}

namespace DataUtilityBindings
{
using ovrinengine::sprites::DataUtility;

// The sprite comes as an ordinary argument, yet it is resolved through Self just as a receiver is.
// The two calls after this one work the same way.
ManagedVector4 GetInnerUV(ovrinengine::Sprite* sprite)
{
    return ToManaged(Self<Sprite>(sprite).GetInnerUV());
}
ManagedVector4 GetOuterUV(ovrinengine::Sprite* sprite)
{
    return ToManaged(Self<Sprite>(sprite).GetOuterUV());
}
ManagedVector4 GetPadding(ovrinengine::Sprite* sprite)
{
    return ToManaged(Self<Sprite>(sprite).GetPadding());
}
// The result goes out through the pointer. Borders on opposite sides are added: a border of (4, 6,
// 5, 7) gives a minimum size of (9, 13).
void Internal_GetMinSize(ovrinengine::Sprite* sprite, ManagedVector2* size)
{
    const Vector4f& border = Self<Sprite>(sprite).m_Border;
    if (size == nullptr) // the caller's local: never null from managed code
        ScriptingThrowNullReference(nullptr);
    *size = ManagedVector2{border.x + border.z, border.y + border.w};
}

// Each unit's namespace has its own s_Bindings, so the three lists here do not clash.
const ScriptBindingList s_Bindings{
    Bind<DataUtility::Calls::GetInnerUV>(&GetInnerUV),
    Bind<DataUtility::Calls::GetOuterUV>(&GetOuterUV),
    Bind<DataUtility::Calls::GetPadding>(&GetPadding),
    Bind<DataUtility::Calls::Internal_GetMinSize>(&Internal_GetMinSize),
};
}
