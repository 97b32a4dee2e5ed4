/*
 * Turns a string and its font settings into vertices and preferred sizes with the help of text
 * generators. Setters store a value and mark the text dirty; drawing later fills one generator and
 * converts its pixel positions to element units, while layout measures with a second one.
 * FontUpdateTracker keeps the enabled texts listed by font, so that a rebuilt font texture reaches
 * them through FontTextureChanged. That call is ignored while the text is filling its own
 * generator.
 */
#include "Managed/UI/Graphics/Text.tav.h"

#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Rendering/Material.tav.h"
#include "Managed/Engine/Rendering/Texture.tav.h"
#include "Managed/Engine/Text/TextGenerator.tav.h"
#include "Managed/UI/Graphics/CanvasUpdateRegistry.tav.h"
#include "Managed/UI/Graphics/FontData.h"
#include "libtavrec/vm/Exception.h"

#include <algorithm>
#include <cmath>

namespace ovrinengine::ui
{
using tavrec::vm::ListOf;
using tavrec::vm::Ref;
using tavrec::vm::StringRef;

namespace
{
bool IsNullOrEmpty(const StringRef& text)
{
    return text.Get() == nullptr || text->length == 0;
}

// A size in element units as the generator's pixels: floored, at most 1000.
int32_t GeneratedSize(int32_t size, float pixelsPerUnit)
{
    // Size 13 at 1.5 pixels a unit is 19.5 and becomes 19; size 900 would be 1350 and becomes
    // 1000.
    const float scaled = std::floor(static_cast<float>(size) * pixelsPerUnit);
    // NaN and anything past the cap take the cap's side of the comparison.
    if (!(scaled < 1000.0f))
        return std::isnan(scaled) ? 0 : 1000;
    // Casting a float below the int32_t range is undefined behaviour, so such values are pinned to
    // the minimum first.
    return scaled > static_cast<float>(INT32_MIN) ? static_cast<int32_t>(scaled) : INT32_MIN;
}
}

void Text::CtorBody() {}

bool Text::HasLiveFont()
{
    return Object::op_Implicit(m_FontData.get_font());
}

Ref<TextGenerator> Text::get_cachedTextGenerator()
{
    // The text's length at first use serves only as a starting size; the generator is kept when
    // the text changes later.
    if (m_TextCache.Get() == nullptr)
        m_TextCache = IsNullOrEmpty(m_Text) ? tavrec::vm::New<TextGenerator>() : tavrec::vm::New<TextGenerator>(m_Text->length);
    return m_TextCache;
}

// Layout measures with other extents than drawing does. A generator of its own keeps those runs
// from replacing the results held for drawing.
Ref<TextGenerator> Text::get_cachedTextGeneratorForLayout()
{
    if (m_TextCacheForLayout.Get() == nullptr)
        m_TextCacheForLayout = tavrec::vm::New<TextGenerator>();
    return m_TextCacheForLayout;
}

Ref<Material> Text::get_defaultMaterialBody()
{
    if (s_DefaultText.Get() == nullptr)
        s_DefaultText = Canvas::GetDefaultCanvasTextMaterial();
    return s_DefaultText;
}

Ref<Texture> Text::get_mainTextureBody()
{
    // The font's own texture comes first because it holds the glyphs that the generated uvs point
    // into. The assigned material and then the base class serve only when the font offers none.
    Ref<Font> font = m_FontData.get_font();
    if (Object::op_Implicit(font))
    {
        Ref<Material> fontMaterial = font->get_material();
        if (Object::op_Implicit(fontMaterial))
        {
            Ref<Texture> texture = fontMaterial->get_mainTexture();
            if (Object::op_Implicit(texture))
                return texture;
        }
    }
    if (Object::op_Implicit(m_Material))
        return m_Material->get_mainTexture();
    return Graphic::get_mainTextureBody();
}

// Generated pixels for one element unit. Dynamic fonts are generated at screen size, so the canvas
// scale applies. A fixed font comes at its own size: with an own size of 32 and 16 requested the
// result is 2, and dividing by it halves the glyphs.
float Text::get_pixelsPerUnit()
{
    Ref<Canvas> localCanvas = get_canvas();
    if (!Object::op_Implicit(localCanvas))
        return 1;
    Ref<Font> font = m_FontData.get_font();
    if (!Object::op_Implicit(font) || font->get_dynamic())
        return localCanvas->get_scaleFactor();
    const int32_t requested = m_FontData.get_fontSize(), own = font->get_fontSize();
    // Keeps a zero size from making the ratio infinite or zero, since callers divide by the
    // result.
    if (requested <= 0 || own <= 0)
        return 1;
    return static_cast<float>(own) / static_cast<float>(requested);
}

Ref<Font> Text::get_font() { return m_FontData.get_font(); }

void Text::set_font(Ref<Font> value)
{
    if (Object::op_Equality(m_FontData.get_font(), value))
        return;
    // Untracking finds the list through the text's current font, so it must run before the new
    // font is stored. Otherwise the text would stay listed under the old one.
    FontUpdateTracker::UntrackText(this);
    m_FontData.set_font(value);
    FontUpdateTracker::TrackText(this);
    SetAllDirty();
}

StringRef Text::get_text() { return m_Text; }

void Text::set_text(StringRef value)
{
    if (IsNullOrEmpty(value))
    {
        if (IsNullOrEmpty(m_Text))
            return;
        m_Text = u""_managed;
        SetVerticesDirty();
        return;
    }
    if (m_Text == value)
        return;
    m_Text = value;
    SetVerticesAndLayoutDirty();
}

void Text::SetVerticesAndLayoutDirty()
{
    SetVerticesDirty();
    SetLayoutDirty();
}

// Each setting: a store when it differs, then the vertex and layout marks.
#define OVRIN_TEXT_SETTING(Type, property, field)         \
    Type Text::get_##property() { return m_FontData.get_##field(); } \
    void Text::set_##property(Type value)                   \
    {                                                       \
        if (m_FontData.get_##field() == value)              \
            return;                                         \
        m_FontData.set_##field(value);                      \
        SetVerticesAndLayoutDirty();                        \
    }
// The equality test means that assigning the present value costs no rebuild. A NaN lineSpacing is
// the exception: it never equals itself, so each assignment marks the text dirty.
OVRIN_TEXT_SETTING(bool, supportRichText, richText)
OVRIN_TEXT_SETTING(bool, resizeTextForBestFit, bestFit)
OVRIN_TEXT_SETTING(int32_t, resizeTextMinSize, minSize)
OVRIN_TEXT_SETTING(int32_t, resizeTextMaxSize, maxSize)
OVRIN_TEXT_SETTING(TextAnchor, alignment, alignment)
OVRIN_TEXT_SETTING(int32_t, fontSize, fontSize)
OVRIN_TEXT_SETTING(HorizontalWrapMode, horizontalOverflow, horizontalOverflow)
OVRIN_TEXT_SETTING(VerticalWrapMode, verticalOverflow, verticalOverflow)
OVRIN_TEXT_SETTING(float, lineSpacing, lineSpacing)
OVRIN_TEXT_SETTING(FontStyle, fontStyle, fontStyle)
#undef OVRIN_TEXT_SETTING

void Text::FontTextureChanged()
{
    if (IsDestroyed())
    {
        FontUpdateTracker::UntrackText(this);
        return;
    }
    // Set while PopulateForDrawing runs. Generating text can itself make the font rebuild its
    // texture, and reacting then would invalidate the generator in the middle of its work.
    if (m_DisableFontTextureChangedCallback)
        return;
    // Glyphs may have moved in the rebuilt texture, so the generated uvs are stale. This comes
    // before the active test so that an inactive text does not keep them either.
    get_cachedTextGenerator()->Invalidate();
    if (!IsActive())
        return;
    // During a rebuild the geometry is refilled at once, since the registry is already working
    // through its graphics. Outside one, marking the text dirty is enough.
    if (CanvasUpdateRegistry::IsRebuildingGraphics() || CanvasUpdateRegistry::IsRebuildingLayout())
        UpdateGeometry();
    else
        SetAllDirty();
}

void Text::OnEnableBody()
{
    MaskableGraphic::OnEnableBody();
    // A disabled text is not tracked and misses font rebuilds, so whatever was generated before
    // may be out of date.
    get_cachedTextGenerator()->Invalidate();
    FontUpdateTracker::TrackText(this);
}

void Text::OnDisableBody()
{
    FontUpdateTracker::UntrackText(this);
    MaskableGraphic::OnDisableBody();
}

void Text::UpdateGeometryBody()
{
    if (!HasLiveFont())
        return;
    // A text of this class (no override fills other vertices) with no vertex modifier, at one unit
    // a pixel and no snap, draws the generator's vertices as they are: they go to the renderer
    // natively, without the pooled list between.
    Ref<RectTransform> rectTransform = get_rectTransform();
    if (reinterpret_cast<TavrecObjectHeader*>(this)->klass == tavrec::vm::ManagedClassOf<Text>() && Object::op_Implicit(rectTransform) &&
        HasNoVertexModifier())
    {
        Rect rect = rectTransform->get_rect();
        // A rectangle with a negative side, another scale or a snap offset takes the general path
        // through OnFillVBOBody.
        if (rect.get_width() >= 0 && rect.get_height() >= 0 && 1 / get_pixelsPerUnit() == 1 &&
            Vector2::op_Equality(AnchoredEdgeSnap(rect), Vector2{0, 0}))
        {
            Ref<TextGenerator> generator = get_cachedTextGenerator();
            PopulateForDrawing(generator, rect.get_size());
            // The renderer is fetched after populating and tested again, so one that is gone by
            // then is not written to.
            if (Ref<CanvasRenderer> renderer = LiveCanvasRenderer(); Object::op_Implicit(renderer))
                generator->SetVerticesOf(renderer);
            return;
        }
    }
    MaskableGraphic::UpdateGeometryBody();
}

// The answer "none" is stored with the edit counter it was found at and reused while the counter
// stands still. A modifier that is found is not remembered, so in that case the search runs on
// each call.
bool Text::HasNoVertexModifier()
{
    const int64_t edits = GameObject::GetComponentSearchEdits();
    if (m_NoVertexModifierAt == edits)
        return true;
    if (GetComponent(TypeObjectOf<IVertexModifier>()).Get() != nullptr)
        return false;
    m_NoVertexModifierAt = edits;
    return true;
}

Vector2 Text::AnchoredEdgeSnap(Rect rect)
{
    const Vector2 pivot = GetTextAnchorPivot(m_FontData.get_alignment());
    // Only right alignment uses the right edge and only lower alignment the bottom one; centred
    // text goes by the left and top edges. MiddleCenter, with pivot 0.5 and 0.5, therefore snaps
    // the corner at xMin and yMax.
    const Vector2 reference{pivot.x == 1 ? rect.get_xMax() : rect.get_xMin(), pivot.y == 0 ? rect.get_yMin() : rect.get_yMax()};
    // The result is the shift in element units: a corner at 10.25 that is adjusted to 10 gives
    // -0.25.
    return Vector2::op_Subtraction(PixelAdjustPoint(reference), reference);
}

TextGenerationSettings Text::GetGenerationSettings(Vector2 extents)
{
    TextGenerationSettings settings{};
    const float ppu = get_pixelsPerUnit();
    // Extents are passed in pixels: 100 units at 2 pixels a unit become 200. The small addition
    // keeps float rounding from making the box slightly too narrow for text that just fits.
    settings.generationExtents = Vector2{extents.x * ppu + kEpsilon, extents.y * ppu + kEpsilon};
    Ref<Font> font = m_FontData.get_font();
    // Sizes are set only for a dynamic font. For a fixed font they keep their initial values, and
    // the size change comes from get_pixelsPerUnit instead.
    if (Object::op_Implicit(font) && font->get_dynamic())
    {
        settings.fontSize = GeneratedSize(m_FontData.get_fontSize(), ppu);
        settings.resizeTextMinSize = GeneratedSize(m_FontData.get_minSize(), ppu);
        settings.resizeTextMaxSize = GeneratedSize(m_FontData.get_maxSize(), ppu);
    }
    settings.textAnchor = m_FontData.get_alignment();
    settings.color = m_Color;
    settings.font = font;
    settings.pivot = get_rectTransform()->get_pivot();
    settings.richText = m_FontData.get_richText();
    settings.lineSpacing = m_FontData.get_lineSpacing();
    settings.fontStyle = m_FontData.get_fontStyle();
    settings.resizeTextForBestFit = m_FontData.get_bestFit();
    settings.updateBounds = false;
    settings.horizontalOverflow = m_FontData.get_horizontalOverflow();
    settings.verticalOverflow = m_FontData.get_verticalOverflow();
    return settings;
}

// X runs from left to right and y from bottom to top, so UpperLeft is (0, 1). A value outside the
// enum gives the same result as LowerLeft.
Vector2 Text::GetTextAnchorPivotBody(TextAnchor anchor)
{
    switch (anchor)
    {
    case TextAnchor::UpperLeft: return Vector2{0, 1};
    case TextAnchor::UpperCenter: return Vector2{0.5f, 1};
    case TextAnchor::UpperRight: return Vector2{1, 1};
    case TextAnchor::MiddleLeft: return Vector2{0, 0.5f};
    case TextAnchor::MiddleCenter: return Vector2{0.5f, 0.5f};
    case TextAnchor::MiddleRight: return Vector2{1, 0.5f};
    case TextAnchor::LowerLeft: return Vector2{0, 0};
    case TextAnchor::LowerCenter: return Vector2{0.5f, 0};
    case TextAnchor::LowerRight: return Vector2{1, 0};
    }
    return Vector2{0, 0};
}

void Text::PopulateForDrawing(Ref<TextGenerator> generator, Vector2 extents)
{
    m_DisableFontTextureChangedCallback = true;
    try
    {
        generator->Populate(m_Text, GetGenerationSettings(extents));
    }
    catch (const TavrecExceptionWrapper&)
    {
        // The flag must be cleared on failure too, or the text would ignore later font rebuilds.
        // The exception then goes on to the caller.
        m_DisableFontTextureChangedCallback = false;
        throw;
    }
    m_DisableFontTextureChangedCallback = false;
}

void Text::OnFillVBOBody(ListOf<UIVertex> vbo)
{
    if (!HasLiveFont())
        return;
    Ref<RectTransform> rectTransform = get_rectTransform();
    Rect rect = rectTransform->get_rect();
    Ref<TextGenerator> generator = get_cachedTextGenerator();
    PopulateForDrawing(generator, rect.get_size());
    // Generating can run other code that destroys this text, so the check is repeated before its
    // transform and canvas are used again.
    if (IsDestroyed())
        return;
    // The generator places the text around the pivot; a pixel perfect canvas snaps the anchored edge.
    const Vector2 offset = AnchoredEdgeSnap(rect);
    const bool shift = Vector2::op_Inequality(offset, Vector2{0, 0});
    const float unitsPerPixel = 1 / get_pixelsPerUnit();
    // At one unit a pixel and no snap every copy is the vertex itself (times 1 is exact): one copy
    // of them all, into an empty list straight from the generator (its own list stays unfilled
    // until someone asks for it).
    if (unitsPerPixel == 1 && !shift && vbo->Count() == 0)
    {
        generator->GetVertices(vbo);
        return;
    }
    ListOf<UIVertex> verts = generator->get_verts();
    if (verts->Count() > 0)
    {
        // Reached at unit scale when the list already holds vertices: the new ones are appended,
        // and the existing ones stay.
        if (unitsPerPixel == 1 && !shift)
        {
            vbo->AddValuesOf(*verts.Get());
            return;
        }
        vbo->EnsureCapacity(vbo->Count() + verts->Count());
    }
    for (int32_t i = 0; i < verts->Count(); ++i)
    {
        UIVertex vertex = verts->Get(i);
        // At 2 pixels a unit a generated x of 30 becomes 15. The snap offset is already in element
        // units, so it is added after the scaling and not before.
        vertex.position = Vector3::op_Multiply(vertex.position, unitsPerPixel);
        if (shift)
        {
            vertex.position.x += offset.x;
            vertex.position.y += offset.y;
        }
        vbo->Add(vertex);
    }
}

// Nothing is measured ahead of time; the preferred sizes below are worked out when they are
// requested.
void Text::CalculateLayoutInputHorizontalBody() {}
void Text::CalculateLayoutInputVerticalBody() {}
float Text::get_minWidth() { return 0; }
float Text::get_flexibleWidth() { return -1; }
float Text::get_minHeight() { return 0; }
float Text::get_flexibleHeight() { return -1; }
int32_t Text::get_layoutPriority() { return 0; }

float Text::get_preferredWidth()
{
    // No width is imposed, so this is the width the text would like to have. The generator answers
    // in pixels: 120 at 2 pixels a unit is 60 units.
    TextGenerationSettings settings = GetGenerationSettings(Vector2{0, 0});
    return get_cachedTextGeneratorForLayout()->GetPreferredWidth(m_Text, settings) / get_pixelsPerUnit();
}

float Text::get_preferredHeight()
{
    // The height depends on where lines wrap, so the current width goes in. The rectangle's width
    // must be settled before this is read.
    TextGenerationSettings settings = GetGenerationSettings(Vector2{get_rectTransform()->get_rect().get_width(), 0});
    return get_cachedTextGeneratorForLayout()->GetPreferredHeight(m_Text, settings) / get_pixelsPerUnit();
}

void FontUpdateTracker::TrackTextBody(Ref<Text> t)
{
    Ref<Font> font = t->get_font();
    if (!Object::op_Implicit(font))
        return;
    Ref<tavrec::vm::corlib::List<Ref<Text>>> texts;
    // An entry in the map means the font's callback is already attached. Entries stay when their
    // list runs empty, so tracking a text again does not attach a second callback. Combine keeps
    // the listeners that others have added.
    if (!m_Tracked->TryGetValue(font, &texts))
    {
        texts = tavrec::vm::New<tavrec::vm::corlib::List<Ref<Text>>>();
        m_Tracked->Add(font, texts);
        font->set_textureRebuildCallback(
            Font::FontTextureRebuildCallback::Combine(font->get_textureRebuildCallback().Get(), RebuildForFont(font).Get()));
    }
    // A text listed twice would be told twice about each rebuild, so tracking it again changes
    // nothing.
    for (int32_t i = 0; i < texts->Count(); ++i)
        if (Object::op_Equality(texts->Get(i), t))
            return;
    texts->Add(t);
}

// Uses the font the text has now, so it must be called before that font is replaced. A text that
// is not listed is ignored.
void FontUpdateTracker::UntrackTextBody(Ref<Text> t)
{
    Ref<Font> font = t->get_font();
    if (!Object::op_Implicit(font))
        return;
    Ref<tavrec::vm::corlib::List<Ref<Text>>> texts;
    if (m_Tracked->TryGetValue(font, &texts))
        texts->Remove(t);
}

// The callback takes no arguments, so a notice object carries the font whose texts are to be told.
Ref<Font::FontTextureRebuildCallback> FontUpdateTracker::RebuildForFontBody(Ref<Font> f)
{
    return Font::FontTextureRebuildCallback::New<&FontRebuildNotice::OnRebuilt>(tavrec::vm::New<FontRebuildNotice>(f));
}

void FontRebuildNotice::CtorBody(Ref<Font> watched)
{
    font = watched;
}

void FontRebuildNotice::OnRebuilt()
{
    Ref<tavrec::vm::corlib::List<Ref<Text>>> texts;
    // The list is looked up at each rebuild rather than held, so the notice works from what the
    // tracker has at that moment.
    if (!FontUpdateTracker::m_Tracked->TryGetValue(font, &texts))
        return;
    // A text's rebuild may change the list: the count is read at each step.
    for (int32_t i = 0; i < texts->Count(); ++i)
        texts->Get(i)->FontTextureChanged();
}
}
