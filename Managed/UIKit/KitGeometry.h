#pragma once
// The kit's geometry and batching rules on plain numbers, free of managed objects: a widget's
// rectangle from its size and pivot, a filled sprite's cut, a clip region's test, and the runs of
// widgets a panel draws in one call.

#include <cstdint>
#include <span>
#include <vector>

namespace uikit
{
// A quad in the widget's local space (x0, y0 bottom left) with its texture rectangle.
struct KitQuad
{
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    // The texture holds the image turned a quarter (a packed glyph): the top-left and the
    // bottom-right corners take each other's uv.
    bool turned = false;
};

// The offset of the pivot within the widget as fractions of its size (0, 0 bottom left; 1, 1 top
// right), for the nine pivots in the kit's order: top left, top, top right, left, centre, right,
// bottom left, bottom, bottom right. An unknown pivot is the centre.
void PivotFractions(int pivot, float& x, float& y);

// The widget's rectangle: width by height with the pivot at the origin.
KitQuad WidgetRect(int pivot, float width, float height);

enum class FillDirection
{
    Horizontal = 0, // from the left, from the right when inverted
    Vertical = 1,   // from the bottom, from the top when inverted
};

// The part of the quad a filled sprite shows at amount (clamped to 0..1), its texture cut alike.
// False when nothing shows.
bool FillQuad(KitQuad& quad, FillDirection direction, float amount, bool invert);

// A panel's clip region in its local space: centre and size, and the soft edge width.
struct ClipRegion
{
    float centreX = 0.0f, centreY = 0.0f, width = 0.0f, height = 0.0f;
};

// Whether a quad with these corners reaches into the region (a quad wholly outside is dropped).
bool QuadTouchesRegion(const float (&x)[4], const float (&y)[4], const ClipRegion& region);

// One widget as the batching sees it.
struct BatchEntry
{
    int32_t depth = 0;
    int32_t creationOrder = 0;
    int32_t materialKey = 0; // the material (or the texture a material is made for): one key, one call
    bool drawn = false;      // visible, alpha above 0, with geometry and a material
};

// A run of drawn entries sharing a key, consecutive but for undrawn ones between them (which
// draw nothing and do not split the run): first and count index into order.
struct BatchRun
{
    size_t first = 0;
    size_t count = 0;
    int32_t materialKey = 0;
};

// The indices of the entries in drawing order: by depth, ties by creation order.
void DrawingOrder(std::span<const BatchEntry> entries, std::vector<uint32_t>& order);

// The draw calls: the drawn entries of order, split wherever a drawn entry's key changes.
void BatchRuns(std::span<const BatchEntry> entries, std::span<const uint32_t> order, std::vector<BatchRun>& runs);
}
