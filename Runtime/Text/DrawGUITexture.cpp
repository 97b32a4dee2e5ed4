#include "Runtime/Text/DrawGUITexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/TextureEnvironments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Text/TextMeshGenerator.h"

#include <cstring>

namespace
{
struct GUIQuadVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(GUIQuadVertex) == kTextMeshVertexStride, "GUI vertices are 24 bytes");

// Four vertices and two triangles of an unsliced quad; false when the chunk is refused.
bool WriteQuad(DynamicVBO& buffer, float X0, float X1, float Y0, float Y1, float uMin, float uMax, float vMin,
               float vMax, ColorRGBA32 color)
{
    void* vertexChunk = nullptr;
    void* indexChunk = nullptr;
    if (!buffer.GetChunk(kTextMeshChannelMask, 4, 6, kPrimitiveTriangles, &vertexChunk, &indexChunk))
        return false;
    const GUIQuadVertex vertices[4] = {{X0, Y1, 0, color, uMin, vMin},
                                       {X1, Y1, 0, color, uMax, vMin},
                                       {X0, Y0, 0, color, uMin, vMax},
                                       {X1, Y0, 0, color, uMax, vMax}};
    const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    std::memcpy(vertexChunk, vertices, sizeof(vertices));
    std::memcpy(indexChunk, indices, sizeof(indices));
    buffer.ReleaseChunk(4, 6);
    return true;
}
} // namespace

void DrawGUITexture(const Rectf& s, Texture* texture, const Rectf& source, int left, int right, int top,
                    int bottom, ColorRGBA32 color, Material* material)
{
    GUITexture::InitSharedMaterial();
    if (texture == nullptr)
    {
        LogEngineMessage("DrawGUITexture: texture is null", 0, "", 0, kLogModeError, 0);
        return;
    }
    if (material == nullptr)
        material = GetGUITextureShared().material.Get();
    GfxDevice* device = CurrentGfxDevice();
    // Without "Internal-GUITexture.shader" there is no shared material: InitSharedMaterial said so.
    if (material == nullptr || device == nullptr)
        return;

    const float W = float(texture->GetDataWidth()), H = float(texture->GetDataHeight());
    const float X0 = RoundGUIPixel(s.x), X1 = RoundGUIPixel(s.x + s.width);
    const float Y0 = RoundGUIPixel(s.y), Y1 = RoundGUIPixel(s.y + s.height);
    const float uMin = source.x, uMax = source.x + source.width;
    const float vMin = source.y, vMax = source.y + source.height;
    DynamicVBO& buffer = device->GetDynamicVBO();
    if (left == 0 && right == 0 && top == 0 && bottom == 0)
    {
        if (!WriteQuad(buffer, X0, X1, Y0, Y1, uMin, uMax, vMin, vMax, color))
            return;
    }
    else
    {
        void* vertexChunk = nullptr;
        void* indexChunk = nullptr;
        if (!buffer.GetChunk(kTextMeshChannelMask, 16, 54, kPrimitiveTriangles, &vertexChunk, &indexChunk))
            return;
        const float L = float(left), Rb = float(right), T = float(top), B = float(bottom);
        const float xs[4] = {X0, X0 + L, X1 - Rb, X1};
        const float us[4] = {uMin, uMin + L / W, uMax - Rb / W, uMax};
        const float ys[4] = {Y1, Y1 - B, Y0 + T, Y0};
        const float vs[4] = {vMin, vMin + B / H, vMax - T / H, vMax};
        WriteGUIGrid(static_cast<uint8_t*>(vertexChunk), static_cast<uint16_t*>(indexChunk), xs, ys, us, vs,
                     color);
        buffer.ReleaseChunk(16, 54);
    }

    // GetProperties builds the sheet when missing.
    if (Fragmora::PropertySheet* sheet = material->GetProperties())
        ApplyGUITextureToSheet(*sheet, *texture);
    material->SetPropertiesChanged();
    const int passCount = material->GetPassCount();
    for (int pass = 0; pass < passCount; ++pass)
        if (const VertexChannelAssigns* channels = material->SetPass(pass))
            buffer.DrawChunk(*channels);
}

void DrawGUITextureBordered(const Rectf& screenRect, Texture* texture, int left, int right, int top,
                            int bottom, ColorRGBA32 color, Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), left, right, top, bottom, color, material);
}

void ApplyGUITextureToSheet(Fragmora::PropertySheet& sheet, Texture& texture)
{
    const int32_t mainTex = GetGUITextureShared().mainTexID;
    sheet.SetTexture(mainTex, Fragmora::TexEnvTextureOrNull(&texture));
    const int32_t W = texture.GetDataWidth(), H = texture.GetDataHeight();
    const Fragmora::PropertySheet::TexEnvEntry* entry = sheet.FindTexEnvEntry(mainTex);
    if (entry == nullptr || entry->scaleOffset == nullptr)
        return;
    float sx = texture.GetUVScaleX(), sy = texture.GetUVScaleY();
    if (GUITextureNeedsSizeRatio(texture, W, H))
    {
        float rx = 1, ry = 1;
        GUITextureSizeRatio(texture, rx, ry);
        sx *= rx;
        sy *= ry;
        if (entry->environment != nullptr)
            entry->environment->SetRawTexture(texture.GetTextureID(), sx, sy);
    }
    const float vector[4] = {sx, sy, 0, 0};
    std::memcpy(entry->scaleOffset, vector, sizeof(vector));
}
