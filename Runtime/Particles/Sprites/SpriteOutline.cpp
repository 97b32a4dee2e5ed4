/*
 * Turns the alpha of a sprite's pixels into polygon paths in local units. The entry function crops
 * the texture to the sprite's rectangle; the generator then builds a corner mask, traces it
 * contour by contour, thins each contour and rounds it to whole pixels. One copy of the mask is
 * erased as contours are found, while the other stays intact to tell outer contours from holes. A
 * path must be built before it is simplified, because simplifying restarts from the points that
 * building stored. Outer paths run counter-clockwise and holes clockwise, and the normal,
 * convexity and cost formulas depend on that.
 */
#include "Runtime/Particles/Sprites/SpriteOutline.h"

#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Particles/Sprites/Polygon2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Contours enclosing less than this are dropped. The area is measured between corner points, so a
// 2 by 2 block of mask pixels encloses exactly 4 and is kept, while a lone pixel encloses 1.
constexpr float kMinContourArea = 4.0f;
constexpr uint32_t kMaxDilation = 32;
// The neighbour offsets of the direction codes, counter-clockwise (y up) from the left.
constexpr int kNeighbourX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr int kNeighbourY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

Vector2f PointOf(const OutlinePoint& point)
{
    return Vector2f(point.x, point.y);
}

// Twice the signed area of the triangle the two vectors span, positive when b lies
// counter-clockwise of a.
float Cross(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}

// Whether two floats are within ten units in the last place of each other.
bool WithinTenULPs(float a, float b)
{
    if (a == b)
        return true;
    // Bit patterns of opposite signs are not neighbours as integers, so they cannot be subtracted
    // meaningfully; the equality test above has already accepted 0 against -0.
    if (std::signbit(a) != std::signbit(b))
        return false;
    int32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    return std::abs(int64_t(ia) - int64_t(ib)) <= 10;
}

// The distance from p to the segment a-b is below the limit (measured to the clamped projection).
bool IsPointNearSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b, float limit)
{
    const Vector2f ab = b - a;
    const float lengthSquared = Dot(ab, ab);
    // A segment of no length falls back to the distance from a, which avoids a division by zero.
    float t = lengthSquared > 0.0f ? Dot(p - a, ab) / lengthSquared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return SqrMagnitude(p - (a + ab * t)) < limit * limit;
}

void RemoveCollinearPoints(std::vector<Vector2f>& points)
{
    constexpr float kLimit = 1e-4f;
    if (points.size() < 3)
        return;
    // The index stays put after an erase because the next point has moved into the slot. A point
    // repeating its predecessor is at distance zero and goes too.
    for (size_t i = 1; i + 1 < points.size();)
    {
        if (IsPointNearSegment(points[i], points[i - 1], points[i + 1], kLimit))
            points.erase(points.begin() +
                         std::ptrdiff_t(i)); // the predecessor is tested with its new successor
        else
            ++i;
    }
    // The loop skips both ends, so the seam is tested here. For (0,0) (1,0) (2,0) (2,2) (0,2)
    // (0,1) the loop drops (1,0) and the last test drops (0,1), leaving the four corners.
    if (points.size() >= 3 && IsPointNearSegment(points.front(), points.back(), points[1], kLimit))
        points.erase(points.begin());
    if (points.size() >= 3 &&
        IsPointNearSegment(points.back(), points[points.size() - 2], points.front(), kLimit))
        points.pop_back();
}

// The pixel mask of alphas above the tolerance, grown by the dilation, as the (w + 1) × (h + 1) corner grid.
BitMask2D BuildOpaqueMask(const uint8_t* pixels, int width, int height, uint8_t alphaTolerance,
                          uint32_t dilation)
{
    std::vector<bool> mask(size_t(width) * size_t(height));
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = pixels[i * 4 + 3] > alphaTolerance;
    // City-block distance grows the mask in a diamond: a dilation of 1 turns a single pixel into a
    // plus of five.
    if (dilation != 0 && width != 0 && height != 0)
    {
        const std::vector<uint32_t> distances = ComputeManhattanDistances(mask, width, height);
        for (size_t i = 0; i < mask.size(); ++i)
            mask[i] = distances[i] <= dilation;
    }
    // A pixel covers the square from (x, y) to (x + 1, y + 1), so marking its four corners makes
    // contours run along pixel edges instead of through pixel centres.
    BitMask2D corners(width + 1, height + 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (mask[size_t(y) * size_t(width) + size_t(x)])
            {
                corners.Set(x, y, true);
                corners.Set(x + 1, y, true);
                corners.Set(x, y + 1, true);
                corners.Set(x + 1, y + 1, true);
            }
    return corners;
}

// The next point of the contour after current, searching the work mask counter-clockwise from just after the
// previous point; false when there is none.
bool TraceStep(const BitMask2D& work, const Vector2f& previous, const Vector2f& current, Vector2f& next)
{
    const int d = ContourDirection(previous, current);
    if (d < 0)
        return false;
    // The eighth neighbour tried is the previous point itself, so the walk can turn round at the
    // tip of a strand one cell wide. It fails only when no neighbour is set.
    for (int k = 0; k < 8; ++k)
    {
        const int code = (d + k) % 8;
        const int x = int(current.x) + kNeighbourX[code], y = int(current.y) + kNeighbourY[code];
        if (work.Get(x, y))
        {
            next = Vector2f(float(x), float(y));
            return true;
        }
    }
    return false;
}

// Erases the traced contour's interior from the work mask by parity against the first point's column, which
// exposes the holes inside it as cells the image mask does not have; then the contour's own cells.
void EraseContour(BitMask2D& work, const std::vector<OutlinePoint>& points)
{
    if (points.empty())
        return;
    // Each row run toggles the cells between the first point's column a and the contour, so a cell
    // inside ends up flipped. In a 3 by 3 block traced from (0,0), the right side at (2,1) flips
    // columns 0 and 1 of row 1: the set centre is cleared, and a clear centre would have become
    // set.
    const int a = int(points.front().x);
    int b = int(points.back().y);
    auto toggleRow = [&](int y, int x)
    {
        for (int column = std::min(a, x); column < std::max(a, x); ++column)
            work.Toggle(column, y);
    };
    for (size_t i = 0; i < points.size();)
    {
        const int y = int(points[i].y);
        size_t end = i, j = i + 1;
        for (; j < points.size() && int(points[j].y) == y; ++j)
        {
            const float x = points[j].x, endX = points[end].x;
            // Of several contour cells in one row, the rightmost counts when the contour came from
            // the row below and the leftmost when it came from above.
            if ((x > endX && b < y) || (x < endX && b > y))
                end = j;
        }
        toggleRow(y, int(points[end].x));
        // The contour turns back toward the row it came from.
        const int following = int(points[j < points.size() ? j : 0].y);
        // Such a run is a local top or bottom, not a crossing from one side to the other, so the
        // second toggle cancels the first.
        if (following == b && b != y)
            toggleRow(y, int(points[end].x));
        b = y;
        i = j;
    }
    // This has to come last, since the toggles above also flip contour cells. It clears the start
    // cell as well, so the next search for a set cell moves on.
    for (const OutlinePoint& point : points)
        work.Set(int(point.x), int(point.y), false);
}
}

// --- BitMask2D ---

BitMask2D::BitMask2D(int width, int height)
    : m_Width(std::max(width, 0)), m_Height(std::max(height, 0)),
      m_Bits((size_t(m_Width) * size_t(m_Height) + 31) / 32, 0u)
{
}

bool BitMask2D::Get(int x, int y) const
{
    if (!Inside(x, y))
        return false;
    // Cells are numbered along the rows and packed 32 to a word: at width 10, cell (3, 5) is
    // number 53, which is bit 21 of word 1.
    const size_t cell = size_t(y) * size_t(m_Width) + size_t(x);
    return (m_Bits[cell / 32] >> (cell % 32) & 1u) != 0;
}

void BitMask2D::Set(int x, int y, bool value)
{
    if (!Inside(x, y))
        return;
    const size_t cell = size_t(y) * size_t(m_Width) + size_t(x);
    if (value)
        m_Bits[cell / 32] |= 1u << (cell % 32);
    else
        m_Bits[cell / 32] &= ~(1u << (cell % 32));
}

void BitMask2D::Toggle(int x, int y)
{
    if (!Inside(x, y))
        return;
    const size_t cell = size_t(y) * size_t(m_Width) + size_t(x);
    m_Bits[cell / 32] ^= 1u << (cell % 32);
}

bool BitMask2D::FindFirstSet(int& x, int& y) const
{
    for (size_t word = 0; word < m_Bits.size(); ++word)
        if (m_Bits[word] != 0)
        {
            // The zero test above is required because the count of trailing zeros is undefined for
            // 0. Padding bits in the last word are never set, as the writers reject cells outside,
            // so the result lies in the grid.
            const size_t cell = word * 32 + size_t(__builtin_ctz(m_Bits[word]));
            x = int(cell % size_t(m_Width));
            y = int(cell / size_t(m_Width));
            return true;
        }
    return false;
}

// --- Shared steps ---

std::vector<uint32_t> ComputeManhattanDistances(const std::vector<bool>& mask, int width, int height)
{
    // Larger than any real distance: in a 4 by 3 grid the farthest two pixels are 5 apart, and
    // this is 7.
    const uint32_t far = uint32_t(width) + uint32_t(height);
    std::vector<uint32_t> distance(mask.size());
    auto at = [&](int x, int y) -> uint32_t& { return distance[size_t(y) * size_t(width) + size_t(x)]; };
    for (size_t i = 0; i < mask.size(); ++i)
        distance[i] = mask[i] ? 0 : far;
    // The first sweep carries distances from lower x and y, the second from higher x and y. In one
    // row with only the third of four pixels set, the first gives 5 5 0 1 and the second 2 1 0 1.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            if (y > 0)
                at(x, y) = std::min(at(x, y), at(x, y - 1) + 1);
            if (x > 0)
                at(x, y) = std::min(at(x, y), at(x - 1, y) + 1);
        }
    for (int y = height - 1; y >= 0; --y)
        for (int x = width - 1; x >= 0; --x)
        {
            if (y + 1 < height)
                at(x, y) = std::min(at(x, y), at(x, y + 1) + 1);
            if (x + 1 < width)
                at(x, y) = std::min(at(x, y), at(x + 1, y) + 1);
        }
    return distance;
}

// The code names the neighbour of b that follows, counter-clockwise, the one pointing back to a. A
// step to the right therefore gives 1, not 4, the entry of the right-hand offset. TraceStep can
// start its search at that code directly, and ReduceContour only compares codes with each other.
int ContourDirection(const Vector2f& a, const Vector2f& b)
{
    static constexpr int kTable[9] = {0, 1, 2, 7, -1, 3, 6, 5, 4};
    const float dx = a.x - b.x, dy = a.y - b.y;
    // Only the signs of the differences count, so the points need not be adjacent. The x sign
    // picks 1, 4 or 7 and the y sign shifts it by one; 4 means the same point.
    const int index = (dx > 0.0f ? 7 : (dx < 0.0f ? 1 : 4)) - (dy > 0.0f ? 1 : (dy < 0.0f ? -1 : 0));
    return kTable[index];
}

// --- OutlinePath ---

void OutlinePath::Build(const std::vector<OutlinePoint>& traced, int gridWidth, int gridHeight, char sign,
                        float area, float offset)
{
    m_GridWidth = gridWidth;
    m_GridHeight = gridHeight;
    m_Sign = sign;
    m_Area = area;
    m_Points = traced;
    // The order matters: the bounds have to take in the outward offset, and the copy made last is
    // the state every Simplify call starts from.
    ReduceContour(offset);
    ComputeBounds();
    m_BasePoints = m_Points;
}

// Cuts the contour into nearly straight runs, lets SplitRun choose the points worth keeping in
// each, then moves the kept points along their normals. The new points start with zero costs.
void OutlinePath::ReduceContour(float offset)
{
    const uint32_t n = uint32_t(m_Points.size());
    if (n < 3)
        return;
    // Runs of steps in at most two neighbouring directions.
    std::vector<uint32_t> breaks{0};
    int runDirection = -1;
    uint32_t seen = 0; // a bit per direction
    for (uint32_t i = 0; i < n; ++i)
    {
        const int d = ContourDirection(PointOf(m_Points[i]), PointOf(m_Points[Next(i)]));
        if (d < 0)
            continue;
        seen |= 1u << d;
        if (runDirection < 0)
        {
            runDirection = d;
            continue;
        }
        const bool neighbour =
            d == runDirection || d == (runDirection + 1) % 8 || d == (runDirection + 7) % 8;
        // A run breaks at the point where the offending step starts. Codes 1, 2, 1, 2 stay one
        // run; 1, 3 breaks because they are not neighbours, and 1, 2, 0 breaks at the third
        // distinct direction although 0 is next to 1.
        if (!neighbour || __builtin_popcount(seen) >= 3)
        {
            breaks.push_back(i);
            seen = 0;
            runDirection = -1;
        }
    }
    std::vector<uint32_t> kept;
    // The modulo joins the last run to the first break, closing the loop.
    for (size_t b = 0; b < breaks.size(); ++b)
        SplitRun(breaks[b], breaks[(b + 1) % breaks.size()], kept);
    std::vector<OutlinePoint> reduced;
    reduced.reserve(kept.size());
    for (uint32_t index : kept)
    {
        OutlinePoint point;
        point.x = m_Points[index].x;
        point.y = m_Points[index].y;
        reduced.push_back(point);
    }
    m_Points = std::move(reduced);
    if (m_Points.size() < 3)
        return;
    // All normals are computed before any point moves, since each one reads the positions of both
    // neighbours.
    for (uint32_t i = 0; i < m_Points.size(); ++i)
        ComputeNormal(i);
    for (OutlinePoint& point : m_Points)
    {
        point.x += offset * point.normalX;
        point.y += offset * point.normalY;
    }
}

// Repeatedly splits the stretch from u to w at the point farthest from its chord until the chord
// fits. Indices wrap, so a stretch may pass the end of the point list.
void OutlinePath::SplitRun(uint32_t u, uint32_t w, std::vector<uint32_t>& kept) const
{
    // Depth-first with a stack of its own: a long run must not exhaust the call stack.
    const uint32_t n = uint32_t(m_Points.size());
    std::vector<std::pair<uint32_t, uint32_t>> pending{{u, w}};
    while (!pending.empty())
    {
        const auto [from, to] = pending.back();
        pending.pop_back();
        // Only the start of a stretch is kept; its end is the start of the following one, so no
        // point is kept twice.
        if (to == from || to == (from + 1) % n)
        {
            kept.push_back(from);
            continue;
        }
        const Vector2f start = PointOf(m_Points[from]), chord = PointOf(m_Points[to]) - start;
        float largest = -1.0f;
        uint32_t split = from;
        for (uint32_t i = from; i != to; i = (i + 1) % n)
        {
            const float distance = std::fabs(Cross(chord, PointOf(m_Points[i]) - start));
            if (distance > largest)
            {
                largest = distance;
                split = i;
            }
        }
        // The cross product divided by the chord's longer axis is the deviation along the shorter
        // axis, so the limit is half a cell. For the chord (4, 2), the point (1, 1) is exactly 0.5
        // off and is dropped, while (2, 0) is 1 off and splits. A split needs a deviation above
        // zero, so it never falls on the start and the work always shrinks.
        if (largest > 0.5f * std::max(std::fabs(chord.x), std::fabs(chord.y)))
        {
            pending.push_back({split, to});
            pending.push_back({from, split}); // the first half is kept first
        }
        else
            kept.push_back(from);
    }
}

// Averages the right-hand unit normals of the two adjoining edges. With the winding used here they
// point away from the opaque pixels, so a positive offset grows outer paths and shrinks holes. A
// counter-clockwise square's corner at (0,0) gets about (-0.71, -0.71).
void OutlinePath::ComputeNormal(uint32_t i)
{
    const Vector2f p = PointOf(m_Points[Previous(i)]), c = PointOf(m_Points[i]),
                   n = PointOf(m_Points[Next(i)]);
    Vector2f sum(0.0f, 0.0f);
    const float before = Magnitude(p - c), after = Magnitude(c - n);
    // An edge of almost no length has no usable direction and is left out; if nothing remains, the
    // normal is zero and the point does not move.
    if (before > 1e-5f)
        sum += Vector2f(-(p.y - c.y), p.x - c.x) * (1.0f / before);
    if (after > 1e-5f)
        sum += Vector2f(-(c.y - n.y), c.x - n.x) * (1.0f / after);
    const float length = Magnitude(sum);
    const Vector2f normal = length > 1e-5f ? sum * (1.0f / length) : Vector2f(0.0f, 0.0f);
    m_Points[i].normalX = normal.x;
    m_Points[i].normalY = normal.y;
}

void OutlinePath::ComputeBounds()
{
    float minX = std::numeric_limits<float>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    for (const OutlinePoint& point : m_Points)
    {
        minX = std::min(minX, point.x), maxX = std::max(maxX, point.x);
        minY = std::min(minY, point.y), maxY = std::max(maxY, point.y);
    }
    const float width = float(m_GridWidth), height = float(m_GridHeight);
    // The offset can push points beyond the pixel area, so the box is limited to it: points from
    // -0.7 to 10.7 in a grid 10 wide give 0 to 10.
    m_MinX = std::clamp(minX, 0.0f, width), m_MaxX = std::clamp(maxX, 0.0f, width);
    m_MinY = std::clamp(minY, 0.0f, height), m_MaxY = std::clamp(maxY, 0.0f, height);
}

// The sign tells on which side of the line from p to n the corner lies: right gives -1, left +1. A
// corner exactly on the line is settled by the line's direction alone.
void OutlinePath::ComputeConvexity(uint32_t i)
{
    const Vector2f p = PointOf(m_Points[Previous(i)]), c = PointOf(m_Points[i]),
                   n = PointOf(m_Points[Next(i)]);
    const Vector2f u = n - p;
    const float turn = u.x * (c.y - p.y) - u.y * (c.x - p.x);
    const bool positive = turn > 0.0f || (turn == 0.0f && (u.y == 0.0f ? u.x < 0.0f : u.y > 0.0f));
    m_Points[i].convexity = positive ? 1 : -1;
}

void OutlinePath::ComputeConcaveRemovalCost(uint32_t i)
{
    const Vector2f p = PointOf(m_Points[Previous(i)]), c = PointOf(m_Points[i]),
                   n = PointOf(m_Points[Next(i)]);
    const Vector2f u = n - p;
    const float added = u.x * (c.y - p.y) - u.y * (c.x - p.x); // twice the triangle removing c adds
    m_Points[i].removalCost = added < 0.0f ? -1.0f : added;
    m_Points[i].moveAmount = 0.0f;
}

// Dropping a convex corner would cut into the shape, so the neighbours are pushed outward to make
// up for it. The cost is the area this adds, and the distance is stored for RemoveCheapestVertex
// to apply.
void OutlinePath::ComputeConvexRemovalCost(uint32_t i)
{
    OutlinePoint& vertex = m_Points[i];
    vertex.removalCost = -1.0f;
    vertex.moveAmount = 0.0f;
    // With five points or more, c and its two neighbours on either side are all different points.
    if (m_Points.size() < 5)
        return;
    const OutlinePoint& before = m_Points[Previous(i)];
    const OutlinePoint& after = m_Points[Next(i)];
    const Vector2f p = PointOf(before), c = PointOf(vertex), n = PointOf(after);
    const Vector2f np(before.normalX, before.normalY), nn(after.normalX, after.normalY);
    // The neighbours move out along their normals by the same amount until their segment passes through c.
    const float alignment = Dot(np, nn);
    // Neighbours whose normals are perpendicular, further apart or practically parallel are not
    // moved, and the corner keeps the cost -1.
    if (alignment < 0.0f || WithinTenULPs(alignment, 0.0f) || WithinTenULPs(alignment, 1.0f))
        return;
    const Vector2f d = n - p, e = nn - np, q = c - p;
    // The moved neighbours p + t np and n + t nn are in line with c when A t² - B t + C = 0. When
    // A is almost zero this shrinks to t = C / B.
    const float A = Cross(nn, np), B = Cross(np, d) + Cross(e, q), C = -Cross(d, q);
    float t;
    if (std::fabs(A) >= 1e-5f)
    {
        const float D = B * B - 4.0f * A * C;
        if (D < 0.0f)
            return;
        const float root = std::sqrt(D);
        const float r1 = (B + root) * (0.5f / A), r2 = (B - root) * (0.5f / A);
        // Of two positive roots the smaller moves the neighbours least; otherwise the larger is
        // the only one that can be positive.
        t = r1 > 0.0f && r2 > 0.0f ? std::min(r1, r2) : std::max(r1, r2);
    }
    else
    {
        if (std::fabs(B) <= 1e-5f)
            return;
        t = C / B;
    }
    // Written as a negation so that a NaN is rejected along with negative distances.
    if (!(t >= 0.0f))
        return;
    const Vector2f pp = PointOf(m_Points[Previous(Previous(i))]), nn2 = PointOf(m_Points[Next(Next(i))]);
    const Vector2f movedP = p + np * t, movedN = n + nn * t;
    // Four triangles between the old and the new outline, each counted twice over like the concave
    // cost, so the two kinds can be compared.
    vertex.removalCost = Cross(movedP - pp, p - pp) + Cross(c - movedP, p - movedP) +
                         Cross(movedN - c, n - c) + Cross(nn2 - movedN, n - movedN);
    vertex.moveAmount = t;
}

bool OutlinePath::SegmentCrossesPath(const Vector2f& a, const Vector2f& b) const
{
    for (uint32_t i = 0; i < m_Points.size(); ++i)
    {
        const Vector2f pi = PointOf(m_Points[i]), pj = PointOf(m_Points[Next(i)]);
        // Edges sharing an endpoint with the segment would touch it there and count as a crossing.
        if (pi == a || pj == b || pi == b || pj == a)
            continue;
        const float den = (b.x - a.x) * (pj.y - pi.y) - (b.y - a.y) * (pj.x - pi.x);
        const float ua = (a.y - pi.y) * (pj.x - pi.x) - (a.x - pi.x) * (pj.y - pi.y);
        const float ub = (b.x - a.x) * (a.y - pi.y) - (b.y - a.y) * (a.x - pi.x);
        if (std::fabs(den) < 1e-5f) // parallel or collinear
            continue;
        const double sa = double(ua) / double(den), sb = double(ub) / double(den);
        // The ends are included, so merely touching an edge counts as crossing it.
        if (sa >= 0.0 && sa <= 1.0 && sb >= 0.0 && sb <= 1.0)
            return true;
    }
    return false;
}

// Removes one vertex, the cheapest whose new edges do not cross the path, and leaves the indices
// needing fresh values in m_Dirty. Returns false when none can go.
bool OutlinePath::RemoveCheapestVertex()
{
    const uint32_t n = uint32_t(m_Points.size());
    if (n < 5)
        return false;
    // Each failed attempt marks its vertex unremovable, so n attempts are enough. The mark lasts
    // until the vertex is recomputed through m_Dirty.
    for (uint32_t attempt = 0; attempt < n; ++attempt)
    {
        uint32_t cheapest = n;
        float lowest = std::numeric_limits<float>::infinity();
        for (uint32_t i = 0; i < n; ++i)
        {
            const OutlinePoint& point = m_Points[i];
            if (point.removalCost >= 0.0f && point.removalCost + point.accumulatedCost < lowest)
            {
                lowest = point.removalCost + point.accumulatedCost;
                cheapest = i;
            }
        }
        if (cheapest == n)
            return false;
        const uint32_t before = Previous(cheapest), after = Next(cheapest);
        OutlinePoint& vertex = m_Points[cheapest];
        const Vector2f p = PointOf(m_Points[before]), nextPoint = PointOf(m_Points[after]);
        const bool convex = vertex.convexity < 1;
        Vector2f movedP = p, movedN = nextPoint;
        if (convex)
        {
            const float t = vertex.moveAmount;
            movedP = p + Vector2f(m_Points[before].normalX, m_Points[before].normalY) * t;
            movedN = nextPoint + Vector2f(m_Points[after].normalX, m_Points[after].normalY) * t;
            const Vector2f pp = PointOf(m_Points[Previous(before)]), nn2 = PointOf(m_Points[Next(after)]);
            if (SegmentCrossesPath(pp, movedP) || SegmentCrossesPath(movedP, movedN) ||
                SegmentCrossesPath(movedN, nn2))
            {
                vertex.removalCost = -1.0f;
                continue;
            }
        }
        else if (SegmentCrossesPath(p, nextPoint))
        {
            vertex.removalCost = -1.0f;
            continue;
        }
        const float cost = vertex.removalCost;
        if (convex)
        {
            m_Points[before].x = movedP.x, m_Points[before].y = movedP.y;
            m_Points[after].x = movedN.x, m_Points[after].y = movedN.y;
        }
        // The neighbours inherit the cost, so repeated removals in one place grow dearer and the
        // thinning spreads along the outline.
        m_Points[before].accumulatedCost += cost;
        m_Points[after].accumulatedCost += cost;
        // A convex removal moves both neighbours, which also changes the edges of the points
        // beyond them.
        if (convex)
            m_Dirty.insert(m_Dirty.end(), {Previous(before), before, after, Next(after)});
        else
            m_Dirty.insert(m_Dirty.end(), {before, after});
        m_Points.erase(m_Points.begin() + std::ptrdiff_t(cheapest));
        // The indices were collected before the erase, so those above the gap move down: removing
        // vertex 2 turns 0, 1, 3, 4 into 0, 1, 2, 3.
        for (uint32_t& index : m_Dirty)
            if (index > cheapest)
                --index;
        std::sort(m_Dirty.begin(), m_Dirty.end());
        m_Dirty.erase(std::unique(m_Dirty.begin(), m_Dirty.end()), m_Dirty.end());
        return true;
    }
    return false;
}

// Clips against one side of the box at a time, each pass working on the output of the one before.
// For each edge it emits the end point if inside, plus the crossing where the edge passes the
// side.
void OutlinePath::ClipToBounds()
{
    enum Side
    {
        kLeft,
        kRight,
        kBottom,
        kTop
    };
    auto inside = [this](Side side, const OutlinePoint& point)
    {
        switch (side)
        {
        case kLeft:
            return point.x >= m_MinX;
        case kRight:
            return point.x <= m_MaxX;
        case kBottom:
            return point.y >= m_MinY;
        default:
            return point.y <= m_MaxY;
        }
    };
    // The crossing of a-b (a inside) with the side's line, in double precision.
    auto intersect = [this](Side side, const OutlinePoint& a, const OutlinePoint& b)
    {
        const double m = (double(b.y) - a.y) / (double(b.x) - a.x);
        const double k = a.y - a.x * m;
        OutlinePoint point;
        if (side == kLeft || side == kRight)
        {
            const double x = side == kLeft ? m_MinX : m_MaxX;
            point.x = float(x), point.y = float(k + m * x);
        }
        else
        {
            const double y = side == kBottom ? m_MinY : m_MaxY;
            point.y = float(y);
            // A vertical edge has an infinite slope, and its crossing keeps the edge's own x. The
            // left and right sides need no such case, because a vertical edge cannot cross them.
            point.x = std::isfinite(m) ? float((y - k) / m) : a.x;
        }
        return point;
    };
    for (Side side : {kLeft, kRight, kBottom, kTop})
    {
        std::vector<OutlinePoint> clipped;
        const size_t n = m_Points.size();
        for (size_t i = 0; i < n; ++i)
        {
            const OutlinePoint& a = m_Points[i];
            const OutlinePoint& b = m_Points[(i + 1) % n];
            const bool aIn = inside(side, a), bIn = inside(side, b);
            if (aIn && bIn)
                clipped.push_back(b);
            else if (!aIn && bIn)
            {
                clipped.push_back(intersect(side, b, a));
                clipped.push_back(b);
            }
            else if (aIn && !bIn)
                clipped.push_back(intersect(side, a, b));
        }
        m_Points = std::move(clipped);
    }
}

// Starts again from the built points, so calls with different tolerances do not build on each
// other. Paths of fewer than five points are not thinned.
void OutlinePath::Simplify(float tolerance)
{
    m_Points = m_BasePoints;
    const uint32_t n = uint32_t(m_Points.size());
    if (n >= 5)
    {
        const uint32_t target =
            std::max<uint32_t>(uint32_t(float(n) * (1.0f - std::clamp(tolerance, 0.0f, 1.0f))), 5);
        m_Dirty.resize(n);
        for (uint32_t i = 0; i < n; ++i)
            m_Dirty[i] = i;
        for (;;)
        {
            for (uint32_t i : m_Dirty)
            {
                ComputeNormal(i);
                ComputeConvexity(i);
            }
            // A second loop, because the convex cost reads the neighbours' normals, which must all
            // be up to date first.
            for (uint32_t i : m_Dirty)
            {
                if (m_Points[i].convexity < 1)
                    ComputeConvexRemovalCost(i);
                else
                    ComputeConcaveRemovalCost(i);
            }
            m_Dirty.clear();
            const size_t count = m_Points.size();
            // The count is taken before the removal, so the pass that starts at the target still
            // removes a vertex: 20 points at tolerance 0.5 have a target of 10 and end at 9 if no
            // removal is refused.
            if (!RemoveCheapestVertex() || count <= target)
                break;
        }
        m_Dirty.clear();
    }
    if (!IsHole())
        ClipToBounds();
}

// --- OutlineGenerator ---

bool OutlineGenerator::FindNextContour(BitMask2D& work, const BitMask2D& image,
                                       std::vector<OutlinePoint>& points, char& sign, float& area) const
{
    // A walk longer than every cell twice over is not closing: it ends there.
    const size_t maxSteps = 2 * size_t(work.GetWidth()) * size_t(work.GetHeight()) + 8;
    int x, y;
    while (work.FindFirstSet(x, y))
    {
        // Erasing an outer contour turns the clear cells inside it into set ones, so a start cell
        // the image mask lacks belongs to a hole.
        sign = image.Get(x, y) ? '+' : '-';
        points.clear();
        area = 0.0f;
        const Vector2f start{float(x), float(y)};
        // The first set cell in row order has nothing set to its left or in the row below, so the
        // walk can start as if it had come from the left.
        Vector2f previous(float(x - 1), float(y)), current = start, next;
        for (size_t step = 0; step < maxSteps; ++step)
        {
            OutlinePoint point;
            point.x = current.x, point.y = current.y;
            points.push_back(point);
            if (!TraceStep(work, previous, current, next))
                break;
            // Added before the test for the start point, so that the closing edge counts; the
            // start itself is not stored twice.
            area += (current.x * next.y - next.x * current.y) / 2.0f;
            if (next == start)
                break;
            previous = current;
            current = next;
        }
        // Erased even when the contour is then dropped as too small, or the search would find the
        // same start cell again.
        EraseContour(work, points);
        if (std::fabs(area) < kMinContourArea)
            continue;
        // Makes outer contours counter-clockwise and holes clockwise, the winding on which the
        // outward normals rest.
        if ((sign == '+' && area < 0.0f) || (sign == '-' && area > 0.0f))
            std::reverse(points.begin(), points.end());
        area = std::fabs(area);
        return true;
    }
    return false;
}

// Compares the triangles wanted for the area with those the built paths would need, a path of n
// points taking n - 2. An area of 24576 asks for about 10; if the paths need 40, the tolerance is
// about 0.75. It has to run before the paths are simplified.
float OutlineGenerator::ComputeAutoTolerance(float totalArea) const
{
    float sum = 0.0f;
    for (const OutlinePath& path : m_Paths)
        sum += path.IsHole() ? 2.0f : float(path.GetPoints().size()) - 2.0f;
    if (!(sum > 0.0f))
        return 0.0f;
    constexpr float kAreaScale = 0.00040690103f; // about 1 / 2457.6
    return std::clamp(1.0f - (totalArea * kAreaScale) / sum, 0.0f, 1.0f);
}

void OutlineGenerator::Generate(const uint8_t* pixels, int width, int height, float tolerance,
                                uint8_t alphaTolerance, bool detectHoles, uint32_t dilation,
                                float contourOffset)
{
    m_Paths.clear();
    const BitMask2D image = BuildOpaqueMask(pixels, width, height, alphaTolerance, dilation);
    BitMask2D work = image;
    const float minHoleArea = 0.25f * float(width) * float(height);
    std::vector<OutlinePoint> points;
    char sign;
    float area, total = 0.0f;
    while (FindNextContour(work, image, points, sign, area))
    {
        // With an automatic tolerance, a hole must also cover a quarter of the pixels, 1024 in a
        // 64 by 64 area. The negative value therefore has to survive until this loop ends.
        if (sign == '-' && (!detectHoles || (tolerance < 0.0f && area < minHoleArea)))
            continue;
        m_Paths.emplace_back().Build(points, width, height, sign, area, contourOffset);
        total += sign == '+' ? area : -area;
    }
    if (tolerance < 0.0f)
        tolerance = ComputeAutoTolerance(total);
    for (OutlinePath& path : m_Paths)
    {
        path.Simplify(tolerance);
        for (OutlinePoint& point : path.GetPointsForEdit())
        {
            // Halves round up on both sides of zero: 2.5 becomes 3 and -2.5 becomes -2.
            point.x = std::floor(point.x + 0.5f);
            point.y = std::floor(point.y + 0.5f);
        }
    }
}

// Rounding to whole pixels can line points up or make them coincide, so the redundant ones are
// removed from this copy; the stored path keeps them.
std::vector<Vector2f> OutlineGenerator::GetPath(size_t index) const
{
    std::vector<Vector2f> points;
    for (const OutlinePoint& point : m_Paths[index].GetPoints())
        points.push_back(PointOf(point));
    RemoveCollinearPoints(points);
    return points;
}

// --- The entry ---

void GenerateSpriteOutline(const SpriteOutlineRequest& request, Polygon2D& polygon)
{
    Texture2D* texture = request.texture;
    if (texture == nullptr)
        return;
    const int textureWidth = texture->GetDataWidth(), textureHeight = texture->GetDataHeight();
    // The pixels under the rectangle, clipped to the texture: nothing outside it is read.
    const Rectf& rect = request.rect;
    // Clamping lets a NaN through, and converting one to int below would be undefined.
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) ||
        !std::isfinite(rect.height))
        return;
    const double x0 = std::clamp<double>(std::floor(double(rect.x)), 0.0, double(textureWidth));
    const double y0 = std::clamp<double>(std::floor(double(rect.y)), 0.0, double(textureHeight));
    // The lower limit x0 keeps the width from going negative. A rectangle from 10.3 with width 5.4
    // covers pixels 10 up to 16, six columns, if the texture is that wide.
    const double x1 = std::clamp<double>(std::ceil(double(rect.x) + rect.width), x0, double(textureWidth));
    const double y1 = std::clamp<double>(std::ceil(double(rect.y) + rect.height), y0, double(textureHeight));
    const int left = int(x0), bottom = int(y0), width = int(x1) - left, height = int(y1) - bottom;

    std::vector<uint8_t> whole(size_t(textureWidth) * size_t(textureHeight) * 4);
    if (!texture->ExtractRGBA32Image(0, whole.data()))
    {
        ErrorStringObject(
            "Sprite outline generation failed - could not read texture pixel data. Did you forget to "
            "make the texture readable?",
            texture->GetInstanceID());
        return;
    }
    std::vector<uint8_t> area(size_t(width) * size_t(height) * 4);
    for (int row = 0; width > 0 && row < height; ++row) // an empty area copies nothing
        std::memcpy(area.data() + size_t(row) * size_t(width) * 4,
                    whole.data() + (size_t(bottom + row) * size_t(textureWidth) + size_t(left)) * 4,
                    size_t(width) * 4);
    whole = {};

    // A negative (or undefined) detail asks for the automatic tolerance.
    const float detail = request.detail;
    // Detail and tolerance run opposite ways: detail 0.25 gives tolerance 0.75, and 1 or more
    // gives 0. NaN fails the comparison and so also selects the automatic value.
    const float tolerance = detail >= 0.0f ? 1.0f - std::min(detail, 1.0f) : -1.0f;
    // The mask is grown by at least one pixel, even when no extrusion is requested.
    const uint32_t dilation = request.extrude == 0 ? 1 : std::min(request.extrude, kMaxDilation);
    OutlineGenerator generator;
    generator.Generate(area.data(), width, height, tolerance, request.alphaTolerance, request.detectHoles,
                       dilation, 1.0f);

    // Traced points count from the crop's lower left corner; subtracting this origin makes them
    // relative to the pivot. For a 64 wide rectangle on whole pixels with no pivot offset, x = 64
    // becomes (64 - 32) / 100 = 0.32 at 100 pixels per unit.
    const float originX = float(width) / 2.0f + request.pivotOffset.x - (rect.x - float(left));
    const float originY = float(height) / 2.0f + request.pivotOffset.y - (rect.y - float(bottom));
    // Reached only once the pixels have been read, so the earlier returns leave the polygon's old
    // paths alone, while a run that finds no outline sets the count to zero.
    polygon.ResizePaths(int(generator.GetPathCount()));
    for (size_t i = 0; i < generator.GetPathCount(); ++i)
    {
        std::vector<Vector2f> points = generator.GetPath(i);
        for (Vector2f& point : points)
            point = Vector2f((point.x - originX) / request.pixelsPerUnit,
                             (point.y - originY) / request.pixelsPerUnit);
        polygon.SetPath(int(i), points.data(), uint32_t(points.size()));
    }
}
