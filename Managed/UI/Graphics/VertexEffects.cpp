/*
 * Rewrites a graphic's vertex list to add a shadow, an outline or a second set of texture
 * coordinates. Property changes and the enable and disable callbacks only mark the Graphic dirty;
 * the work is done in the ModifyVertices bodies, which leave the list alone while the component is
 * inactive. Shadow and Outline share ApplyShadow, which grows the list in place.
 */
#include "Managed/UI/Graphics/VertexEffects.tav.h"

#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Math/Color32.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Math/Vector3.h"

namespace ovrinengine::ui
{
using tavrec::vm::ListOf;
using tavrec::vm::Ref;

namespace
{
constexpr float kMaxEffectDistance = 600;
}

Ref<Graphic> BaseVertexEffect::get_graphic()
{
    // A null or destroyed reference converts to false, so the Graphic is looked up again until one
    // is found and then kept.
    if (!Object::op_Implicit(m_Graphic))
        m_Graphic = ComponentAs<Graphic>(GetComponent(TypeObjectOf<Graphic>()).Get());
    return m_Graphic;
}

void BaseVertexEffect::SetGraphicVerticesDirty()
{
    Ref<Graphic> own = get_graphic();
    if (own.Get() != nullptr)
        own->SetVerticesDirty();
}

void BaseVertexEffect::OnEnableBody()
{
    UIBehaviour::OnEnableBody();
    SetGraphicVerticesDirty();
}

void BaseVertexEffect::OnDisableBody()
{
    SetGraphicVerticesDirty();
    UIBehaviour::OnDisableBody();
}

void Shadow::CtorBody() {}

Color Shadow::get_effectColor() { return m_EffectColor; }

void Shadow::set_effectColor(Color value)
{
    m_EffectColor = value;
    SetGraphicVerticesDirty();
}

Vector2 Shadow::get_effectDistance() { return m_EffectDistance; }

void Shadow::set_effectDistance(Vector2 value)
{
    // Mathf.Clamp gives NaN the lower bound, so no NaN reaches a vertex.
    const Vector2 clamped{Mathf::Clamp(value.x, -kMaxEffectDistance, kMaxEffectDistance),
                          Mathf::Clamp(value.y, -kMaxEffectDistance, kMaxEffectDistance)};
    // Compared after clamping: with 600 stored on an axis, setting 700 there changes nothing and
    // asks for no rebuild.
    if (Vector2::op_Equality(m_EffectDistance, clamped))
        return;
    m_EffectDistance = clamped;
    SetGraphicVerticesDirty();
}

bool Shadow::get_useGraphicAlpha() { return m_UseGraphicAlpha; }

void Shadow::set_useGraphicAlpha(bool value)
{
    m_UseGraphicAlpha = value;
    SetGraphicVerticesDirty();
}

void Shadow::ApplyShadow(ListOf<UIVertex> verts, Color32 color, int32_t start, int32_t end, float x, float y)
{
    const int32_t count = verts->Count();
    // Twice the count fits in 32 bits for any list the canvas renderer takes; beyond, growth is by adds.
    if (count <= INT32_MAX / 2 && verts->Capacity() < count * 2)
        verts->EnsureCapacity(count * 2);
    // Each source vertex is appended unchanged and its old slot becomes the shadow, which keeps
    // the originals behind their shadows in the list. The bound is the end passed in, so the
    // appended copies are not processed.
    for (int32_t i = start; i < end; ++i)
    {
        UIVertex vertex = verts->Get(i);
        verts->Add(vertex);
        vertex.position.x += x;
        vertex.position.y += y;
        const int32_t sourceAlpha = vertex.color.a;
        // The product is taken as an int before the division: 128 * 128 / 255 gives 64.
        const uint8_t alpha = m_UseGraphicAlpha ? static_cast<uint8_t>(color.a * sourceAlpha / 255) : color.a;
        vertex.color = Color32{color.r, color.g, color.b, alpha};
        verts->Set(i, vertex);
    }
}

void Shadow::ModifyVerticesBody(ListOf<UIVertex> verts)
{
    if (!IsActive())
        return;
    ApplyShadow(verts, Color32::op_Implicit(m_EffectColor), 0, verts->Count(), m_EffectDistance.x, m_EffectDistance.y);
}

void Outline::CtorBody() {}

void Outline::ModifyVerticesBody(ListOf<UIVertex> verts)
{
    if (!IsActive())
        return;
    const int32_t count = verts->Count();
    const Vector2 d = m_EffectDistance;
    const float offsets[4][2] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
    // Each pass works on the originals that the pass before it appended. With 4 vertices, pass 0
    // turns slots 0 to 3 into shadows and copies the originals to 4 to 7; after pass 3 the list
    // holds 20, the originals at 16 to 19.
    for (int32_t pass = 0; pass < 4; ++pass)
        ApplyShadow(verts, Color32::op_Implicit(m_EffectColor), pass * count, (pass + 1) * count, offsets[pass][0], offsets[pass][1]);
}

void PositionAsUV1::CtorBody() {}

void PositionAsUV1::ModifyVerticesBody(ListOf<UIVertex> verts)
{
    if (!IsActive())
        return;
    for (int32_t i = 0; i < verts->Count(); ++i)
    {
        UIVertex vertex = verts->Get(i);
        vertex.uv1 = Vector2{vertex.position.x, vertex.position.y};
        verts->Set(i, vertex);
    }
}
}
