#pragma once
// The immediate-mode GUI's clipped drawing: a 16 x 16 alpha mask bound globally as
// "_GUIClipTexture" and the matrix "_GUIClipTextureMatrix" that maps the current clip rectangle
// onto its opaque inside, the two clip materials ("Internal-GUITextureClip.shader" for textures,
// "Internal-GUITextureClipText.shader" for text), and the built-in default font. Main thread only;
// everything is made on first use and kept.

#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Rect.h"

class Font;
class Material;
class Texture;
class Texture2D;
class TextMeshGenerator;
struct GUIStyle;

// The mask: opaque but for its one-texel frame; made and bound on first use.
Texture2D* GetGUIClipTexture();
Material* GetGUITextureClipMaterial();
Material* GetGUITextClipMaterial();
// The clip rectangle onto [1/16, 15/16] of the mask. A rectangle of zero or negative size maps
// every point onto the mask's transparent corner, so nothing shows.
Matrix4x4f BuildGUIClipMatrix(const Rectf& clip);
void SetGUIClipRect(const Rectf& clip);
// Nine-sliced when a border is non-zero; borders truncate toward zero.
void DrawGUITextureClipped(const Rectf& rect, Texture* texture, const ColorRGBAf& colour, float left,
                           float right, float top, float bottom);
// The generator's mesh at its offset in rect; the text colour is in its vertices.
void DrawGUITextClipped(const GUIStyle& style, const Rectf& rect, TextMeshGenerator& generator);
// The built-in "Arial.ttf", or null; a missing font is said once until it loads.
Font* GetBuiltinDefaultFont();

// Installs the clipped drawing, the text mesh cache and the textures as the style drawing's hooks.
void InstallGUISkinDrawing();
