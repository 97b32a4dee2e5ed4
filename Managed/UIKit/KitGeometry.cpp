/*
 * Computes widget rectangles, fill cuts, clip tests and draw batches from plain numbers, with
 * results held by the caller. For batching, DrawingOrder sorts indices and BatchRuns then walks
 * them, so both must be given the same entries. For clipping, EdgesOf supplies the edges the box
 * tests compare with, and a ClipMargin filled by Note tells through Holds whether earlier answers
 * still stand after the region moved.
 */
#include "Managed/UIKit/KitGeometry.h"

#include <algorithm>
#include <cmath>

namespace uikit
{
void PivotFractions(int pivot, float& x, float& y)
{
    if (pivot < 0 || pivot > 8)
        pivot = 4;
    // The pivots form a grid of three columns, with rows counted from the top: pivot 5 is column
    // 2, row 1, giving x = 1 and y = 0.5.
    x = float(pivot % 3) * 0.5f;
    y = 1.0f - float(pivot / 3) * 0.5f;
}

KitQuad WidgetRect(int pivot, float width, float height)
{
    float fx = 0.0f, fy = 0.0f;
    PivotFractions(pivot, fx, fy);
    KitQuad quad;
    quad.x0 = -fx * width;
    quad.y0 = -fy * height;
    quad.x1 = quad.x0 + width;
    quad.y1 = quad.y0 + height;
    return quad;
}

bool FillQuad(KitQuad& quad, FillDirection direction, float amount, bool invert)
{
    // NaN fills nothing.
    if (!(amount > 0.0f))
        return false;
    amount = std::min(amount, 1.0f);
    float& low = direction == FillDirection::Horizontal ? quad.x0 : quad.y0;
    float& high = direction == FillDirection::Horizontal ? quad.x1 : quad.y1;
    float& lowUV = direction == FillDirection::Horizontal ? quad.u0 : quad.v0;
    float& highUV = direction == FillDirection::Horizontal ? quad.u1 : quad.v1;
    if (!invert)
    {
        // The low side stays put: 0..100 at amount 0.25 becomes 0..25, and inverted it becomes
        // 75..100, with the texture cut in the same share.
        high = low + (high - low) * amount;
        highUV = lowUV + (highUV - lowUV) * amount;
    }
    else
    {
        low = high - (high - low) * amount;
        lowUV = highUV - (highUV - lowUV) * amount;
    }
    return true;
}

ClipEdges EdgesOf(const ClipRegion& region)
{
    return ClipEdges{region.centreX - region.width * 0.5f, region.centreX + region.width * 0.5f,
                     region.centreY - region.height * 0.5f, region.centreY + region.height * 0.5f};
}

bool BoxTouchesRegion(float minX, float maxX, float minY, float maxY, const ClipEdges& edges)
{
    // Strict comparisons: a box that only shares an edge with the region does not touch it.
    return maxX > edges.left && minX < edges.right && maxY > edges.bottom && minY < edges.top;
}

bool BoxInsideRegion(float minX, float maxX, float minY, float maxY, const ClipEdges& edges)
{
    return minX > edges.left && maxX < edges.right && minY > edges.bottom && maxY < edges.top;
}

void ClipMargin::Note(float minX, float maxX, float minY, float maxY, const ClipEdges& edges)
{
    // Both sides are measured against both edges, and the least distance so far is kept: sides 10
    // and 30 against edges 0 and 100 give 10.
    for (const float side : {minX, maxX})
        x = std::min({x, std::fabs(side - edges.left), std::fabs(side - edges.right)});
    for (const float side : {minY, maxY})
        y = std::min({y, std::fabs(side - edges.bottom), std::fabs(side - edges.top)});
}

bool ClipMargin::Holds(const ClipEdges& checked, const ClipEdges& now) const
{
    // Both measures are rounded floats: a move within 99% of the margin is short of it for certain.
    constexpr float kSure = 0.99f;
    // The comparison is strict, so a margin of 0 refuses even a region that did not move.
    return std::fabs(now.left - checked.left) < x * kSure && std::fabs(now.right - checked.right) < x * kSure &&
           std::fabs(now.bottom - checked.bottom) < y * kSure && std::fabs(now.top - checked.top) < y * kSure;
}

void DrawingOrder(std::span<const BatchEntry> entries, std::vector<uint32_t>& order)
{
    order.resize(entries.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (entries[a].depth != entries[b].depth)
            return entries[a].depth < entries[b].depth;
        return entries[a].creationOrder < entries[b].creationOrder;
    });
}

void BatchRuns(std::span<const BatchEntry> entries, std::span<const uint32_t> order, std::vector<BatchRun>& runs)
{
    runs.clear();
    for (size_t i = 0; i < order.size(); ++i)
    {
        const BatchEntry& entry = entries[order[i]];
        if (!entry.drawn)
            continue;
        // The count is taken from positions, so it includes undrawn entries in between: drawn,
        // undrawn, drawn with one key gives first 0 and count 3.
        if (!runs.empty() && runs.back().materialKey == entry.materialKey)
            runs.back().count = i + 1 - runs.back().first;
        else
            runs.push_back(BatchRun{i, 1, entry.materialKey});
    }
}
}
