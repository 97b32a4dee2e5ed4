/*
 * Draws one texture as a single quad, with a uv rectangle choosing the part shown. The texture's
 * pixel size times the uv size gives the shown size, which sets both the native size and a small
 * correction to the quad's far edges. The setters only mark the graphic dirty, and the vertices
 * are built later in OnFillVBOBody.
 */
#include "Managed/UI/Graphics/RawImage.tav.h"

#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Math/Color32.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Rendering/Texture.tav.h"

namespace ovrinengine::ui
{
using tavrec::vm::ListOf;
using tavrec::vm::Ref;

void RawImage::CtorBody() {}

Ref<Texture> RawImage::get_mainTextureBody()
{
    return Object::op_Implicit(m_Texture) ? m_Texture : Graphic::get_mainTextureBody();
}

Ref<Texture> RawImage::get_texture() { return m_Texture; }

void RawImage::set_texture(Ref<Texture> value)
{
    if (Object::op_Equality(m_Texture, value))
        return;
    m_Texture = value;
    // Vertices are marked along with the material because the quad's far edges depend on the
    // texture's pixel size.
    SetVerticesDirty();
    SetMaterialDirty();
}

Rect RawImage::get_uvRect() { return m_UVRect; }

void RawImage::set_uvRect(Rect value)
{
    if (m_UVRect.get_x() == value.get_x() && m_UVRect.get_y() == value.get_y() && m_UVRect.get_width() == value.get_width() &&
        m_UVRect.get_height() == value.get_height())
        return;
    m_UVRect = value;
    SetVerticesDirty();
}

// A 256 by 128 texture with a uv size of 0.5 by 1 shows 128 by 128 pixels. The texture must not be
// null.
Vector2 RawImage::ShownPixelSize(Ref<Texture> tex)
{
    return Vector2{Mathf::Round(static_cast<float>(tex->get_width()) * m_UVRect.get_width()),
                   Mathf::Round(static_cast<float>(tex->get_height()) * m_UVRect.get_height())};
}

void RawImage::SetNativeSizeBody()
{
    Ref<Texture> tex = get_mainTexture();
    if (!Object::op_Implicit(tex))
        return;
    const Vector2 size = ShownPixelSize(tex);
    // A uv rectangle that no rect transform can hold leaves the size as it is.
    if (!std::isfinite(size.x) || !std::isfinite(size.y))
        return;
    Ref<RectTransform> rect = get_rectTransform();
    // With both anchors at one point, sizeDelta is the full size of the rectangle rather than a
    // difference from the parent's.
    rect->set_anchorMax(rect->get_anchorMin());
    rect->set_sizeDelta(size);
}

void RawImage::OnFillVBOBody(ListOf<UIVertex> vbo)
{
    Ref<Texture> tex = get_mainTexture();
    if (!Object::op_Implicit(tex))
        return;
    const Vector2 shown = ShownPixelSize(tex);
    // Rounded up to even: the pulled-in fraction is 1 / (size + 1) for an odd size, none for an even.
    auto evenFraction = [](float size) {
        // From 2^24 upwards a float can hold only even whole numbers, so there is nothing to
        // round. The limit also keeps the integer cast below in range.
        if (!std::isfinite(size) || std::fabs(size) >= 16777216.0f)
            return 1.0f;
        const int64_t whole = static_cast<int64_t>(size);
        const float even = static_cast<float>(whole + (whole & 1));
        // A size of 5 rounds up to 6 and gives 5 / 6, while 128 gives 1. Zero is caught to avoid 0
        // / 0.
        return even == 0 ? 1.0f : size / even;
    };
    Ref<RectTransform> rectTransform = get_rectTransform();
    const Vector2 pivot = rectTransform->get_pivot();
    Rect area = rectTransform->get_rect();
    const float width = area.get_width(), height = area.get_height();
    // Positions are relative to the pivot: width 100 and pivot 0.5 put the left edge at -50 and,
    // for an even shown size, the right edge at 50.
    const float xMin = -pivot.x * width, yMin = -pivot.y * height;
    const float xMax = (evenFraction(shown.x) - pivot.x) * width, yMax = (evenFraction(shown.y) - pivot.y) * height;
    const float uMin = m_UVRect.get_xMin(), vMin = m_UVRect.get_yMin(), uMax = m_UVRect.get_xMax(), vMax = m_UVRect.get_yMax();

    vbo->Clear();
    UIVertex vertex = UIVertex::simpleVert;
    vertex.color = Color32::op_Implicit(m_Color);
    const float corners[4][4] = {{xMin, yMin, uMin, vMin}, {xMin, yMax, uMin, vMax}, {xMax, yMax, uMax, vMax}, {xMax, yMin, uMax, vMin}};
    for (const auto& corner : corners)
    {
        vertex.position = Vector3{corner[0], corner[1], 0};
        vertex.uv0 = Vector2{corner[2], corner[3]};
        vbo->Add(vertex);
    }
}
}
