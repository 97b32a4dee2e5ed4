/*
 * Finds room for glyph boxes in a texture divided into square cells, prepares glyph bitmaps for
 * storage and computes their texture rectangles. PlaceGlyphBox drives the packing: it scans the
 * corner set from a cursor, tests candidates with IsBoxFree, records the box and replaces the used
 * corner with two new ones. When a cell is full it resets the corners and boxes and goes on in the
 * next cell, never returning to an earlier one by itself.
 */
#include "Runtime/Text/GlyphPacking.h"

#include <cstring>

GlyphPacking::GlyphPacking()
{
    ResetPacking();
}

void GlyphPacking::ResetPacking()
{
    m_PackCorners.clear();
    m_UsedBoxes.Clear();
    // Clearing the set invalidates the cursor, so it is set again at once. The cell index is not
    // touched; callers change it themselves.
    m_PackCursor = m_PackCorners.insert(PackCorner{0, 0}).first;
}

bool GlyphPacking::IsBoxFree(const GlyphBox& box) const
{
    // 64-bit sums: a box from a huge request must not wrap into the cell.
    const int64_t right = int64_t(box.x) + box.width;
    const int64_t bottom = int64_t(box.y) + box.height;
    if (box.x < 0 || box.y < 0 || right > int64_t(m_CellSize) || bottom > int64_t(m_CellSize))
        return false;
    for (const GlyphBox& used : m_UsedBoxes)
    {
        // Strict comparisons let boxes touch: a used box from x 0 to 10 does not block one
        // starting at x 10.
        if (int64_t(used.x) + used.width > box.x && int64_t(used.y) + used.height > box.y && used.x < right &&
            used.y < bottom)
            return false;
    }
    return true;
}

GlyphPacking::CornerSet::iterator GlyphPacking::ScanFrom(CornerSet::iterator first, int32_t width,
                                                         int32_t height) const
{
    for (auto corner = first; corner != m_PackCorners.end(); ++corner)
        if (IsBoxFree(GlyphBox{corner->x, corner->y, width, height}))
            return corner;
    return m_PackCorners.end();
}

std::optional<GlyphPosition> GlyphPacking::PlaceGlyphBox(int32_t width, int32_t height)
{
    // The scan resumes at the cursor instead of the first corner, so corners that were passed over
    // are tried again only after the wrap below.
    auto chosen = ScanFrom(m_PackCursor, width, height);
    while (chosen == m_PackCorners.end())
    {
        // Once more from the first corner before the cell is given up; a fresh cell has only its
        // first corner, so its failed scan moves on at once.
        if (m_PackCursor != m_PackCorners.begin())
        {
            m_PackCursor = m_PackCorners.begin();
            chosen = ScanFrom(m_PackCursor, width, height);
            continue;
        }
        const uint32_t next = m_CellIndex + 1;
        if (next >= GetCellCount())
            return std::nullopt;
        m_CellIndex = next;
        ResetPacking();
        chosen = ScanFrom(m_PackCursor, width, height);
    }

    // The recorded box may end up left of or above the chosen corner, so the new corners and the
    // answer are taken from the box.
    GlyphBox box{chosen->x, chosen->y, width, height};
    // A box reaches column 0 or row 0 only when its corner was there already.
    while (box.x - 1 >= 1 && IsBoxFree(GlyphBox{box.x - 1, box.y, width, height}))
        --box.x;
    while (box.y - 1 >= 1 && IsBoxFree(GlyphBox{box.x, box.y - 1, width, height}))
        --box.y;
    m_UsedBoxes.PushBack(box);

    // Erasing yields the next corner, which keeps the cursor valid. After a 10 x 12 box in an
    // empty cell it is the end of the set, and corners (10, 0) and (0, 12) are added. The next
    // call finds nothing there, wraps, and tries (10, 0) first because its sum is smaller.
    m_PackCursor = m_PackCorners.erase(chosen);
    // Saturated: a box at the edge of a huge cell must not wrap its corners to negative positions.
    const auto saturated = [](int64_t value) { return int32_t(value > INT32_MAX ? INT32_MAX : value); };
    m_PackCorners.insert(PackCorner{saturated(int64_t(box.x) + width), box.y});
    m_PackCorners.insert(PackCorner{box.x, saturated(int64_t(box.y) + height)});

    const GlyphPosition origin = GetCellOrigin(m_CellIndex);
    return GlyphPosition{origin.x + box.x, origin.y + box.y};
}

uint32_t GlyphPacking::GetCellCount() const
{
    if (m_CellSize == 0)
        return 0;
    // Integer division drops partial cells: 256 x 256 with cells of 64 gives 16, and with cells of
    // 512 gives 0.
    return (m_TextureWidth / m_CellSize) * (m_TextureHeight / m_CellSize);
}

GlyphPosition GlyphPacking::GetCellOrigin(uint32_t cellIndex) const
{
    if (m_TextureWidth == 0)
        return {};
    // Cells are laid along one long strip that wraps at the texture width, which relies on the
    // width being a multiple of the cell size. With width 256, cell size 64 and index 5, start is
    // 320 and the origin is (64, 64).
    const uint64_t start = uint64_t(m_CellSize) * cellIndex;
    return GlyphPosition{int32_t(start % m_TextureWidth), int32_t(uint64_t(m_CellSize) * (start / m_TextureWidth))};
}

StoredGlyphImage::StoredGlyphImage(const uint8_t* bitmap, int32_t bitmapWidth, int32_t bitmapRows, int32_t pitch)
{
    if (bitmap == nullptr || bitmapWidth <= 0 || bitmapRows <= 0)
        return;
    const size_t count = size_t(bitmapWidth) * size_t(bitmapRows);
    if (bitmapWidth > bitmapRows)
    {
        m_Copy = static_cast<uint8_t*>(
            AllocLabelledWithOptions(count, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
        for (int32_t y = 0; y < bitmapRows; ++y)
        {
            const uint8_t* row = bitmap + ptrdiff_t(y) * pitch;
            // For a bitmap 3 wide with 2 rows, pixel (0, 0) goes to byte 2 * 2 + 1 = 5 and pixel
            // (2, 1) to byte 0.
            for (int32_t x = 0; x < bitmapWidth; ++x)
                m_Copy[size_t(bitmapWidth - 1 - x) * size_t(bitmapRows) + size_t(bitmapRows - 1 - y)] = row[x];
        }
        pixels = m_Copy;
        width = bitmapRows;
        height = bitmapWidth;
        flipped = true;
        return;
    }
    width = bitmapWidth;
    height = bitmapRows;
    if (pitch == bitmapWidth)
    {
        // No copy is made here, so the caller's bitmap must outlive this image.
        pixels = bitmap;
        return;
    }
    m_Copy = static_cast<uint8_t*>(
        AllocLabelledWithOptions(count, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    for (int32_t y = 0; y < bitmapRows; ++y)
        std::memcpy(m_Copy + size_t(y) * size_t(bitmapWidth), bitmap + ptrdiff_t(y) * pitch, size_t(bitmapWidth));
    pixels = m_Copy;
}

StoredGlyphImage::~StoredGlyphImage()
{
    if (m_Copy != nullptr)
        FreeLabelled(m_Copy, kMemTempAlloc);
}

GlyphTextureRect GlyphTextureRectangle(GlyphPosition position, int32_t storedWidth, int32_t storedHeight,
                                       int32_t padding, uint32_t textureWidth, uint32_t textureHeight)
{
    const float width = float(textureWidth);
    const float height = float(textureHeight);
    const float paddedHeight = float(storedHeight + 2 * padding);
    // The rectangle starts at the padded bottom edge. Position (64, 0), stored size 10 x 20 and
    // padding 1 in a 256 x 256 texture give x 0.25, y 22 / 256, width 12 / 256 and height -22 /
    // 256.
    return GlyphTextureRect(float(position.x) / width, (float(position.y) + paddedHeight) / height,
                            float(storedWidth + 2 * padding) / width, -paddedHeight / height);
}
