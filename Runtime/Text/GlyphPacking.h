#pragma once
// GlyphPacking: where a dynamic font's new glyphs go in its texture. The texture is cut into square
// cells filled one after another; inside the current cell a box goes to the first free corner left
// by earlier boxes (ordered by x + y, then x) and is then pushed left and up while it stays free.
// Boxes never move and are never removed one by one: a resize empties the texture and the packing.
//
// The dynamic texture owns the sizes: a resize calls ResetPacking and then sets m_CellIndex to 0 and
// m_CellSize; growing changes m_TextureWidth or m_TextureHeight and m_CellSize. Corners, boxes and
// the cursor are private to the packer.

#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>

// A rectangle in pixels, relative to the current cell's origin.
struct GlyphBox
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// A candidate top-left position in the current cell.
struct PackCorner
{
    int32_t x = 0;
    int32_t y = 0;
};

// Corners by the distance from the cell's origin along the diagonal, then by x.
struct PackCornerOrder
{
    bool operator()(const PackCorner& a, const PackCorner& b) const
    {
        const int64_t sumA = int64_t(a.x) + a.y;
        const int64_t sumB = int64_t(b.x) + b.y;
        return sumA != sumB ? sumA < sumB : a.x < b.x;
    }
};

// Node memory of the corner set under the font's label.
template <class T>
struct FontNodeAllocator
{
    using value_type = T;
    FontNodeAllocator() = default;
    template <class U>
    FontNodeAllocator(const FontNodeAllocator<U>&)
    {
    }
    T* allocate(size_t count)
    {
        return static_cast<T*>(AllocLabelledWithOptions(count * sizeof(T), alignof(T), kMemFont, kAllocateOptionNone,
                                                        __FILE__, __LINE__));
    }
    void deallocate(T* pointer, size_t) { FreeLabelled(pointer, kMemFont); }
    template <class U>
    bool operator==(const FontNodeAllocator<U>&) const
    {
        return true;
    }
};

// Texture position of a placed box's top-left corner.
struct GlyphPosition
{
    int32_t x = 0;
    int32_t y = 0;
};

class GlyphPacking
{
public:
    // A new font's packing: a 256 x 256 texture, cell size 1, cell 0, the single corner (0, 0).
    GlyphPacking();
    GlyphPacking(const GlyphPacking&) = delete;
    GlyphPacking& operator=(const GlyphPacking&) = delete;

    // Forgets every corner and box of the current cell and starts again at its corner (0, 0).
    void ResetPacking();
    // Inside the current cell and overlapping no placed box (boxes that only touch do not overlap).
    bool IsBoxFree(const GlyphBox& box) const;
    // Places a box of width x height and answers its texture position; nothing when no cell from
    // the current one on has room (the texture is full; the last cell stays current).
    std::optional<GlyphPosition> PlaceGlyphBox(int32_t width, int32_t height);

    // across x down cells (0 for a cell size of 0 or one larger than the texture).
    uint32_t GetCellCount() const;
    // Texture position of cell k's origin: cells fill the texture row by row from row 0.
    GlyphPosition GetCellOrigin(uint32_t cellIndex) const;

    uint32_t m_TextureWidth = 256;
    uint32_t m_TextureHeight = 256;
    uint32_t m_CellSize = 1;
    uint32_t m_CellIndex = 0;

private:
    using CornerSet = std::set<PackCorner, PackCornerOrder, FontNodeAllocator<PackCorner>>;

    // The first free corner from the cursor to the end of the set, or the end.
    CornerSet::iterator ScanFrom(CornerSet::iterator first, int32_t width, int32_t height) const;

    CornerSet m_PackCorners;
    CornerSet::iterator m_PackCursor;
    DynamicArray<GlyphBox> m_UsedBoxes{kMemFont};
};

// A rendered glyph bitmap as it goes into the texture. Wider than tall, it is stored transposed (so
// that cells fill with upright strips): pixel (x, y) goes to column rows - 1 - y and row
// width - 1 - x of an image rows pixels wide, and flipped is set. Otherwise rows with padding are
// compacted, and tight rows are used where they are. Copies live under kMemTempAlloc until the
// image goes away.
struct StoredGlyphImage
{
    StoredGlyphImage(const uint8_t* bitmap, int32_t bitmapWidth, int32_t bitmapRows, int32_t pitch);
    StoredGlyphImage(const StoredGlyphImage&) = delete;
    StoredGlyphImage& operator=(const StoredGlyphImage&) = delete;
    ~StoredGlyphImage();

    const uint8_t* pixels = nullptr; // width x height bytes, or null when there are none
    int32_t width = 0;
    int32_t height = 0;
    bool flipped = false;

private:
    uint8_t* m_Copy = nullptr;
};

// The texture rectangle of a glyph stored at position with its stored size and padding in a
// texture of textureWidth x textureHeight: v runs from the glyph's last row upward, so the height
// is negative.
using GlyphTextureRect = Rectf;
GlyphTextureRect GlyphTextureRectangle(GlyphPosition position, int32_t storedWidth, int32_t storedHeight,
                                       int32_t padding, uint32_t textureWidth, uint32_t textureHeight);
