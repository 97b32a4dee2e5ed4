#pragma once
// The rules a style draws and measures a control by: the state for the draw flags, pixel
// snapping and vertical culling, the nine-sliced background grown by the overflow, and the text and
// image laid out inside the padding. Texture and text drawing, text layout and image sizes come
// from the drawing layer's hooks (the clipped GUI drawing and the text mesh cache install them).

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/ObjectModel/Math/Rect.h"

class GUIState;

// One text layout request of a style.
struct GUITextRequest
{
    const UTF16String* text = nullptr;
    Font* font = nullptr;
    int32_t anchor = 0;
    float wrapWidth = 0;
    bool richText = true;
    uint32_t colour = 0xffffffff; // packed r | g << 8 | b << 16 | a << 24
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
};

struct GUIDrawingHooks
{
    // The rectangle drawing is cut to, in the current clip's coordinates.
    void (*setClipRect)(const Rectf& rect) = nullptr;
    void (*drawTexture)(const Rectf& rect, int32_t textureID, const ColorRGBAf& colour, int left, int right, int top,
                        int bottom) = nullptr;
    // The laid-out text (null: none) and its bounds size.
    const void* (*getTextGenerator)(const GUITextRequest& request, Vector2f& boundsSize) = nullptr;
    void (*drawText)(const GUIStyle& style, const Rectf& rect, const void* generator) = nullptr;
    // A texture's image size; false when the ID names no live texture.
    bool (*getImageSize)(int32_t textureID, Vector2f& size) = nullptr;
    // Whether the ID names a live texture (a state's background is usable only then).
    bool (*isTextureAlive)(int32_t textureID) = nullptr;
    float (*getLineHeight)(Font* font, int32_t fontSize) = nullptr;
};
void SetGUIDrawingHooks(const GUIDrawingHooks& hooks);
const GUIDrawingHooks& GetGUIDrawingHooks();

struct GUIContentRects
{
    Rectf image{0, 0, 0, 0};
    Rectf text{0, 0, 0, 0};
    Vector2f size{0, 0};
};

// ⌊v + 0.5⌋ of both edges of each axis.
Rectf SnapGUIRectToPixels(const Rectf& rect);

const GUIStyleState& GetStateForDrawing(const GUIStyle& style, const GUIState& state, bool hover, bool active, bool on,
                                        bool focus);
GUIContentRects CalcContentRects(const GUIStyle& style, const Rectf& content, Vector2f imageSize, Vector2f textSize);

void DrawGUIStyle(const GUIStyle& style, GUIState& state, const Rectf& position, const GUIContent& content,
                  bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
// Hover, active and focus from the state for this control.
void DrawGUIStyleForControl(const GUIStyle& style, GUIState& state, const Rectf& position, const GUIContent& content,
                            int32_t controlID, bool on);

Vector2f CalcGUIStyleSize(const GUIStyle& style, const GUIState& state, const GUIContent& content);
float CalcGUIStyleHeight(const GUIStyle& style, const GUIState& state, const GUIContent& content, float width);
void CalcGUIStyleMinMaxWidth(const GUIStyle& style, const GUIContent& content, float& minWidth, float& maxWidth);
float GetGUIStyleLineHeight(const GUIStyle& style);
// Where a text cursor before unit cursorIndex (clamped to the text) sits in position: lines are
// counted at explicit line breaks and measured from the left edge inside the padding.
Vector2f GetGUIStyleCursorPixelPosition(const GUIStyle& style, const GUIState& state, const Rectf& position,
                                        const GUIContent& content, int32_t cursorIndex);

// A count that moves whenever a measure of content in a style may change for a reason outside the
// style's own fields (GUIStyle::GetMeasureVersion): any font's layout, a flush of the text cache (a
// glyph texture rebuild), the default GUI font, the built-in resources (the built-in font) or the
// drawing hooks. Images are not covered: a measure of content with an image is not kept.
uint64_t GetGUIMeasureGeneration();

// The style's font, else the default GUI font; null when neither resolves.
Font* GetGUIStyleFont(const GUIStyle& style);
// Null: the default GUI font becomes empty (the built-in font's lookup is the skin's).
void SetDefaultGUIFont(Font* font);
