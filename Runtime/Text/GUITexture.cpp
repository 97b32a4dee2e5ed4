/*
 * Draws a textured quad on screen as a grid of nine cells, using one material shared by all
 * elements and a property sheet per element. Setting the texture or loading the object builds the
 * sheet, and a draw rebuilds it when the texture's size or mip limit no longer matches the cached
 * values. RenderGUIElement checks that cache, sets up a pixel projection, and passes the rectangle
 * from GetScreenRect to DrawNineSlice, which fills a dynamic buffer and applies the shader's
 * passes. The cached size must be stored before a refresh, because the refresh reads it to choose
 * the texture scale.
 */
#include "Runtime/Text/GUITexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/Pass.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/RuntimeShader.h"
#include "Runtime/Shaders/Fragmora/TextureEnvironments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/TextMeshGenerator.h"

#include <cstring>

OVRIN_IMPLEMENT_OBJECT_CLASS(GUITexture)

namespace
{
constexpr uint32_t kMetaGUITextureSetting = 0x800;
constexpr uint32_t kMetaColor = 0x200000;
constexpr unsigned kHiddenDontSave = 13;
constexpr int kLightmapFormatRGBM = 6;

// Zero counts as a power of two here, so a cached size of 0 x 0 never asks for a size ratio.
bool IsPowerOfTwo(int32_t v)
{
    return (v & (v - 1)) == 0;
}

// The global mip limit applies only to textures that have mips; the others keep their full size,
// so their shift is 0.
int32_t MipLimitOf(const Texture& texture)
{
    return texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
}

// The 24-byte vertex of GUI geometry: position, colour, uv0.
struct GUIVertex
{
    // Three floats, four colour bytes and two floats give 12 + 4 + 8 = 24 bytes. The assertion
    // below ties this layout to the stride of the text mesh vertices, whose channel mask
    // DrawNineSlice uses.
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(GUIVertex) == kTextMeshVertexStride, "GUI vertices are 24 bytes");
} // namespace

GUITextureShared& GetGUITextureShared()
{
    // Built on the first call, so the property ID is looked up once and not during static
    // initialisation.
    static GUITextureShared shared = [] {
        GUITextureShared made;
        made.mainTexID = Fragmora::PropertyID("_MainTex");
        return made;
    }();
    return shared;
}

bool GUITextureNeedsSizeRatio(const Texture& texture, int32_t imageWidth, int32_t imageHeight)
{
    // If the device texture has the image's own size, coordinates from 0 to 1 already cover the
    // image and no ratio is needed.
    const bool usedAtImageSize =
        texture.GetGLWidth() == texture.GetDataWidth() && texture.GetGLHeight() == texture.GetDataHeight();
    return texture.GetDimension() == 2 && !(IsPowerOfTwo(imageWidth) && IsPowerOfTwo(imageHeight)) &&
           !usedAtImageSize && texture.GetLightmapFormat() != kLightmapFormatRGBM;
}

void GUITextureSizeRatio(const Texture& texture, float& sx, float& sy)
{
    // Both sizes are shifted by the same mip limit before dividing. An image 100 wide in a device
    // texture 128 wide with limit 1 gives 50 / 64 = 0.78125. A device width of 4 with limit 3
    // shifts to 0, and the ratio stays 1 instead of dividing by zero.
    const int shift = MipLimitOf(texture);
    const int32_t deviceWidth = texture.GetGLWidth() >> shift, deviceHeight = texture.GetGLHeight() >> shift;
    sx = deviceWidth >= 1 ? float(texture.GetDataWidth() >> shift) / float(deviceWidth) : 1.0f;
    sy = deviceHeight >= 1 ? float(texture.GetDataHeight() >> shift) / float(deviceHeight) : 1.0f;
}

GUITexture::GUITexture(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    m_CachedMipLimit = Texture::GetMasterTextureLimit();
}

GUITexture::~GUITexture()
{
    if (m_Sheet != nullptr)
        m_Sheet->Release();
}

template <class TransferFunction> void GUITexture::Transfer(TransferFunction& transfer)
{
    // The sheet, its state key and the cached sizes are not transferred; they are derived values,
    // which is why AfterLoad has to rebuild the sheet.
    Super::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture", kMetaGUITextureSetting);
    transfer.Transfer(m_Color, "m_Color", kMetaGUITextureSetting | kMetaColor);
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(GUITexture)

void GUITexture::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
    m_PixelInset = Rectf(0, 0, 0, 0);
}

// On a freshly loaded element the cached size is still 0 x 0, so this refresh writes a unit scale.
// The first draw then sees the real size differ from the cache and refreshes again with the proper
// ratio.
void GUITexture::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    RefreshPropertySheet();
}

bool GUITexture::InitSharedMaterial()
{
    GUITextureShared& shared = GetGUITextureShared();
    if (shared.material.Get() != nullptr && shared.shader.Get() != nullptr)
        return true;
    // A material whose shader went is made again.
    Object::DeleteObject(shared.material.Get());
    shared.material.Set(nullptr);
    Shader* shader = FindBuiltinShader("Internal-GUITexture.shader");
    if (shader == nullptr)
    {
        // Every draw asks again; the message is said once until the shader appears.
        if (!shared.missingShaderLogged)
            LogEngineMessage("Couldn't load \"Internal-GUITexture.shader\": GUI textures are not drawn.", 0,
                             "", 0, kLogModeError, 0);
        // The flag is set on failure and cleared below once the shader is found, so a later
        // disappearance is logged again.
        shared.missingShaderLogged = true;
        return false;
    }
    shared.missingShaderLogged = false;
    Material* material = Material::CreateMaterialForShader(shader, kHiddenDontSave);
    shared.material.Set(material);
    // The shader is read back from the material, so sheets and passes use the one the material
    // really holds. A failed creation leaves both pointers null, and the next call tries again.
    shared.shader.Set(material != nullptr ? material->GetShader() : nullptr);
    return material != nullptr;
}

void GUITexture::CleanupClass()
{
    GUITextureShared& shared = GetGUITextureShared();
    shared.material.Set(nullptr);
    shared.shader.Set(nullptr);
}

// Without a texture the old width and height stay and only the mip limit is updated.
void GUITexture::CacheTextureSize(const Texture* texture)
{
    if (texture != nullptr)
    {
        m_CachedWidth = texture->GetDataWidth();
        m_CachedHeight = texture->GetDataHeight();
        m_CachedMipLimit = MipLimitOf(*texture);
    }
    else
        m_CachedMipLimit = Texture::GetMasterTextureLimit();
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = texture;
    // This must come before the refresh, which decides on the size ratio from the cached width and
    // height.
    CacheTextureSize(texture);
    RefreshPropertySheet();
}

Texture* GUITexture::GetTexture() const
{
    return m_Texture.Resolve();
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    RefreshPropertySheet();
}

void GUITexture::SetBorders(int left, int right, int top, int bottom)
{
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
}

void GUITexture::RefreshPropertySheet()
{
    if (!InitSharedMaterial())
        return;
    Texture* texture = m_Texture.Resolve();
    Shader* shader = GetGUITextureShared().shader.Get();
    if (texture == nullptr || shader == nullptr)
        return;
    // The new sheet is made before the old one is released, so each early return up to here leaves
    // the element with the sheet it had.
    Fragmora::PropertySheet* sheet = shader->MakePropertySheet();
    if (sheet == nullptr)
        return;
    if (m_Sheet != nullptr)
        m_Sheet->Release();
    m_Sheet = sheet;
    if (Fragmora::Shader* form = shader->GetShaderLabShader())
    {
        // The key is hashed from this sheet's values and the render states are prepared under it.
        // DrawNineSlice passes the same key to ApplyPass, so sheet and key have to change
        // together.
        m_StateKey = int32_t(Fragmora::Pass::ComputeStateValuesHash(form->GetStateProperties(), *m_Sheet));
        form->PrepareRenderStates(m_StateKey, *m_Sheet);
    }
    const int32_t mainTex = GetGUITextureShared().mainTexID;
    m_Sheet->SetTexture(mainTex, Fragmora::TexEnvTextureOrNull(texture));
    const Fragmora::PropertySheet::TexEnvEntry* entry = m_Sheet->FindTexEnvEntry(mainTex);
    if (entry == nullptr || entry->scaleOffset == nullptr)
        return;
    // This points into the sheet's own entry, so the copies below change the sheet directly. The
    // four floats are scale x, scale y, offset x and offset y.
    float* vector = entry->scaleOffset;
    if (!GUITextureNeedsSizeRatio(*texture, m_CachedWidth, m_CachedHeight))
    {
        const float unit[4] = {1, 1, 0, 0};
        std::memcpy(vector, unit, sizeof(unit));
        return;
    }
    float sx = 1, sy = 1;
    GUITextureSizeRatio(*texture, sx, sy);
    // The texture's own UV scale is multiplied in only on this path; the unit path above ignores
    // it.
    sx *= texture->GetUVScaleX();
    sy *= texture->GetUVScaleY();
    if (entry->environment != nullptr)
        entry->environment->SetRawTexture(texture->GetTextureID(), sx, sy);
    const float scaled[4] = {sx, sy, 0, 0};
    std::memcpy(vector, scaled, sizeof(scaled));
}

Rectf GUITexture::GetScreenRect(const Rectf& cameraRect)
{
    const Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
        return Rectf(0, 0, 0, 0);
    const Vector3f p = transform->GetPosition();
    const Vector3f k = transform->GetLossyScale();
    const float xMin = (p.x - k.x * 0.5f) * cameraRect.width + m_PixelInset.x;
    const float xMax = (p.x + k.x * 0.5f) * cameraRect.width + m_PixelInset.x + m_PixelInset.width;
    const float yMin = (p.y - k.y * 0.5f) * cameraRect.height + m_PixelInset.y;
    const float yMax = (p.y + k.y * 0.5f) * cameraRect.height + m_PixelInset.y + m_PixelInset.height;
    return Rectf(xMin, yMin, xMax - xMin, yMax - yMin);
}

void GUITexture::RenderGUIElement(const Rectf& cameraRect)
{
    Texture* texture = m_Texture.Resolve();
    GfxDevice* device = CurrentGfxDevice();
    if (texture == nullptr || device == nullptr)
        return;
    const int32_t width = texture->GetDataWidth(), height = texture->GetDataHeight(),
                  mipLimit = MipLimitOf(*texture);
    // A texture that never resolved at a refresh has no sheet yet, even when its size matches.
    if (width != m_CachedWidth || height != m_CachedHeight || mipLimit != m_CachedMipLimit ||
        m_Sheet == nullptr)
    {
        // Stored before the refresh, which reads them, and so that the next draw with an unchanged
        // texture skips the rebuild.
        m_CachedWidth = width;
        m_CachedHeight = height;
        m_CachedMipLimit = mipLimit;
        RefreshPropertySheet();
    }
    // Still null when the refresh could not get the shared material or a sheet. The null test
    // above then retries on the next draw.
    if (m_Sheet == nullptr)
        return;
    DeviceMatricesSaver saver(*device);
    // The projection starts at 0, 0 and not at the camera's own origin, matching the
    // camera-relative rectangle of GetScreenRect.
    SetDeviceOrthoForRect(Rectf(0, 0, cameraRect.width, cameraRect.height), *device, true, false);
    DrawNineSlice(GetScreenRect(cameraRect));
}

void GUITexture::DrawNineSlice(const Rectf& rect)
{
    if (!InitSharedMaterial())
        return;
    Shader* shader = GetGUITextureShared().shader.Get();
    Texture* texture = m_Texture.Resolve();
    GfxDevice* device = CurrentGfxDevice();
    if (shader == nullptr || shader->GetShaderLabShader() == nullptr || texture == nullptr ||
        device == nullptr || m_Sheet == nullptr)
        return;
    // The tint travels in the vertices, the same colour on all 16, and not in the property sheet.
    ColorRGBA32 color;
    Object::ColorToRGBA32(color, m_Color);
    const float W = float(texture->GetDataWidth()), H = float(texture->GetDataHeight());
    // The edges are rounded, not the size, so two rectangles that share an edge value round it to
    // the same pixel.
    const float X0 = RoundGUIPixel(rect.x), X1 = RoundGUIPixel(rect.x + rect.width);
    const float Y0 = RoundGUIPixel(rect.y), Y1 = RoundGUIPixel(rect.y + rect.height);
    const float L = float(m_LeftBorder), Rb = float(m_RightBorder), T = float(m_TopBorder),
                B = float(m_BottomBorder);
    // Borders are pixels on screen and texels in the image. With X0 10, X1 110, a left border of 8
    // and an image 64 wide, the first column spans 10 to 18 and u runs from 0 to 8 / 64 = 0.125.
    // Rows go upward, so the bottom border belongs to Y0 and v 0. With all borders 0 the outer
    // cells have no area and the middle one shows the whole image.
    const float xs[4] = {X0, X0 + L, X1 - Rb, X1};
    const float us[4] = {0, L / W, 1 - Rb / W, 1};
    const float ys[4] = {Y0, Y0 + B, Y1 - T, Y1};
    const float vs[4] = {0, B / H, 1 - T / H, 1};

    DynamicVBO& buffer = device->GetDynamicVBO();
    void* vertexChunk = nullptr;
    void* indexChunk = nullptr;
    // 4 x 4 vertices and 9 cells of 6 indices; ReleaseChunk below must be given the same counts
    // that WriteGUIGrid fills.
    if (!buffer.GetChunk(kTextMeshChannelMask, 16, 54, kPrimitiveTriangles, &vertexChunk, &indexChunk))
        return;
    WriteGUIGrid(static_cast<uint8_t*>(vertexChunk), static_cast<uint16_t*>(indexChunk), xs, ys, us, vs,
                 color);
    buffer.ReleaseChunk(16, 54);

    Fragmora::Shader* form = shader->GetShaderLabShader();
    const int passCount = form->GetActiveSubShader().GetPassCount();
    // A pass for which ApplyPass answers null is skipped; the others draw the same chunk again.
    for (int pass = 0; pass < passCount; ++pass)
        if (const VertexChannelAssigns* channels = shader->ApplyPass(0, pass, m_StateKey, *m_Sheet))
            buffer.DrawChunk(*channels);
}

void WriteGUIGrid(uint8_t* vertices, uint16_t* indices, const float xs[4], const float ys[4],
                  const float us[4], const float vs[4], ColorRGBA32 color)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const GUIVertex vertex{xs[column], ys[row], 0.0f, color, us[column], vs[row]};
            std::memcpy(vertices + size_t(4 * row + column) * sizeof(GUIVertex), &vertex, sizeof(vertex));
        }
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const uint16_t i = uint16_t(4 * row + column);
            // Two triangles share the edge from i + 1 to i + 4. For row 1 and column 2, i is 6 and
            // the cell is 6, 10, 7 and 7, 10, 11.
            const uint16_t cell[6] = {
                i, uint16_t(i + 4), uint16_t(i + 1), uint16_t(i + 1), uint16_t(i + 4), uint16_t(i + 5)};
            std::memcpy(indices + (3 * row + column) * 6, cell, sizeof(cell));
        }
}

void AddClassCallbacks_GUITexture()
{
    RegisterClassCallbacks(GUITexture::kClassID, &GUITexture::RegisterClass, nullptr, nullptr,
                           &GUITexture::CleanupClass);
}
