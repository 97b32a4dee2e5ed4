#pragma once
// Drawing a texture, or part of it, into a screen rectangle whose y axis points down: one quad, or a
// 3 x 3 grid when pixel borders are given. The geometry goes straight into the device's dynamic
// vertex buffer; without a material of its own the shared GUITexture material draws it.

#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Rect.h"

#include <cstdint>

class Material;
class Texture;
namespace Fragmora
{
class PropertySheet;
}

// source is in texture coordinates; the vertices at the larger y take source.y, so the image shows
// upright. A null texture is an error and draws nothing.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& source, int left, int right,
                    int top, int bottom, ColorRGBA32 color, Material* material);
void DrawGUITextureBordered(const Rectf& screenRect, Texture* texture, int left, int right, int top,
                            int bottom, ColorRGBA32 color, Material* material);
// "_MainTex" = the texture, with the scale a padded device copy needs.
void ApplyGUITextureToSheet(Fragmora::PropertySheet& sheet, Texture& texture);
