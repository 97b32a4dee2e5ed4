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

// A panel's clip region in its local space: centre and size.
struct ClipRegion
{
    float centreX = 0.0f, centreY = 0.0f, width = 0.0f, height = 0.0f;
};

// The region's edges, as every test against the region reads them.
struct ClipEdges
{
    float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
};
ClipEdges EdgesOf(const ClipRegion& region);

// Whether a box (its least and greatest x and y) reaches into the region (one wholly outside is
// dropped), and whether it lies wholly inside it.
bool BoxTouchesRegion(float minX, float maxX, float minY, float maxY, const ClipEdges& edges);
bool BoxInsideRegion(float minX, float maxX, float minY, float maxY, const ClipEdges& edges);

// How far the region's edges may move, along x and along y, before a box tested against them may
// answer otherwise: the least distance of a noted box's sides from the region's edges on that
// axis. A margin that noted nothing lets every move pass; the zero margin, none.
struct ClipMargin
{
    float x = 3.4e38f, y = 3.4e38f;
    void Note(float minX, float maxX, float minY, float maxY, const ClipEdges& edges);
    // Whether each edge moved from where it was checked by less than the margin of its axis, with
    // room for the rounding of either measure.
    bool Holds(const ClipEdges& checked, const ClipEdges& now) const;
};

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
