#pragma once
// GUITexture: a screen-space image placed and sized by its game object's transform as fractions of
// the camera's pixel rectangle, adjusted by a pixel inset, tinted, and optionally nine-sliced with
// borders that keep their pixel size. It draws with a material made from "Internal-GUITexture.shader"
// and a property sheet of its own; DrawGUITexture shares that material.

#include "Runtime/ObjectModel/BaseClasses/OwnedObject.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/Text/GUIElement.h"

#include <cmath>

class Material;
class Shader;
class Texture;
namespace Fragmora
{
class PropertySheet;
}

// The one material of every GUITexture and of DrawGUITexture without a material of its own.
struct GUITextureShared
{
    // Hidden and kept for the process; a script's destroy of every material (or an unload of the
    // built-in shaders) may take either, and the next use makes the material again.
    LiveObjectPointer<Material> material;
    LiveObjectPointer<Shader> shader;
    int32_t mainTexID = -1;
    // "Internal-GUITexture.shader" was missing once: said once, not on every draw.
    bool missingShaderLogged = false;
};
GUITextureShared& GetGUITextureShared();

// A pixel rounding of the GUI textures: floor(v + 0.5).
inline float RoundGUIPixel(float v)
{
    return std::floor(v + 0.5f);
}

class GUITexture : public GUIElement
{
    OVRIN_DECLARE_OBJECT_CLASS(GUITexture, GUIElement, 131)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    GUITexture(MemoryLabel label, ObjectCreationMode mode);
    ~GUITexture() override;

    void Reset() override;
    void AfterLoad(int mode) override;

    void RenderGUIElement(const Rectf& cameraRect) override;
    // Relative to the camera's pixel rectangle, y upward.
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    void SetTexture(Texture* texture);
    Texture* GetTexture() const;
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetBorders(int left, int right, int top, int bottom);
    const Fragmora::PropertySheet* GetPropertySheet() const { return m_Sheet; }

    // Makes the sheet from the shared shader and the texture; without a texture the old one stays.
    void RefreshPropertySheet();
    // True when the shared material exists; without the shader it is logged once.
    static bool InitSharedMaterial();
    static void CleanupClass();

private:
    void DrawNineSlice(const Rectf& rect);
    void CacheTextureSize(const Texture* texture);

    int32_t m_LeftBorder = 0;
    int32_t m_RightBorder = 0;
    int32_t m_TopBorder = 0;
    int32_t m_BottomBorder = 0;
    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color{0.5f, 0.5f, 0.5f, 0.5f};
    Rectf m_PixelInset{0, 0, 0, 0};
    Fragmora::PropertySheet* m_Sheet = nullptr;
    int32_t m_StateKey = 0; // the render-state key of the sheet's values
    int32_t m_CachedWidth = 0;
    int32_t m_CachedHeight = 0;
    int32_t m_CachedMipLimit = 0;
};

// Whether the sheet needs the ratio of image to device size for this texture of that image size.
bool GUITextureNeedsSizeRatio(const Texture& texture, int32_t imageWidth, int32_t imageHeight);
// floor-shifted image over device size per axis, 1 where the shifted device size is 0.
void GUITextureSizeRatio(const Texture& texture, float& sx, float& sy);

// The 4 x 4 vertices (24 bytes each: position, colour, uv0) and 54 indices of a nine-sliced quad:
// vertex 4 * row + column at (xs[column], ys[row]) with (us[column], vs[row]).
void WriteGUIGrid(uint8_t* vertices, uint16_t* indices, const float xs[4], const float ys[4],
                  const float us[4], const float vs[4], ColorRGBA32 color);

void AddClassCallbacks_GUITexture();
