/*
 * Turns a style, a rectangle and some content into draw calls and sizes, with texture and text
 * work done by an installed table of hooks. DrawGUIStyleForControl derives the draw flags from the
 * GUI state and passes them to DrawGUIStyle, which snaps and culls the rectangle, picks a style
 * state, then draws the background and the content over it. The Calc functions measure instead,
 * with images at full size, while drawing may shrink them to fit. The hooks and the default font
 * are shared by all calls, and changing either moves the count in GetGUIMeasureGeneration. Until
 * hooks are set nothing is drawn, and text and images measure as zero.
 */
#include "Runtime/IMGUI/GUIStyleDrawing.h"

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/TextMeshGenerator.h"

#include <algorithm>
#include <cmath>

namespace
{
GUIDrawingHooks s_DrawingHooks;
// Kept as a reference that is resolved at each use, so a font that no longer resolves reads as
// null.
PPtr<Font> s_DefaultGUIFont;
// Changes of the default font and of the hooks, for GetGUIMeasureGeneration.
uint64_t s_MeasureSettingChanges = 0;

float SnapToPixel(float v)
{
    // Halves go up for negative values too: 2.5 gives 3 and -0.5 gives 0, where std::round would
    // give -1. Equal fractions thus snap the same way on both sides of zero.
    return std::floor(v + 0.5f);
}

ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

uint32_t PackColour(const ColorRGBAf& c)
{
    // Clamped first (a NaN as 0), so the sum is positive and truncation rounds as floor would,
    // at a fraction of floor's cost on every text measure.
    auto channel = [](float v) {
        const float clamped = v > 0.0f ? std::min(v, 1.0f) : 0.0f;
        return static_cast<uint32_t>(clamped * 255.0f + 0.5f);
    };
    // Red ends up in the lowest byte and alpha in the highest, the order GUITextRequest::colour
    // expects. The channels are unsigned, so the shift by 24 cannot run into a sign bit.
    return channel(c.r) | channel(c.g) << 8 | channel(c.b) << 16 | channel(c.a) << 24;
}

// A state counts as usable by its background texture alone; a state that sets just a text colour
// is passed over by GetStateForDrawing. With no isTextureAlive hook no state is usable.
bool IsUsable(const GUIStyleState& styleState)
{
    const int32_t id = styleState.m_Background.GetInstanceID();
    return id != 0 && s_DrawingHooks.isTextureAlive != nullptr && s_DrawingHooks.isTextureAlive(id);
}

Vector2f ImageSize(int32_t textureID)
{
    // On failure a fresh zero is returned rather than size, so whatever the hook may have written
    // before returning false is dropped.
    Vector2f size(0, 0);
    if (textureID == 0 || s_DrawingHooks.getImageSize == nullptr || !s_DrawingHooks.getImageSize(textureID, size))
        return Vector2f(0, 0);
    return size;
}

void SetClipRect(const Rectf& rect)
{
    if (s_DrawingHooks.setClipRect != nullptr)
        s_DrawingHooks.setClipRect(rect);
}

Rectf Shrink(const Rectf& r, const RectOffset& o)
{
    // The result can have a negative size: a zero rectangle with a padding of 4 left and 4 right
    // becomes -8 wide. FitFactor's floor and the width checks on the image rectangle deal with
    // that later.
    return Rectf(r.x + o.m_Left, r.y + o.m_Top, r.width - o.m_Left - o.m_Right, r.height - o.m_Top - o.m_Bottom);
}

// The cap at 1 means images are shrunk but not enlarged. The floor covers text wider than its
// area: with 50 units of room, 80 of text and a 16 wide image the factor would be -30/16, and
// becomes 0.
float FitFactor(float s, bool floorAtZero)
{
    if (floorAtZero && s < 0)
        return 0;
    return std::min(s, 1.0f);
}

// The text layout a style draws or measures with.
const void* GetTextGenerator(const GUIStyle& style, const Rectf& content, const GUIContent& guiContent,
                             uint32_t colour, Vector2f& size)
{
    // Cleared first because callers read the size even when null is returned.
    size = Vector2f(0, 0);
    if (s_DrawingHooks.getTextGenerator == nullptr)
        return nullptr;
    GUITextRequest request;
    // Points into the caller's content, so the request is valid just for the duration of the hook
    // call.
    request.text = &guiContent.m_Text;
    request.font = GetGUIStyleFont(style);
    request.anchor = style.m_Alignment;
    request.richText = style.m_RichText;
    request.colour = colour;
    request.fontSize = style.m_FontSize;
    request.fontStyle = style.m_FontStyle;
    // Without word wrap the request keeps its wrap width of 0.
    if (style.m_WordWrap)
    {
        if (style.m_ImagePosition == GUIStyle::kImageOnly)
            return nullptr;
        request.wrapWidth = content.width;
        const Vector2f image = ImageSize(guiContent.m_Image);
        if (style.m_ImagePosition == GUIStyle::kImageLeft && image.x > 0 && image.y > 0)
        {
            // An image on the left takes its scaled width out of the wrapping width. Content of
            // 100 by 20 with a 40 by 40 image gives a factor of 0.5, so the text wraps at 100 - 20
            // = 80.
            const float s = FitFactor(std::min(content.height / image.y, content.width / image.x), true);
            request.wrapWidth -= SnapToPixel(image.x * s);
        }
    }
    return s_DrawingHooks.getTextGenerator(request, size);
}

uint32_t MeasuringColour(const GUIStyle& style, const GUIState& state)
{
    // Uses the same tints as DrawContent, but with the normal state's text colour, since no state
    // has been chosen when measuring.
    ColorRGBAf colour = Multiply(Multiply(style.m_States[GUIStyle::kNormal].m_TextColor, state.m_Color),
                                 state.m_ContentColor);
    if (state.m_Enabled == 0)
        colour.a *= 0.5f;
    return PackColour(colour);
}

void DrawBackground(const GUIStyle& style, const GUIState& state, const Rectf& rect, const GUIStyleState& chosen)
{
    const Rectf& visible = state.m_Clip.GetVisibleRect();
    // Set even when there is no background to draw. DrawContent relies on it when it returns
    // early, as the full visible rectangle is then still in force.
    SetClipRect(visible);
    if (!IsUsable(chosen) || s_DrawingHooks.drawTexture == nullptr)
        return;
    ColorRGBAf colour = Multiply(state.m_Color, state.m_BackgroundColor);
    if (state.m_Enabled == 0)
        colour.a *= 0.5f;
    const RectOffset& o = style.m_Overflow;
    // The overflow grows the background outwards without moving the content: 2 on all sides turns
    // (10, 10, 100, 20) into (8, 8, 104, 24).
    const Rectf background(rect.x - o.m_Left, rect.y - o.m_Top, rect.width + o.m_Left + o.m_Right,
                           rect.height + o.m_Top + o.m_Bottom);
    const RectOffset& b = style.m_Border;
    s_DrawingHooks.drawTexture(background, chosen.m_Background.GetInstanceID(), colour, b.m_Left, b.m_Right, b.m_Top,
                               b.m_Bottom);
}

void DrawContent(const GUIStyle& style, const GUIState& state, const Rectf& rect, const GUIContent& content,
                 const GUIStyleState& chosen)
{
    // The image gets this tint without the state's text colour, which applies to text alone.
    // Disabled controls halve the alpha of both.
    ColorRGBAf contentColour = Multiply(state.m_Color, state.m_ContentColor);
    ColorRGBAf textColour = Multiply(chosen.m_TextColor, contentColour);
    if (state.m_Enabled == 0)
    {
        contentColour.a *= 0.5f;
        textColour.a *= 0.5f;
    }
    const Rectf padded = Shrink(rect, style.m_Padding);
    const void* generator = nullptr;
    Vector2f textSize(0, 0);
    // The text is laid out before the rectangles are computed, because its size decides how much
    // room is left for the image.
    if (style.m_ImagePosition != GUIStyle::kImageOnly && content.m_Text.length != 0)
        generator = GetTextGenerator(style, padded, content, PackColour(textColour), textSize);
    const Vector2f imageSize =
        style.m_ImagePosition != GUIStyle::kTextOnly ? ImageSize(content.m_Image) : Vector2f(0, 0);
    const GUIContentRects rects = CalcContentRects(style, padded, imageSize, textSize);

    const Rectf& visible = state.m_Clip.GetVisibleRect();
    bool narrowed = false;
    // The clip is narrowed just when the content outgrows the padded area, for instance text 120
    // wide in 100. Content that fits may still be moved outside that area by the content offset
    // without being cut.
    if (style.m_TextClipping != 0 && (rects.size.x > padded.width || rects.size.y > padded.height))
    {
        // CalcContentRects adds the same offset to the content, so the clipping area has to move
        // along with it.
        const Rectf shifted(padded.x + style.m_ContentOffset.x, padded.y + style.m_ContentOffset.y, padded.width,
                            padded.height);
        const float x0 = std::max(shifted.x, visible.x), y0 = std::max(shifted.y, visible.y);
        const float x1 = std::min(shifted.x + shifted.width, visible.x + visible.width);
        const float y1 = std::min(shifted.y + shifted.height, visible.y + visible.height);
        // Nothing of the area is visible. Returning before SetClipRect leaves the clip from
        // DrawBackground untouched, so there is nothing to restore.
        if (x1 <= x0 || y1 <= y0)
            return;
        SetClipRect(Rectf(x0, y0, x1 - x0, y1 - y0));
        narrowed = true;
    }
    else
        SetClipRect(visible);
    // A zero width is how CalcContentRects marks a part that is not to be drawn.
    if (rects.text.width != 0 && generator != nullptr && s_DrawingHooks.drawText != nullptr)
        s_DrawingHooks.drawText(style, rects.text, generator);
    if (rects.image.width != 0 && s_DrawingHooks.drawTexture != nullptr)
        s_DrawingHooks.drawTexture(rects.image, content.m_Image, contentColour, 0, 0, 0, 0);
    // Puts the full visible rectangle back so that later drawing is not cut to this control's
    // padding.
    if (narrowed)
        SetClipRect(visible);
}
}

void SetGUIDrawingHooks(const GUIDrawingHooks& hooks)
{
    s_DrawingHooks = hooks;
    // Counted even when the same hooks are set again, since kept measures came from whatever was
    // installed before.
    ++s_MeasureSettingChanges;
}

const GUIDrawingHooks& GetGUIDrawingHooks()
{
    return s_DrawingHooks;
}

void SetDefaultGUIFont(Font* font)
{
    const PPtr<Font> next(font);
    // Compared by instance ID, so setting the same font again does not invalidate kept measures.
    if (next.GetInstanceID() != s_DefaultGUIFont.GetInstanceID())
        ++s_MeasureSettingChanges;
    s_DefaultGUIFont = next;
}

uint64_t GetGUIMeasureGeneration()
{
    // Each part only grows, so their sum moves whenever one of them does.
    const DynamicFontTextureHooks& fontHooks = GetDynamicFontTextureHooks();
    const uint64_t builtin = fontHooks.builtinResourcesGeneration != nullptr ? fontHooks.builtinResourcesGeneration() : 0;
    return s_MeasureSettingChanges + Font::GetLayoutChangeCount() + TextMeshGenerator::GetFlushCount() + builtin;
}

Font* GetGUIStyleFont(const GUIStyle& style)
{
    if (Font* font = style.m_Font.Resolve())
        return font;
    return s_DefaultGUIFont.Resolve();
}

Rectf SnapGUIRectToPixels(const Rectf& r)
{
    // Both edges are snapped and the width follows from them, so rectangles that share an edge
    // still meet: 0 to 10.5 and 10.5 to 21 both snap the shared edge to 11. Snapping the width by
    // itself could open gaps.
    const float x0 = SnapToPixel(r.x), x1 = SnapToPixel(r.x + r.width);
    const float y0 = SnapToPixel(r.y), y1 = SnapToPixel(r.y + r.height);
    return Rectf(x0, y0, x1 - x0, y1 - y0);
}

// Later checks override earlier ones, so active beats focus and focus beats hover. The result
// refers into the given style and must not outlive it.
const GUIStyleState& GetStateForDrawing(const GUIStyle& style, const GUIState& state, bool hover, bool active, bool on,
                                        bool focus)
{
    const GUIStyleState& hoverState = style.m_States[on ? GUIStyle::kOnHover : GUIStyle::kHover];
    const GUIStyleState& focusState = style.m_States[on ? GUIStyle::kOnFocused : GUIStyle::kFocused];
    const GUIStyleState& activeState = style.m_States[on ? GUIStyle::kOnActive : GUIStyle::kActive];
    const GUIStyleState* candidate = nullptr;
    if (hover && IsUsable(hoverState))
        candidate = &hoverState;
    if (focus)
    {
        // A focused control without a usable focus background takes the hover look, even when the
        // mouse is elsewhere.
        if (IsUsable(focusState))
            candidate = &focusState;
        else if (IsUsable(hoverState))
            candidate = &hoverState;
    }
    // Active needs hover as well, so a pressed control loses its active look once the mouse leaves
    // it.
    if (hover && active && IsUsable(activeState))
        candidate = &activeState;
    const GUIStyleState& normal = style.m_States[GUIStyle::kNormal];
    if (!on)
        return state.m_Enabled != 0 && candidate != nullptr ? *candidate : normal;
    // The on side looks at the on states first and does not borrow the plain hover, focus or
    // active ones. If even on-normal has no usable background, plain normal is returned unchecked.
    if (state.m_Enabled == 0 || candidate == nullptr)
    {
        const GUIStyleState& onNormal = style.m_States[GUIStyle::kOnNormal];
        return IsUsable(onNormal) ? onNormal : normal;
    }
    return *candidate;
}

// Text keeps its size and the image shrinks to the room left. In a 100 by 20 area at the origin
// with no offset, text of 70 by 16 and a 40 by 40 image on the left give a factor of min(30/40,
// 20/40) = 0.5, so the image is 20 by 20 and the size 90 by 20. With alignment 4 the image starts
// at (5, 0) and the text at (26, 2).
GUIContentRects CalcContentRects(const GUIStyle& style, const Rectf& c, Vector2f image, Vector2f text)
{
    GUIContentRects out;
    const int position = style.m_ImagePosition;
    // An unknown image position yields empty rectangles, so no content is drawn.
    if (position < GUIStyle::kImageLeft || position > GUIStyle::kTextOnly)
        return out;
    float iw = image.x, ih = image.y;
    const float tw = text.x, th = text.y;
    if (iw > 0 && position != GUIStyle::kTextOnly)
    {
        float s = 1;
        if (position == GUIStyle::kImageLeft)
            s = FitFactor(std::min((c.width - tw) / iw, c.height / ih), true);
        else if (position == GUIStyle::kImageAbove)
            s = FitFactor(std::min(c.width / iw, (c.height - th) / ih), true);
        else
            s = std::min(1.0f, std::min(c.width / iw, c.height / ih));
        // Whole-pixel image sizes keep the image sharp and the text beside it on the grid. An
        // image scaled to 0 fails the iw > 0 tests below and is left out.
        iw = SnapToPixel(iw * s);
        ih = SnapToPixel(ih * s);
    }
    float w = 0, h = 0;
    switch (position)
    {
        case GUIStyle::kImageLeft: w = tw + iw, h = std::max(th, ih); break;
        case GUIStyle::kImageAbove: w = std::max(tw, iw), h = th + ih; break;
        case GUIStyle::kImageOnly: w = iw, h = ih; break;
        default: w = tw, h = th; break;
    }
    out.size = Vector2f(w, h);
    float fx = 0, fy = 0;
    if (style.m_Alignment >= 0 && style.m_Alignment <= 8)
    {
        // Alignment counts row by row from the top left: 5 gives column 5 % 3 = 2 and row 5 / 3 =
        // 1, so fx is 1 and fy is 0.5, middle right. Values outside 0 to 8 fall back to top left.
        fx = static_cast<float>(style.m_Alignment % 3) * 0.5f;
        fy = static_cast<float>(style.m_Alignment / 3) * 0.5f;
    }
    // Oversized content makes the spare room negative, so centred content sticks out evenly on
    // both sides: 120 in 100 starts at -10.
    const float x0 = SnapToPixel(style.m_ContentOffset.x + c.x + fx * (c.width - w));
    const float y0 = SnapToPixel(style.m_ContentOffset.y + c.y + fy * (c.height - h));
    switch (position)
    {
        case GUIStyle::kImageLeft:
            if (iw > 0)
                out.image = Rectf(x0, y0 + (h - ih) * 0.5f, iw, ih);
            // Text beside an image starts one unit after it; this unit is not part of the reported
            // size.
            if (tw > 0)
                out.text = Rectf(iw > 0 ? x0 + iw + 1 : x0, y0 + (h - th) * 0.5f, tw, th);
            break;
        case GUIStyle::kImageAbove:
            if (iw > 0)
                out.image = Rectf(SnapToPixel(x0 + (w - iw) * 0.5f), y0, iw, ih);
            if (tw > 0)
                out.text = Rectf(SnapToPixel(x0 + (w - tw) * 0.5f), y0 + ih, tw, th);
            break;
        case GUIStyle::kImageOnly:
            if (iw > 0)
                out.image = Rectf(SnapToPixel(x0 + (w - iw) * 0.5f), y0, iw, ih);
            break;
        default:
            if (tw > 0)
                out.text = Rectf(x0, y0, tw, th);
            break;
    }
    return out;
}

void DrawGUIStyle(const GUIStyle& style, GUIState& state, const Rectf& position, const GUIContent& content,
                  bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    // A fixed size replaces the given one while the top left corner stays put; 0 means not fixed.
    Rectf sized = position;
    if (style.m_FixedWidth != 0)
        sized.width = style.m_FixedWidth;
    if (style.m_FixedHeight != 0)
        sized.height = style.m_FixedHeight;
    const Rectf rect = SnapGUIRectToPixels(sized);
    const Rectf& visible = state.m_Clip.GetVisibleRect();
    // Culling is vertical only and happens before any hook is called. A rectangle that merely
    // touches the visible edge is still drawn.
    if (rect.y + rect.height < visible.y || rect.y > visible.y + visible.height)
        return;
    // With hover disallowed globally the active look goes too, because GetStateForDrawing requires
    // hover for it.
    const GUIStyleState& chosen =
        GetStateForDrawing(style, state, isHover && state.m_Global->hoverAllowed, isActive, on, hasKeyboardFocus);
    DrawBackground(style, state, rect, chosen);
    DrawContent(style, state, rect, content, chosen);
}

void DrawGUIStyleForControl(const GUIStyle& style, GUIState& state, const Rectf& position, const GUIContent& content,
                            int32_t controlID, bool on)
{
    const int32_t hot = state.m_Global->hotControl;
    // The test uses the rectangle as passed in, before DrawGUIStyle applies fixed sizes and
    // snapping.
    const bool inside = IsInsideGUIRect(state.GetEvent().mousePosition, position);
    bool isHover = false;
    if (inside && state.m_Clip.IsMouseInsideClip())
    {
        // Recorded for any control under the mouse, even when another one is hot and this one gets
        // no hover look.
        state.m_MouseUsed = 1;
        // While another control is hot, for example during a drag, the controls it passes over do
        // not light up.
        isHover = hot == controlID || hot == 0;
    }
    const bool enabled = state.m_Enabled != 0;
    const bool isActive = hot == controlID && enabled && inside;
    const bool focus = state.m_KeyboardControl == controlID && enabled && state.m_ShowKeyboardFocus != 0;
    DrawGUIStyle(style, state, position, content, isHover, isActive, on, focus);
}

float GetGUIStyleLineHeight(const GUIStyle& style)
{
    return s_DrawingHooks.getLineHeight != nullptr ? s_DrawingHooks.getLineHeight(GetGUIStyleFont(style), style.m_FontSize)
                                                   : 0.0f;
}

Vector2f CalcGUIStyleSize(const GUIStyle& style, const GUIState& state, const GUIContent& content)
{
    // With both sides fixed the content cannot matter, so the text layout is skipped.
    if (style.m_FixedWidth != 0 && style.m_FixedHeight != 0)
        return Vector2f(style.m_FixedWidth, style.m_FixedHeight);
    Vector2f text(0, 0);
    if (content.m_Text.length != 0 && style.m_ImagePosition != GUIStyle::kImageOnly)
        GetTextGenerator(style, Shrink(Rectf(0, 0, 0, 0), style.m_Padding), content, MeasuringColour(style, state),
                         text);
    const Vector2f image =
        style.m_ImagePosition != GUIStyle::kTextOnly ? ImageSize(content.m_Image) : Vector2f(0, 0);
    float w = 0, h = 0;
    switch (style.m_ImagePosition)
    {
        case GUIStyle::kImageLeft: w = text.x + image.x, h = std::max(text.y, image.y); break;
        case GUIStyle::kImageAbove: w = std::max(text.x, image.x), h = text.y + image.y; break;
        case GUIStyle::kImageOnly: w = image.x, h = image.y; break;
        case GUIStyle::kTextOnly: w = text.x, h = text.y; break;
        default: break;
    }
    // Empty content still gets one line of height, so an empty text field does not collapse: a
    // line height of 15 with 3 of padding above and below gives 21.
    if (style.m_ImagePosition != GUIStyle::kImageOnly && content.m_Text.length == 0 && image.x == 0 && image.y == 0)
        h = GetGUIStyleLineHeight(style);
    const RectOffset& p = style.m_Padding;
    // A fixed side already includes the padding, so none is added to it.
    return Vector2f(style.m_FixedWidth != 0 ? style.m_FixedWidth : w + p.m_Left + p.m_Right,
                    style.m_FixedHeight != 0 ? style.m_FixedHeight : h + p.m_Top + p.m_Bottom);
}

float CalcGUIStyleHeight(const GUIStyle& style, const GUIState& state, const GUIContent& content, float width)
{
    if (style.m_FixedHeight != 0)
        return style.m_FixedHeight;
    const float image = ImageSize(content.m_Image).y;
    Vector2f text(0, 0);
    // The height of 1000 just stands in for ample room, so that the width normally limits a left
    // image when the wrap width is found. At width 100 without padding, a 40 by 40 image keeps its
    // size and the text wraps at 60.
    GetTextGenerator(style, Shrink(Rectf(0, 0, width, 1000), style.m_Padding), content, MeasuringColour(style, state),
                     text);
    float h = 0;
    switch (style.m_ImagePosition)
    {
        case GUIStyle::kImageLeft: h = std::max(text.y, image); break;
        case GUIStyle::kImageAbove: h = text.y + image; break;
        case GUIStyle::kImageOnly: h = image; break;
        case GUIStyle::kTextOnly: h = text.y; break;
        default: break;
    }
    return h + style.m_Padding.m_Top + style.m_Padding.m_Bottom;
}

void CalcGUIStyleMinMaxWidth(const GUIStyle& style, const GUIContent& content, float& minWidth, float& maxWidth)
{
    if (style.m_FixedWidth != 0)
    {
        minWidth = maxWidth = style.m_FixedWidth;
        return;
    }
    Vector2f text(0, 0);
    if (s_DrawingHooks.getTextGenerator != nullptr)
    {
        GUITextRequest request;
        request.text = &content.m_Text;
        request.font = GetGUIStyleFont(style);
        request.anchor = style.m_Alignment;
        request.richText = style.m_RichText;
        // Font size and style are sent only when the style's own font resolves; with the default
        // font both are 0.
        const bool ownFont = style.m_Font.Resolve() != nullptr;
        request.fontSize = ownFont ? style.m_FontSize : 0;
        request.fontStyle = ownFont ? style.m_FontStyle : 0;
        s_DrawingHooks.getTextGenerator(request, text);
    }
    maxWidth = text.x;
    // Wrapped text can be squeezed to 32 units, or to its own width if that is smaller: 200 wide
    // gives 32 to 200, and 20 wide gives 20 for both.
    minWidth = style.m_WordWrap ? std::min(text.x, 32.0f) : text.x;
    const Vector2f image = ImageSize(content.m_Image);
    // Wrapped text of 200 beside a 16 wide image, with padding of 4 on both sides, ends up with a
    // range of 56 to 224. A text-only style ignores the image.
    if (image.x > 0 || image.y > 0)
    {
        switch (style.m_ImagePosition)
        {
            case GUIStyle::kImageOnly: minWidth = maxWidth = image.x; break;
            case GUIStyle::kImageAbove:
                minWidth = std::max(image.x, minWidth);
                maxWidth = std::max(image.x, maxWidth);
                break;
            case GUIStyle::kImageLeft:
                minWidth += image.x;
                maxWidth += image.x;
                break;
            default: break;
        }
    }
    minWidth += style.m_Padding.m_Left + style.m_Padding.m_Right;
    maxWidth += style.m_Padding.m_Left + style.m_Padding.m_Right;
}

Vector2f GetGUIStyleCursorPixelPosition(const GUIStyle& style, const GUIState& state, const Rectf& position,
                                        const GUIContent& content, int32_t cursorIndex)
{
    const UTF16String& text = content.m_Text;
    // Clamping keeps the scan inside the text; for empty text the index is 0 and the data is not
    // read.
    const int32_t index = std::clamp(cursorIndex, 0, text.length);
    int32_t lineStart = 0;
    int32_t lineBreaks = 0;
    // Just explicit breaks start a new line here. For "ab\ncd" and cursor 4 the line starts at 3,
    // one break is counted and the measured prefix is "c".
    for (int32_t i = 0; i < index; ++i)
        if (text.data[i] == '\n')
            lineStart = i + 1, ++lineBreaks;
    // The units of the cursor's line before it, borrowed, measured unwrapped.
    GUIContent prefix;
    prefix.m_Text.data = text.data != nullptr ? text.data + lineStart : nullptr;
    prefix.m_Text.length = index - lineStart;
    Vector2f prefixSize(0, 0);
    if (prefix.m_Text.length > 0)
    {
        // A copy is needed to switch wrapping off, as the caller's style is const and has to keep
        // its setting.
        GUIStyle unwrapped = style;
        unwrapped.m_WordWrap = false;
        GetTextGenerator(unwrapped, Rectf(0, 0, 0, 0), prefix, MeasuringColour(style, state), prefixSize);
    }
    const RectOffset& padding = style.m_Padding;
    // With position (10, 5), left padding 4, top padding 3, no offset, a prefix 7 wide, one break
    // and a line height of 15, the cursor sits at (21, 23).
    return Vector2f(position.x + padding.m_Left + style.m_ContentOffset.x + prefixSize.x,
                    position.y + padding.m_Top + style.m_ContentOffset.y + lineBreaks * GetGUIStyleLineHeight(style));
}
