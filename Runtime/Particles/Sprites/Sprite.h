#pragma once
// Sprite: an asset that cuts a rectangle out of a 2D texture (or atlas) with a pivot, nine-slice borders, a
// pixels-to-units scale and a prebuilt mesh in local units. The mesh comes from the file; at run time the
// sprite computes the vertex UVs, its UV rectangles, padding and bounds, and outlines on request.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/ObjectModel/Math/Vector4.h"

#include <cstdint>
#include <vector>

class Polygon2D;
class Texture2D;

// One vertex of a sprite's mesh: its position in local units (saved) and the UV computed from it.
struct SpriteVertex
{
    Vector3f pos;
    Vector2f uv;

    static const char* GetTypeString() { return "SpriteVertex"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(pos, "pos", 0x200000);
    }
};
static_assert(sizeof(SpriteVertex) == 20, "a sprite vertex is a position and a UV pair");

// The dimension a 2D texture reports.
inline constexpr int kTextureDimension2D = 2;

enum SpritePackingBits : uint32_t
{
    kSpritePacked = 1u << 0,
    kSpritePackedAsRectangle = 1u << 1,
    kSpriteUVsFromTransform = 1u << 7,
};

// The geometry a sprite draws with.
struct SpriteRenderData
{
    PPtr<Texture2D> texture;
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;             // a triangle list
    Rectf textureRect{0.0f, 0.0f, 0.0f, 0.0f}; // texels of the sprite's pixels in the texture
    Vector2f textureRectOffset{0.0f, 0.0f};    // the trimmed margin at left and bottom, in pixels
    uint32_t settingsRaw = 0;                  // SpritePackingBits and others, kept as read
    Vector4f uvTransform{1.0f, 0.0f, 1.0f,
                         0.0f}; // local position to texels: x scale, x offset, y scale, y offset
    bool uvDirty = true;

    static const char* GetTypeString() { return "SpriteRenderData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // Fills the vertex UVs from uvTransform and the texture's size once the texture resolves.
    void RefreshUVs();
};

class Sprite : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(Sprite, NamedObject, 213)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    static constexpr float kDefaultPixelsToUnits = 100.0f;

    Sprite(MemoryLabel label, ObjectCreationMode mode);
    ~Sprite() override;

    void AfterLoad(int mode) override;

    const SpriteRenderData& GetRenderData() const { return m_RD; }
    SpriteRenderData& GetRenderDataForEdit() { return m_RD; }
    // Normalized (xMin, yMin, xMax, yMax) of the sprite's texels, and of the part inside the borders.
    Vector4f GetOuterUV() const;
    Vector4f GetInnerUV() const;
    // The transparent margins trimmed off: left, bottom, right, top, in pixels.
    Vector4f GetPadding() const;
    // The sprite's rectangle in local units around its pivot, 0.2 deep.
    AABB ComputeBounds(float extraX = 0.0f, float extraY = 0.0f) const;
    // Traces the texture's pixels under the rectangle into the polygon's paths (local units); a negative
    // extrude takes the sprite's own.
    void GenerateOutline(float detail, uint8_t alphaTolerance, bool detectHoles, Polygon2D& polygon,
                         int extrude = -1) const;

    // Marks every sprite's UVs stale, after textures were uploaded again.
    static void RefreshAllSprites();
    // The batch that read this sprite's arrays ends at this fence; freeing them waits for it.
    void SetRenderFence(uint32_t fence);
    void WaitForRenderFence();
    bool HasRenderFence() const { return m_HasRenderFence; }

    Rectf m_Rect{0.0f, 0.0f, 0.0f, 0.0f};      // pixels of the source image
    Vector2f m_Offset{0.0f, 0.0f};             // the pivot from the rectangle's centre, in pixels
    Vector4f m_Border{0.0f, 0.0f, 0.0f, 0.0f}; // nine-slice borders: left, bottom, right, top
    float m_PixelsToUnits = kDefaultPixelsToUnits;
    uint32_t m_Extrude = 0; // pixels the outlines grow by

private:
    SpriteRenderData m_RD;
    uint32_t m_RenderFence = 0;
    bool m_HasRenderFence = false;
};

void RegisterClassCallbacks_Sprite();
