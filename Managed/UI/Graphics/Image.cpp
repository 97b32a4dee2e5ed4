/*
 * Draws a sprite as a single quad, a stretched nine-part grid, a tiled area or a partly revealed
 * shape, and tests a pointer position against the sprite's alpha. OnFillVBOBody checks the sprite
 * and its scale, then picks one generator by image type; the generators append four vertices for
 * each quad. Sprite pixels become rectangle units through division by a pixels-per-unit ratio,
 * where 0 stands for a ratio that cannot be used. Slicing and filling work in static arrays shared
 * by all images, so their contents hold only until the next use. Most setters just mark the
 * graphic dirty when the value really changes, and the drawing follows in a later rebuild.
 */
#include "Managed/UI/Graphics/Image.tav.h"

#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Debug.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Math/Color32.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/Vector4.h"
#include "Managed/Engine/Rendering/Sprite.tav.h"
#include "Managed/Engine/Rendering/SpriteDataUtility.tav.h"
#include "Managed/Engine/Rendering/Texture.tav.h"
#include "Managed/UI/Utility/SetPropertyUtility.tav.h"
#include "libtavrec/vm/Exception.h"

#include <cmath>

namespace ovrinengine::ui
{
using tavrec::vm::ArrayRef;
using tavrec::vm::ListOf;
using tavrec::vm::Ref;
using sprites::DataUtility;
namespace corlib = tavrec::vm::corlib;

namespace
{
// Where the tile limit leaves at most about this many tiles per axis.
constexpr float kMaxTilesPerAxis = 100;
// A quarter turn in single precision, as the wedge angles are computed.
constexpr float kQuarterTurn = 1.5707964f;

float AxisPart(const Vector4& v, int index)
{
    // Lets a loop over the axes find the near side at index i and the far side at i + 2: axis 0
    // pairs x with z, and axis 1 pairs y with w.
    return index == 0 ? v.x : index == 1 ? v.y : index == 2 ? v.z : v.w;
}

// The tiles of one axis from start to end: each tile's span and the u (or v) where it is cut, the
// last one showing only the part of the inner range that fits.
struct TileWalk
{
    // With position 0, end 25, tile 10 and uv 0 to 1, the walk yields 0 to 10, 10 to 20 and 20 to
    // 25, the last cut at uv 0.5. A walk is used up by this, so each pass needs a new one.
    float position, end, tile, uvMin, uvMax;

    bool Next(float& from, float& to, float& clip)
    {
        // Written as a negation so that a NaN bound ends the walk as well.
        if (!(position < end))
            return false;
        from = position;
        to = position + tile;
        clip = uvMax;
        if (to > end)
        {
            // Must be computed before the span is shortened, as it needs the full tile length in
            // the divisor.
            clip = uvMin + (uvMax - uvMin) * (end - from) / (to - from);
            to = end;
        }
        // A step lost to the float's precision far from the origin ends the walk.
        if (!(to > from))
            return false;
        position = to;
        return true;
    }
};

Vector2& At(ArrayRef<Vector2>& array, int32_t index)
{
    // Returns a reference into the array, so assigning through it moves the stored corner.
    return (*array.Get())[index];
}
}

void Image::CtorBody() {}

Ref<Sprite> Image::get_sprite() { return m_Sprite; }

void Image::set_sprite(Ref<Sprite> value)
{
    // A different sprite can change the preferred size, the vertices and the texture, so
    // everything is marked.
    if (SetPropertyUtility::SetClass(m_Sprite, value))
        SetAllDirty();
}

Ref<Sprite> Image::get_overrideSprite()
{
    // The override hides the assigned sprite without replacing it; clearing the override brings
    // the assigned one back.
    return Object::op_Implicit(m_OverrideSprite) ? m_OverrideSprite : m_Sprite;
}

void Image::set_overrideSprite(Ref<Sprite> value)
{
    if (SetPropertyUtility::SetClass(m_OverrideSprite, value))
        SetAllDirty();
}

Image::ImageType Image::get_type() { return m_Type; }
void Image::set_type(ImageType value)
{
    if (SetPropertyUtility::SetStruct(m_Type, value))
        SetVerticesDirty();
}

bool Image::get_preserveAspect() { return m_PreserveAspect; }
void Image::set_preserveAspect(bool value)
{
    if (SetPropertyUtility::SetStruct(m_PreserveAspect, value))
        SetVerticesDirty();
}

bool Image::get_fillCenter() { return m_FillCenter; }
void Image::set_fillCenter(bool value)
{
    if (SetPropertyUtility::SetStruct(m_FillCenter, value))
        SetVerticesDirty();
}

Image::FillMethod Image::get_fillMethod() { return m_FillMethod; }
void Image::set_fillMethod(FillMethod value)
{
    if (SetPropertyUtility::SetStruct(m_FillMethod, value))
    {
        SetVerticesDirty();
        // The meaning of an origin depends on the method: linear fills know 0 and 1, radial ones 0
        // to 3. Starting again at 0 keeps an origin such as 3 from carrying over to a linear fill.
        m_FillOrigin = 0;
    }
}

float Image::get_fillAmount() { return m_FillAmount; }
void Image::set_fillAmount(float value)
{
    // Limited to 0 to 1 before the comparison, so setting 1.5 on a full image counts as no change.
    if (SetPropertyUtility::SetStruct(m_FillAmount, Mathf::Clamp01(value)))
        SetVerticesDirty();
}

bool Image::get_fillClockwise() { return m_FillClockwise; }
void Image::set_fillClockwise(bool value)
{
    if (SetPropertyUtility::SetStruct(m_FillClockwise, value))
        SetVerticesDirty();
}

int32_t Image::get_fillOrigin() { return m_FillOrigin; }
void Image::set_fillOrigin(int32_t value)
{
    // Not range-checked here. GenerateFilledSprite draws an origin outside 0 to 3 as 0, and a
    // linear fill treats anything but 1 as 0.
    if (SetPropertyUtility::SetStruct(m_FillOrigin, value))
        SetVerticesDirty();
}

float Image::get_eventAlphaThreshold() { return m_EventAlphaThreshold; }
// Only the pointer test reads the threshold, so nothing has to be redrawn.
void Image::set_eventAlphaThreshold(float value) { m_EventAlphaThreshold = value; }

bool Image::get_hasBorder()
{
    Ref<Sprite> active = get_overrideSprite();
    // The squared length is above 0 as soon as one of the four sides is non-zero.
    return Object::op_Implicit(active) && active->get_border().get_sqrMagnitude() > 0;
}

float Image::get_pixelsPerUnit()
{
    // Taken from the assigned sprite, not the override. A sprite at 200 pixels per unit on a
    // canvas with reference 100 gives 2, so 64 sprite pixels cover 32 units. Without a sprite or a
    // canvas, 100 stands in for the missing side.
    const float spritePixels = Object::op_Implicit(m_Sprite) ? m_Sprite->get_pixelsPerUnit() : 100.0f;
    Ref<Canvas> current = get_canvas();
    const float referencePixels = Object::op_Implicit(current) ? current->get_referencePixelsPerUnit() : 100.0f;
    return spritePixels / referencePixels;
}

float Image::UsablePixelsPerUnit()
{
    const float ppu = get_pixelsPerUnit();
    // Zero, negative, infinite and NaN ratios all become 0, leaving callers a single value to
    // test.
    return std::isfinite(ppu) && ppu > 0 ? ppu : 0;
}

Ref<Texture> Image::get_mainTextureBody()
{
    Ref<Sprite> active = get_overrideSprite();
    // Without a sprite the shared white texture is used, so the image shows as a plain coloured
    // rectangle.
    if (active.Get() == nullptr)
        return Graphic::get_mainTextureBody();
    return Ref<Texture>(active->get_texture().Get());
}

void Image::OnBeforeSerializeBody() {}

void Image::OnAfterDeserializeBody()
{
    // Loaded data bypasses the setters, so their rules are applied here. A Horizontal fill with
    // origin 2 goes back to 0, while a radial one keeps origins up to 3.
    const bool linear = m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical;
    if (m_FillOrigin < 0 || (linear && m_FillOrigin > 1) || m_FillOrigin > 3)
        m_FillOrigin = 0;
    m_FillAmount = Mathf::Clamp01(m_FillAmount);
}

void Image::SetNativeSizeBody()
{
    Ref<Sprite> active = get_overrideSprite();
    if (active.Get() == nullptr)
        return;
    const float ppu = UsablePixelsPerUnit();
    Rect area = active->get_rect();
    // Dividing before the ratio is tested does no harm: a float division by 0 gives infinity or
    // NaN, and the test below leaves the transform untouched then.
    const Vector2 size{area.get_width() / ppu, area.get_height() / ppu};
    // A size the rect transform cannot hold leaves it as it is.
    if (ppu == 0 || !std::isfinite(size.x) || !std::isfinite(size.y))
        return;
    Ref<RectTransform> rect = get_rectTransform();
    // The anchors are brought together first, because the size delta equals the size itself only
    // when they coincide. A sprite of 64 by 32 pixels at ratio 2 becomes 32 by 16.
    rect->set_anchorMax(rect->get_anchorMin());
    rect->set_sizeDelta(size);
    SetAllDirty();
}

void Image::OnFillVBOBody(ListOf<UIVertex> vbo)
{
    Ref<Sprite> active = get_overrideSprite();
    if (active.Get() == nullptr)
    {
        // Calls the base body directly to draw the plain quad in the image's colour.
        Graphic::OnFillVBOBody(vbo);
        return;
    }
    // A sprite that rounds to no pixels, or sizes that cannot be converted, draw nothing.
    Rect area = active->get_rect();
    if (Mathf::RoundToInt(area.get_width()) == 0 || Mathf::RoundToInt(area.get_height()) == 0 || UsablePixelsPerUnit() == 0)
        return;
    // From here on the sprite is set, its rounded size is not zero and the ratio is positive. The
    // generators divide by these without testing them again, so the checks above must stay ahead
    // of them.
    switch (m_Type)
    {
    case ImageType::Simple: GenerateSimpleSprite(vbo, m_PreserveAspect); break;
    case ImageType::Sliced: GenerateSlicedSprite(vbo); break;
    case ImageType::Tiled: GenerateTiledSprite(vbo); break;
    case ImageType::Filled: GenerateFilledSprite(vbo, m_PreserveAspect); break;
    default: break;
    }
}

Vector4 Image::GetDrawingDimensions(bool shouldPreserveAspect)
{
    Ref<Sprite> active = get_overrideSprite();
    const Vector4 padding = active.Get() == nullptr ? Vector4{} : DataUtility::GetPadding(active);
    Vector2 size{};
    if (active.Get() != nullptr)
        size = Vector2{active->get_rect().get_width(), active->get_rect().get_height()};
    Rect r = GetPixelAdjustedRect();
    const float w = static_cast<float>(Mathf::RoundToInt(size.x));
    const float h = static_cast<float>(Mathf::RoundToInt(size.y));
    // The part of the sprite left inside its transparent padding, as fractions of its size. A
    // width of 64 with padding 2 on the left and 6 on the right gives 0.03125 to 0.90625.
    const Vector4 v{padding.x / w, padding.y / h, (w - padding.z) / w, (h - padding.w) / h};
    if (shouldPreserveAspect && size.x * size.x + size.y * size.y > 0)
    {
        const float spriteRatio = size.x / size.y;
        const float rectRatio = r.get_width() / r.get_height();
        const Vector2 pivot = get_rectTransform()->get_pivot();
        // The sprite is relatively wider than the rectangle, so the height shrinks. A 2:1 sprite
        // in a 100 by 100 rectangle gets height 50, and with pivot 0.5 the spare 50 moves it up by
        // 25.
        if (spriteRatio > rectRatio)
        {
            const float old = r.get_height();
            r.set_height(r.get_width() * (1.0f / spriteRatio));
            r.set_y(r.get_y() + (old - r.get_height()) * pivot.y);
        }
        else
        {
            // The narrower case keeps the height. A 1:2 sprite in the same square gets width 50,
            // and the pivot decides how the spare width is shared: at 0 the sprite stays at the
            // left edge.
            const float old = r.get_width();
            r.set_width(r.get_height() * spriteRatio);
            r.set_x(r.get_x() + (old - r.get_width()) * pivot.x);
        }
    }
    // Packed as left, bottom, right, top; GenerateSimpleSprite and GenerateFilledSprite unpack it
    // in that order.
    return Vector4{r.get_x() + r.get_width() * v.x, r.get_y() + r.get_height() * v.y, r.get_x() + r.get_width() * v.z,
                   r.get_y() + r.get_height() * v.w};
}

void Image::AddQuadBody(ListOf<UIVertex> vbo, UIVertex v, Vector2 posMin, Vector2 posMax, Vector2 uvMin, Vector2 uvMax)
{
    // Clockwise from the bottom left, the same order the base class uses. The vertex comes in by
    // value, so its colour and other fields are repeated while the caller's template stays
    // unchanged.
    const Vector2 corners[4][2] = {{{posMin.x, posMin.y}, {uvMin.x, uvMin.y}},
                                   {{posMin.x, posMax.y}, {uvMin.x, uvMax.y}},
                                   {{posMax.x, posMax.y}, {uvMax.x, uvMax.y}},
                                   {{posMax.x, posMin.y}, {uvMax.x, uvMin.y}}};
    for (const auto& corner : corners)
    {
        v.position = Vector3{corner[0].x, corner[0].y, 0};
        v.uv0 = corner[1];
        vbo->Add(v);
    }
}

void Image::AddCornerQuadBody(ListOf<UIVertex> vbo, UIVertex v)
{
    // Emits whatever the shared corner arrays hold at this moment, so the caller must have filled,
    // and if needed cut, both of them just before.
    ArrayRef<Vector2> xy = s_Xy, uv = s_Uv;
    for (int32_t i = 0; i < 4; ++i)
    {
        v.position = Vector3{At(xy, i).x, At(xy, i).y, 0};
        v.uv0 = At(uv, i);
        vbo->Add(v);
    }
}

Vector4 Image::GetAdjustedBordersBody(Vector4 border, Rect rect)
{
    float sides[4] = {border.x, border.y, border.z, border.w};
    for (int axis = 0; axis <= 1; ++axis)
    {
        const float size = axis == 0 ? rect.get_width() : rect.get_height();
        // Borders that do not fit are scaled down together, so opposite sides keep their
        // proportion. Sides of 30 and 10 in a width of 20 get ratio 0.5 and become 15 and 5, which
        // leaves a middle of width 0. The test for a sum of 0 avoids dividing by it.
        const float combined = sides[axis] + sides[axis + 2];
        if (size < combined && combined != 0)
        {
            const float ratio = size / combined;
            sides[axis] *= ratio;
            sides[axis + 2] *= ratio;
        }
    }
    return Vector4{sides[0], sides[1], sides[2], sides[3]};
}

void Image::GenerateSimpleSprite(ListOf<UIVertex> vbo, bool preserveAspect)
{
    UIVertex v = UIVertex::simpleVert;
    v.color = Color32::op_Implicit(get_color());
    const Vector4 d = GetDrawingDimensions(preserveAspect);
    Ref<Sprite> active = get_overrideSprite();
    const Vector4 uv = active.Get() == nullptr ? Vector4{} : DataUtility::GetOuterUV(active);
    AddQuad(vbo, v, Vector2{d.x, d.y}, Vector2{d.z, d.w}, Vector2{uv.x, uv.y}, Vector2{uv.z, uv.w});
}

void Image::GenerateSlicedSprite(ListOf<UIVertex> vbo)
{
    // With no border there is nothing to keep unstretched, so one quad does. The aspect setting is
    // not applied to sliced images, hence the false.
    if (!get_hasBorder())
    {
        GenerateSimpleSprite(vbo, false);
        return;
    }
    Ref<Sprite> active = get_overrideSprite();
    const Vector4 outer = DataUtility::GetOuterUV(active);
    const Vector4 inner = DataUtility::GetInnerUV(active);
    const float ppu = UsablePixelsPerUnit();
    // Padding and borders are in sprite pixels; dividing by the ratio brings them to the units of
    // the rectangle.
    const Vector4 padding = Vector4::op_Division(DataUtility::GetPadding(active), ppu);
    Rect rect = GetPixelAdjustedRect();
    const Vector4 adjusted = GetAdjustedBorders(Vector4::op_Division(active->get_border(), ppu), rect);

    // Four cuts per axis, from the near edge to the far one, held in shared scratch arrays that
    // each call overwrites in full.
    Vector2* cut = s_VertScratch->Data();
    Vector2* cutUV = s_UVScratch->Data();
    // The outer cuts follow the padding and the inner ones the borders. A width of 100 with no
    // padding and borders of 10 gives 0, 10, 90 and 100; with the rectangle at x = -50 the loop
    // below moves them to -50, -40, 40 and 50.
    cut[0] = Vector2{padding.x, padding.y};
    cut[3] = Vector2{rect.get_width() - padding.z, rect.get_height() - padding.w};
    cut[1] = Vector2{adjusted.x, adjusted.y};
    cut[2] = Vector2{rect.get_width() - adjusted.z, rect.get_height() - adjusted.w};
    for (int i = 0; i < 4; ++i)
        cut[i] = Vector2{cut[i].x + rect.get_x(), cut[i].y + rect.get_y()};
    cutUV[0] = Vector2{outer.x, outer.y};
    cutUV[1] = Vector2{inner.x, inner.y};
    cutUV[2] = Vector2{inner.z, inner.w};
    cutUV[3] = Vector2{outer.z, outer.w};

    UIVertex v = UIVertex::simpleVert;
    v.color = Color32::op_Implicit(get_color());
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
        {
            // Leaving out the centre gives 8 quads, 32 vertices in place of 36.
            if (!m_FillCenter && x == 1 && y == 1)
                continue;
            AddQuad(vbo, v, Vector2{cut[x].x, cut[y].y}, Vector2{cut[x + 1].x, cut[y + 1].y}, Vector2{cutUV[x].x, cutUV[y].y},
                    Vector2{cutUV[x + 1].x, cutUV[y + 1].y});
        }
}

void Image::GenerateTiledSprite(ListOf<UIVertex> vbo)
{
    Ref<Sprite> active = get_overrideSprite();
    Vector4 outer{}, inner{}, border{};
    Vector2 spriteSize{100, 100};
    if (active.Get() != nullptr)
    {
        outer = DataUtility::GetOuterUV(active);
        inner = DataUtility::GetInnerUV(active);
        border = active->get_border();
        spriteSize = Vector2{active->get_rect().get_width(), active->get_rect().get_height()};
    }
    Rect rect = GetPixelAdjustedRect();
    const float ppu = UsablePixelsPerUnit();
    // The tile is the sprite without its borders: 64 pixels with 8 on each side give 48 units at
    // ratio 1.
    float tileWidth = (spriteSize.x - border.x - border.z) / ppu;
    float tileHeight = (spriteSize.y - border.y - border.w) / ppu;
    const Vector4 adjusted = GetAdjustedBorders(Vector4::op_Division(border, ppu), rect);
    const Vector2 uvMin{inner.x, inner.y}, uvMax{inner.z, inner.w};
    const float xMin = adjusted.x, xMax = rect.get_width() - adjusted.z;
    const float yMin = adjusted.y, yMax = rect.get_height() - adjusted.w;
    // About 100 tiles per axis at most; this also replaces a tile size of 0 over a positive span.
    if (xMax - xMin > tileWidth * kMaxTilesPerAxis || yMax - yMin > tileHeight * kMaxTilesPerAxis)
    {
        // Both sizes are replaced even if just one axis is over the limit. A span of 1000 by 50
        // with tiles of 5 by 5 exceeds 500 across, so the tiles become 10 by 0.5.
        tileWidth = (xMax - xMin) / kMaxTilesPerAxis;
        tileHeight = (yMax - yMin) / kMaxTilesPerAxis;
    }

    UIVertex v = UIVertex::simpleVert;
    v.color = Color32::op_Implicit(get_color());
    const float ox = rect.get_x(), oy = rect.get_y();
    // Spans are measured from the rectangle's lower left corner, and the offset is added only
    // here.
    auto quad = [ox, oy](float x1, float y1, float x2, float y2) {
        return std::pair<Vector2, Vector2>{Vector2{x1 + ox, y1 + oy}, Vector2{x2 + ox, y2 + oy}};
    };
    float x1, x2, y1, y2, clipU, clipV;
    if (m_FillCenter)
    {
        TileWalk rows{yMin, yMax, tileHeight, uvMin.y, uvMax.y};
        while (rows.Next(y1, y2, clipV))
        {
            // Started afresh for each row. A tile in the last row or column is cut in position and
            // in texture alike, so its picture is not squeezed.
            TileWalk columns{xMin, xMax, tileWidth, uvMin.x, uvMax.x};
            while (columns.Next(x1, x2, clipU))
            {
                auto [from, to] = quad(x1, y1, x2, y2);
                AddQuad(vbo, v, from, to, uvMin, Vector2{clipU, clipV});
            }
        }
    }
    if (!get_hasBorder())
        return;
    // The left and right edges repeat along the height with the same tile steps as the centre, so
    // their seams line up with it. Across the width they run from the outer to the inner texture
    // limits and are not repeated.
    TileWalk rows{yMin, yMax, tileHeight, uvMin.y, uvMax.y};
    while (rows.Next(y1, y2, clipV))
    {
        auto [leftFrom, leftTo] = quad(0, y1, adjusted.x, y2);
        AddQuad(vbo, v, leftFrom, leftTo, Vector2{outer.x, uvMin.y}, Vector2{uvMin.x, clipV});
        auto [rightFrom, rightTo] = quad(xMax, y1, rect.get_width(), y2);
        AddQuad(vbo, v, rightFrom, rightTo, Vector2{uvMax.x, uvMin.y}, Vector2{outer.z, clipV});
    }
    // The bottom and top edges do the same along the width, and the corners are left to the table
    // below.
    TileWalk columns{xMin, xMax, tileWidth, uvMin.x, uvMax.x};
    while (columns.Next(x1, x2, clipU))
    {
        auto [bottomFrom, bottomTo] = quad(x1, 0, x2, adjusted.y);
        AddQuad(vbo, v, bottomFrom, bottomTo, Vector2{uvMin.x, outer.y}, Vector2{clipU, uvMin.y});
        auto [topFrom, topTo] = quad(x1, yMax, x2, rect.get_height());
        AddQuad(vbo, v, topFrom, topTo, Vector2{uvMin.x, uvMax.y}, Vector2{clipU, outer.w});
    }
    // The four corners are drawn once each, neither repeated nor clipped, after the edges.
    const struct
    {
        float x1, y1, x2, y2;
        Vector2 uvFrom, uvTo;
    } corners[] = {{0, 0, adjusted.x, adjusted.y, {outer.x, outer.y}, {uvMin.x, uvMin.y}},
                   {xMax, 0, rect.get_width(), adjusted.y, {uvMax.x, outer.y}, {outer.z, uvMin.y}},
                   {0, yMax, adjusted.x, rect.get_height(), {outer.x, uvMax.y}, {uvMin.x, outer.w}},
                   {xMax, yMax, rect.get_width(), rect.get_height(), {uvMax.x, uvMax.y}, {outer.z, outer.w}}};
    for (const auto& corner : corners)
    {
        auto [from, to] = quad(corner.x1, corner.y1, corner.x2, corner.y2);
        AddQuad(vbo, v, from, to, corner.uvFrom, corner.uvTo);
    }
}

void Image::GenerateFilledSprite(ListOf<UIVertex> vbo, bool preserveAspect)
{
    if (!(m_FillAmount >= 0.001f)) // a NaN amount too
        return;
    const Vector4 d = GetDrawingDimensions(preserveAspect);
    Ref<Sprite> active = get_overrideSprite();
    const Vector4 outer = active.Get() == nullptr ? Vector4{} : DataUtility::GetOuterUV(active);
    UIVertex v = UIVertex::simpleVert;
    v.color = Color32::op_Implicit(get_color());
    float x0 = d.x, y0 = d.y, x1 = d.z, y1 = d.w;
    float tx0 = outer.x, ty0 = outer.y, tx1 = outer.z, ty1 = outer.w;
    const float a = m_FillAmount;
    // An origin set from code that names no origin draws as 0.
    const int32_t origin = m_FillOrigin >= 0 && m_FillOrigin <= 3 ? m_FillOrigin : 0;

    if (m_FillMethod == FillMethod::Horizontal)
    {
        // Position and texture are trimmed by the same fraction, so the image is uncovered rather
        // than squeezed. With x from 0 to 200, u from 0 to 1 and amount 0.25, origin 0 shows 0 to
        // 50 with u up to 0.25, and origin 1 shows 150 to 200 with u from 0.75.
        const float fill = (tx1 - tx0) * a;
        if (origin == 1)
        {
            x0 = x1 - (x1 - x0) * a;
            tx0 = tx1 - fill;
        }
        else
        {
            x1 = x0 + (x1 - x0) * a;
            tx1 = tx0 + fill;
        }
    }
    else if (m_FillMethod == FillMethod::Vertical)
    {
        const float fill = (ty1 - ty0) * a;
        // Origin 1 keeps the top part and moves the lower edge up; otherwise the bottom part is
        // kept.
        if (origin == 1)
        {
            y0 = y1 - (y1 - y0) * a;
            ty0 = ty1 - fill;
        }
        else
        {
            y1 = y0 + (y1 - y0) * a;
            ty1 = ty0 + fill;
        }
    }

    // These refer to the static arrays that AddCornerQuad reads, so cutting them here changes what
    // it emits.
    ArrayRef<Vector2> xy = s_Xy, uv = s_Uv;
    // Corners of the part from (fx0, fy0) to (fx1, fy1) of the rectangle, in fractions.
    auto setPart = [x0, y0, x1, y1, tx0, ty0, tx1, ty1](Vector2* xyCorners, Vector2* uvCorners, float fx0, float fy0, float fx1,
                                                        float fy1) {
        // Corner numbers matter to RadialCut: 0 is bottom left, 1 top left, 2 top right and 3
        // bottom right.
        xyCorners[0] = {Mathf::Lerp(x0, x1, fx0), Mathf::Lerp(y0, y1, fy0)};
        xyCorners[1] = {Mathf::Lerp(x0, x1, fx0), Mathf::Lerp(y0, y1, fy1)};
        xyCorners[2] = {Mathf::Lerp(x0, x1, fx1), Mathf::Lerp(y0, y1, fy1)};
        xyCorners[3] = {Mathf::Lerp(x0, x1, fx1), Mathf::Lerp(y0, y1, fy0)};
        uvCorners[0] = {Mathf::Lerp(tx0, tx1, fx0), Mathf::Lerp(ty0, ty1, fy0)};
        uvCorners[1] = {Mathf::Lerp(tx0, tx1, fx0), Mathf::Lerp(ty0, ty1, fy1)};
        uvCorners[2] = {Mathf::Lerp(tx0, tx1, fx1), Mathf::Lerp(ty0, ty1, fy1)};
        uvCorners[3] = {Mathf::Lerp(tx0, tx1, fx1), Mathf::Lerp(ty0, ty1, fy0)};
    };
    // Linear fills, full fills and Radial90 use the whole rectangle. The other two radial methods
    // overwrite it for each of their parts.
    setPart(xy->Data(), uv->Data(), 0, 0, 1, 1);

    const bool radial = m_FillMethod == FillMethod::Radial90 || m_FillMethod == FillMethod::Radial180 ||
                        m_FillMethod == FillMethod::Radial360;
    // Linear fills have already been trimmed above and a full radial fill needs no cut, so one
    // quad finishes both.
    if (a >= 1 || !radial)
    {
        AddCornerQuad(vbo, v);
        return;
    }
    if (m_FillMethod == FillMethod::Radial90)
    {
        // The origin is itself the number of the corner that the wedge turns about.
        if (RadialCut(xy, uv, a, m_FillClockwise, origin))
            AddCornerQuad(vbo, v);
        return;
    }
    if (m_FillMethod == FillMethod::Radial180)
    {
        // Two halves share a pivot in the middle of one edge: bottom, left, top or right for
        // origins 0 to 3. This flag swaps which half comes first for origins 2 and 3, so that side
        // 0 is always the first in clockwise order.
        const int32_t h = origin > 1 ? 1 : 0;
        for (int32_t side = 0; side < 2; ++side)
        {
            const bool leftOrRight = origin == 0 || origin == 2; // halves side by side
            const float near = side == h ? 0.0f : 0.5f;
            if (leftOrRight)
                setPart(xy->Data(), uv->Data(), near, 0, near + 0.5f, 1);
            else
                setPart(xy->Data(), uv->Data(), 0, 0.5f - near, 1, 1 - near);
            // Each half covers half of the amount. At 0.75 clockwise, side 0 gets 1.5 limited to 1
            // and side 1 gets 0.5; counterclockwise the two are swapped.
            const float f = Mathf::Clamp01(m_FillClockwise ? a * 2 - side : a * 2 - (1 - side));
            // Picks the corner of this half that lies on the shared pivot. For origin 0 the left
            // half turns about its corner 3 and the right half about its corner 0, both in the
            // middle of the bottom edge.
            if (RadialCut(xy, uv, f, m_FillClockwise, (side + origin + 3) % 4))
                AddCornerQuad(vbo, v);
        }
        return;
    }
    for (int32_t corner = 0; corner < 4; ++corner)
    {
        // Quarters run clockwise from the bottom left: bottom left, top left, top right, bottom
        // right.
        const float fx = corner < 2 ? 0.0f : 0.5f;
        const float fy = corner == 0 || corner == 3 ? 0.0f : 0.5f;
        setPart(xy->Data(), uv->Data(), fx, fy, fx + 0.5f, fy + 0.5f);
        const int32_t k = (corner + origin) % 4;
        // At 0.6 the amount spans 2.4 quarters: clockwise, the quarters with k = 0 and 1 are full,
        // k = 2 gets 0.4 and k = 3 gets nothing. Counterclockwise the count starts from k = 3.
        const float f = Mathf::Clamp01(m_FillClockwise ? a * 4 - k : a * 4 - (3 - k));
        // The corner opposite a quarter's own number is the one at the centre of the image, where
        // all four wedges meet.
        if (RadialCut(xy, uv, f, m_FillClockwise, (corner + 2) % 4))
            AddCornerQuad(vbo, v);
    }
}

bool Image::RadialCutBody(ArrayRef<Vector2> xy, ArrayRef<Vector2> uv, float fill, bool invert, int32_t corner)
{
    // False tells the caller to emit no quad; the corner arrays are then left uncut.
    if (fill < 0.001f)
        return false;
    // Neighbouring corners are mirror images of each other, so the same turning direction needs
    // the opposite cut at odd corners.
    const bool flip = (corner & 1) == 1 ? !invert : invert;
    if (!flip && fill > 0.999f)
        return true;
    float t = Mathf::Clamp01(fill);
    // A flipped cut keeps the other side of the line, so the line is placed at the part that
    // remains: fill 0.25 cuts at 0.75 of the quarter turn.
    if (flip)
        t = 1 - t;
    const float angle = t * kQuarterTurn;
    const float c = std::cos(angle), s = std::sin(angle);
    // Positions and texture coordinates are cut with the same angle, which keeps the picture in
    // place while it is revealed.
    RadialCut(xy, c, s, flip, corner);
    RadialCut(uv, c, s, flip, corner);
    return true;
}

// Moves corners so that the quad keeps just the wedge on one side of a line from the pivot corner.
// Dividing the smaller of cosine and sine by the larger gives the fraction of the far edge where
// the line leaves: at 30 degrees 0.5 / 0.866 is about 0.577. When the wedge covers less than half
// of the part, two corners meet in one point and the quad becomes a triangle.
void Image::RadialCutBody(ArrayRef<Vector2> xy, float cos, float sin, bool invert, int32_t corner)
{
    // i0 is the pivot and i2 the corner opposite; i1 and i3 are the neighbours.
    const int32_t i0 = corner, i1 = (corner + 1) % 4, i2 = (corner + 2) % 4, i3 = (corner + 3) % 4;
    // At odd corners i1 is level with the pivot and i3 shares its x; at even corners it is the
    // other way round. That is why the two halves of this method swap axes.
    if ((corner & 1) == 1)
    {
        if (sin > cos)
        {
            cos /= sin;
            sin = 1;
            if (invert)
            {
                At(xy, i1).x = Mathf::Lerp(At(xy, i0).x, At(xy, i2).x, cos);
                At(xy, i2).x = At(xy, i1).x;
            }
        }
        else if (cos > sin)
        {
            sin /= cos;
            cos = 1;
            if (!invert)
            {
                At(xy, i2).y = Mathf::Lerp(At(xy, i0).y, At(xy, i2).y, sin);
                At(xy, i3).y = At(xy, i2).y;
            }
        }
        else
        {
            // At exactly 45 degrees the line passes through the opposite corner, so both fractions
            // are 1.
            cos = 1;
            sin = 1;
        }
        // The last neighbour is placed by interpolating to i2 again. This is correct because a
        // branch that has already moved i2 did so on the other axis.
        if (invert)
            At(xy, i1).y = Mathf::Lerp(At(xy, i0).y, At(xy, i2).y, sin);
        else
            At(xy, i3).x = Mathf::Lerp(At(xy, i0).x, At(xy, i2).x, cos);
        return;
    }
    // The even-corner counterpart: a shallow line lowers the far edge for a plain cut, and a steep
    // one narrows the part for an inverted cut.
    if (cos > sin)
    {
        sin /= cos;
        cos = 1;
        if (!invert)
        {
            At(xy, i1).y = Mathf::Lerp(At(xy, i0).y, At(xy, i2).y, sin);
            At(xy, i2).y = At(xy, i1).y;
        }
    }
    else if (sin > cos)
    {
        cos /= sin;
        sin = 1;
        if (invert)
        {
            At(xy, i2).x = Mathf::Lerp(At(xy, i0).x, At(xy, i2).x, cos);
            At(xy, i3).x = At(xy, i2).x;
        }
    }
    else
    {
        cos = 1;
        sin = 1;
    }
    if (invert)
        At(xy, i3).y = Mathf::Lerp(At(xy, i0).y, At(xy, i2).y, sin);
    else
        At(xy, i1).x = Mathf::Lerp(At(xy, i0).x, At(xy, i2).x, cos);
}

// Nothing is gathered in advance; the preferred sizes are worked out from the sprite whenever they
// are asked for.
void Image::CalculateLayoutInputHorizontalBody() {}
void Image::CalculateLayoutInputVerticalBody() {}
float Image::get_minWidth() { return 0; }
float Image::get_minHeight() { return 0; }
float Image::get_flexibleWidth() { return -1; }
float Image::get_flexibleHeight() { return -1; }
int32_t Image::get_layoutPriority() { return 0; }

float Image::get_preferredWidth()
{
    Ref<Sprite> active = get_overrideSprite();
    const float ppu = UsablePixelsPerUnit();
    if (active.Get() == nullptr || ppu == 0)
        return 0;
    // Sliced and tiled images can grow from their smallest size, so they ask for that alone. The
    // other types ask for the full sprite: 64 pixels at ratio 2 give 32.
    if (m_Type == ImageType::Sliced || m_Type == ImageType::Tiled)
        return DataUtility::GetMinSize(active).x / ppu;
    return active->get_rect().get_width() / ppu;
}

float Image::get_preferredHeight()
{
    Ref<Sprite> active = get_overrideSprite();
    const float ppu = UsablePixelsPerUnit();
    if (active.Get() == nullptr || ppu == 0)
        return 0;
    // Follows the same rule as the width, so both axes change together with the image type.
    if (m_Type == ImageType::Sliced || m_Type == ImageType::Tiled)
        return DataUtility::GetMinSize(active).y / ppu;
    return active->get_rect().get_height() / ppu;
}

bool Image::IsRaycastLocationValidBody(Vector2 screenPoint, Ref<Camera> eventCamera)
{
    // A threshold of 1 or more turns the alpha test off, so the texture is not read at all and the
    // whole rectangle counts as hit.
    if (m_EventAlphaThreshold >= 1)
        return true;
    Ref<Sprite> active = get_overrideSprite();
    if (active.Get() == nullptr)
        return true;
    Vector2 local{};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(get_rectTransform(), screenPoint, eventCamera, local);
    Rect rect = GetPixelAdjustedRect();
    // An empty rectangle, or sizes that cannot be converted, have no pixel to sample.
    if (!(rect.get_width() > 0 && rect.get_height() > 0) || UsablePixelsPerUnit() == 0)
        return true;
    const Vector2 pivot = get_rectTransform()->get_pivot();
    // The point is relative to the pivot and is moved to be relative to the lower left corner: at
    // pivot 0.5 and width 100, -50 becomes 0. MapCoordinate expects this form.
    local.x += pivot.x * rect.get_width();
    local.y += pivot.y * rect.get_height();
    local = MapCoordinate(local, rect);

    Rect t = active->get_textureRect();
    Ref<Texture2D> texture = active->get_texture();
    // Rules out the zero divisors of the next two lines; with no pixels to sample, the point
    // counts as a hit.
    if (!(t.get_width() > 0 && t.get_height() > 0) || !Object::op_Implicit(texture) || texture->get_width() <= 0 ||
        texture->get_height() <= 0)
        return true;
    // From sprite pixels to a fraction of the whole texture. For a sprite occupying 64 to 128 of a
    // texture 256 wide, x = 32 is halfway, at pixel 96, and gives 0.375.
    const float u = Mathf::Lerp(t.get_x(), t.get_xMax(), local.x / t.get_width()) / static_cast<float>(texture->get_width());
    const float v = Mathf::Lerp(t.get_y(), t.get_yMax(), local.y / t.get_height()) / static_cast<float>(texture->get_height());
    try
    {
        return texture->GetPixelBilinear(u, v).a >= m_EventAlphaThreshold;
    }
    catch (const TavrecExceptionWrapper& error)
    {
        // Just the engine's own exception type is taken as an unreadable texture; anything else is
        // thrown on unchanged.
        Ref<OvrinException> unreadable = tavrec::vm::As<OvrinException>(error.GetException());
        if (unreadable.Get() == nullptr)
            throw;
        Debug::LogError(corlib::Concat(u"Using clickAlphaThreshold lower than 1 on Image whose sprite texture cannot be read. "_managed,
                                       tavrec::vm::Exception::MessageOf(unreadable.Get()), u" Also make sure to disable sprite packing for this sprite."_managed),
                        this);
        // The image stays clickable over its whole rectangle when its pixels cannot be read.
        return true;
    }
}

// Converts a point measured from the rectangle's lower left corner into sprite pixels, reversing
// the way the image type lays the sprite out. It divides by the rectangle's size and the ratio, so
// the caller must have ruled out zero for both.
Vector2 Image::MapCoordinate(Vector2 local, Rect rect)
{
    // With no sprite assigned, the one shown stands for it.
    Ref<Sprite> mapped = Object::op_Implicit(m_Sprite) ? m_Sprite : get_overrideSprite();
    Rect spriteRect = mapped->get_rect();
    const float spriteSize[2] = {spriteRect.get_width(), spriteRect.get_height()};
    const float rectSize[2] = {rect.get_width(), rect.get_height()};
    // These types stretch the sprite evenly, so the point is simply scaled.
    if (m_Type == ImageType::Simple || m_Type == ImageType::Filled)
        return Vector2{local.x * spriteSize[0] / rectSize[0], local.y * spriteSize[1] / rectSize[1]};
    const Vector4 border = mapped->get_border();
    const Vector4 adjusted = GetAdjustedBorders(Vector4::op_Division(border, UsablePixelsPerUnit()), rect);
    float point[2] = {local.x, local.y};
    for (int i = 0; i < 2; ++i)
    {
        const float nearAdjusted = AxisPart(adjusted, i), farAdjusted = AxisPart(adjusted, i + 2);
        const float nearBorder = AxisPart(border, i), farBorder = AxisPart(border, i + 2);
        // Inside the near border the point is passed through unchanged.
        if (point[i] <= nearAdjusted)
            continue;
        if (rectSize[i] - point[i] <= farAdjusted)
        {
            // Keeps the distance from the far edge: in a rectangle of 200 with a sprite of 64, 195
            // becomes 59, still 5 from the end.
            point[i] -= rectSize[i] - spriteSize[i];
            continue;
        }
        // Between borders a sliced image stretches and a tiled one repeats. With borders of 8,
        // sprite 64 and rectangle 200, point 100 is halfway along 8 to 192 and maps to 32 when
        // sliced; when tiled, 92 wraps at 48 to 44 and the border added back gives 52.
        if (m_Type == ImageType::Sliced)
            point[i] = Mathf::Lerp(nearBorder, spriteSize[i] - farBorder,
                                   Mathf::InverseLerp(nearAdjusted, rectSize[i] - farAdjusted, point[i]));
        else
            point[i] = Mathf::Repeat(point[i] - nearAdjusted, spriteSize[i] - nearBorder - farBorder) + nearBorder;
    }
    return Vector2{point[0], point[1]};
}
}
