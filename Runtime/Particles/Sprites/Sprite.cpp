#include "Runtime/Particles/Sprites/Sprite.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Particles/Sprites/SpriteOutline.h"

#include <algorithm>
#include <cmath>
#include <limits>

OVRIN_IMPLEMENT_OBJECT_CLASS(Sprite)

namespace
{
constexpr uint32_t kMetaAnimatable = 0x200000;

bool IsPowerOfTwo(int value)
{
    return (value & (value - 1)) == 0;
}
}

template <class TransferFunction> void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(vertices, "vertices");
    transfer.Transfer(indices, "indices");
    transfer.Align();
    transfer.Transfer(textureRect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset", kMetaAnimatable);
    transfer.Transfer(settingsRaw, "settingsRaw");
    transfer.Transfer(uvTransform, "uvTransform", kMetaAnimatable);
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        uvDirty = true; // positions came back without their UVs
}

void SpriteRenderData::RefreshUVs()
{
    if (!uvDirty)
        return;
    if ((settingsRaw & kSpriteUVsFromTransform) == 0)
    {
        uvDirty = false;
        return;
    }
    Texture2D* resolved = texture;
    if (resolved == nullptr)
        return; // tried again at the next after-load step
    // The size the sampler sees: the image's, unless the device holds it padded to powers of two.
    const int dataWidth = resolved->GetDataWidth(), dataHeight = resolved->GetDataHeight();
    int width = dataWidth, height = dataHeight;
    const bool powerOfTwo = IsPowerOfTwo(dataWidth) && IsPowerOfTwo(dataHeight);
    if (resolved->GetDimension() == kTextureDimension2D && !powerOfTwo && !resolved->SupportsNPOTUpload())
    {
        width = resolved->GetGLWidth();
        height = resolved->GetGLHeight();
    }
    for (SpriteVertex& vertex : vertices)
    {
        vertex.uv.x = (vertex.pos.x * uvTransform.x + uvTransform.y) / float(width);
        vertex.uv.y = (vertex.pos.y * uvTransform.z + uvTransform.w) / float(height);
    }
    uvDirty = false;
}

Sprite::Sprite(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

Sprite::~Sprite()
{
    // A batch on the render thread may still read the arrays.
    WaitForRenderFence();
}

template <class TransferFunction> void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Rect, "m_Rect");
    transfer.Transfer(m_Offset, "m_Offset", kMetaAnimatable);
    transfer.Transfer(m_Border, "m_Border", kMetaAnimatable);
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_RD, "m_RD");
    transfer.Align();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Sprite)

void Sprite::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // A scale of zero (or not a number) would make the bounds and outlines infinite, which breaks culling.
    if (m_PixelsToUnits == 0.0f || !std::isfinite(m_PixelsToUnits))
    {
        ErrorStringObjectFormat(GetInstanceID(),
                                "Sprite '%s' has an invalid pixels-per-unit value (%g); %g is used.",
                                GetName(), double(m_PixelsToUnits), double(kDefaultPixelsToUnits));
        m_PixelsToUnits = kDefaultPixelsToUnits;
    }
    // Every draw reads the vertices its indices name: a stored index past them (a damaged or
    // hostile file) would read past the vertex data, so such a sprite keeps no triangles.
    const size_t vertexCount = m_RD.vertices.size();
    if (std::any_of(m_RD.indices.begin(), m_RD.indices.end(), [vertexCount](uint16_t index) { return index >= vertexCount; }))
    {
        ErrorStringObjectFormat(GetInstanceID(), "Sprite '%s' has indices past its %zu vertices; it draws nothing.",
                                GetName(), vertexCount);
        m_RD.indices.clear();
    }
    m_RD.RefreshUVs();
}

Vector4f Sprite::GetOuterUV() const
{
    const Texture2D* texture = m_RD.texture;
    if (texture == nullptr)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const float sx = 1.0f / float(texture->GetGLWidth()), sy = 1.0f / float(texture->GetGLHeight());
    const Rectf& r = m_RD.textureRect;
    return Vector4f(r.x * sx, r.y * sy, (r.x + r.width) * sx, (r.y + r.height) * sy);
}

Vector4f Sprite::GetPadding() const
{
    const Rectf& r = m_RD.textureRect;
    const Vector2f& offset = m_RD.textureRectOffset;
    return Vector4f(offset.x, offset.y, m_Rect.width - (offset.x + r.width),
                    m_Rect.height - (offset.y + r.height));
}

Vector4f Sprite::GetInnerUV() const
{
    const Texture2D* texture = m_RD.texture;
    if (texture == nullptr)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    // Borders are measured on the untrimmed rectangle.
    const Vector4f padding = GetPadding();
    const float width = float(texture->GetGLWidth()), height = float(texture->GetGLHeight());
    const Rectf& r = m_RD.textureRect;
    return Vector4f((r.x + m_Border.x - padding.x) / width, (r.y + m_Border.y - padding.y) / height,
                    (r.x + r.width - (m_Border.z - padding.z)) / width,
                    (r.y + r.height - (m_Border.w - padding.w)) / height);
}

AABB Sprite::ComputeBounds(float extraX, float extraY) const
{
    const float halfWidth = m_Rect.width / m_PixelsToUnits * 0.5f,
                halfHeight = m_Rect.height / m_PixelsToUnits * 0.5f;
    const float ox = m_Offset.x / m_PixelsToUnits, oy = m_Offset.y / m_PixelsToUnits;
    MinMaxAABB box;
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            box.Encapsulate(Vector3f(extraX + sx * halfWidth - ox, extraY + sy * halfHeight - oy, 0.0f));
    box.Encapsulate(Vector3f(extraX - ox, extraY - oy, -0.1f));
    box.Encapsulate(Vector3f(extraX - ox, extraY - oy, 0.1f));
    return box.ToAABB();
}

void Sprite::GenerateOutline(float detail, uint8_t alphaTolerance, bool detectHoles, Polygon2D& polygon,
                             int extrude) const
{
    SpriteOutlineRequest request;
    request.texture = m_RD.texture;
    request.pixelsPerUnit = m_PixelsToUnits;
    request.rect = m_Rect;
    request.pivotOffset = m_Offset;
    request.detail = detail;
    request.alphaTolerance = alphaTolerance;
    request.detectHoles = detectHoles;
    request.extrude = extrude < 0 ? m_Extrude : uint32_t(extrude);
    GenerateSpriteOutline(request, polygon);
}

void Sprite::RefreshAllSprites()
{
    std::vector<Object*> sprites;
    Object::FindObjectsOfClassID(kClassID, &sprites, false);
    for (Object* sprite : sprites)
        static_cast<Sprite*>(sprite)->m_RD.uvDirty = true;
}

void Sprite::SetRenderFence(uint32_t fence)
{
    m_RenderFence = fence;
    m_HasRenderFence = true;
}

void Sprite::WaitForRenderFence()
{
    if (!m_HasRenderFence)
        return;
    if (GfxDevice* device = CurrentGfxDevice())
        device->WaitOnCPUFence(m_RenderFence);
    m_HasRenderFence = false;
}

void RegisterClassCallbacks_Sprite()
{
    RegisterClassCallbacks(Sprite::kClassID, &Sprite::RegisterClass, nullptr, nullptr, nullptr);
}
