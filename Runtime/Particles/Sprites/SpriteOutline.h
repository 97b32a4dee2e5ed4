#pragma once
// The sprite outline generator: traces the pixels under a sprite's rectangle into closed outlines (outer
// contours round every pixel above an alpha tolerance, grown by a few pixels, and optionally the holes
// inside), thins them to fewer vertices under a detail setting and hands them to a 2D polygon in local units.

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/ObjectModel/Math/Vector2.h"

#include <cstdint>
#include <vector>

class Polygon2D;
class Texture2D;

// A packed grid of bits, row-major; cells outside read false and ignore writes.
class BitMask2D
{
public:
    BitMask2D(int width, int height);
    bool Get(int x, int y) const;
    void Set(int x, int y, bool value);
    void Toggle(int x, int y);
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    // The first set cell in row-major order; false when none is set.
    bool FindFirstSet(int& x, int& y) const;

private:
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }
    int m_Width;
    int m_Height;
    std::vector<uint32_t> m_Bits;
};

struct OutlinePoint
{
    float x = 0.0f, y = 0.0f;
    float normalX = 0.0f, normalY = 0.0f;
    int32_t convexity = 0; // +1 or -1; -1 marks a convex corner of a counter-clockwise outline
    float accumulatedCost = 0.0f;
    float removalCost = 0.0f; // -1: not removable
    float moveAmount = 0.0f;
};
static_assert(sizeof(OutlinePoint) == 32, "an outline point is eight words");

class OutlinePath
{
public:
    // A traced contour of corner points, reduced to its runs and moved out along its normals by offset.
    void Build(const std::vector<OutlinePoint>& traced, int gridWidth, int gridHeight, char sign, float area,
               float offset);
    // Thins the built points toward n × (1 - tolerance) of them; outer paths are clipped to their bounds.
    void Simplify(float tolerance);

    const std::vector<OutlinePoint>& GetPoints() const { return m_Points; }
    std::vector<OutlinePoint>& GetPointsForEdit() { return m_Points; }
    char GetSign() const { return m_Sign; }
    bool IsHole() const { return m_Sign == '-'; }
    float GetArea() const { return m_Area; }

private:
    void ReduceContour(float offset);
    void SplitRun(uint32_t u, uint32_t w, std::vector<uint32_t>& kept) const;
    void ComputeNormal(uint32_t i);
    void ComputeBounds();
    void ComputeConvexity(uint32_t i);
    void ComputeConcaveRemovalCost(uint32_t i);
    void ComputeConvexRemovalCost(uint32_t i);
    bool RemoveCheapestVertex();
    bool SegmentCrossesPath(const Vector2f& a, const Vector2f& b) const;
    void ClipToBounds();
    uint32_t Previous(uint32_t i) const { return i == 0 ? uint32_t(m_Points.size()) - 1 : i - 1; }
    uint32_t Next(uint32_t i) const { return i + 1 == m_Points.size() ? 0 : i + 1; }

    std::vector<OutlinePoint> m_Points;
    int m_GridWidth = 0;
    int m_GridHeight = 0;
    char m_Sign = '+';
    float m_Area = 0.0f;
    float m_MinX = 0.0f, m_MinY = 0.0f, m_MaxX = 0.0f, m_MaxY = 0.0f;
    std::vector<OutlinePoint> m_BasePoints;
    std::vector<uint32_t> m_Dirty;
};

class OutlineGenerator
{
public:
    // Traces the w × h RGBA32 pixels; a negative tolerance chooses one from the outlines found.
    void Generate(const uint8_t* pixels, int width, int height, float tolerance, uint8_t alphaTolerance,
                  bool detectHoles, uint32_t dilation, float contourOffset);
    size_t GetPathCount() const { return m_Paths.size(); }
    const OutlinePath& GetPathRecord(size_t index) const { return m_Paths[index]; }
    // The path's points without those (nearly) on the segment joining their neighbours.
    std::vector<Vector2f> GetPath(size_t index) const;

private:
    bool FindNextContour(BitMask2D& work, const BitMask2D& image, std::vector<OutlinePoint>& points,
                         char& sign, float& area) const;
    float ComputeAutoTolerance(float totalArea) const;

    std::vector<OutlinePath> m_Paths;
};

// What one outline request reads of its sprite.
struct SpriteOutlineRequest
{
    PPtr<Texture2D> texture;
    float pixelsPerUnit = 100.0f;
    Rectf rect{0.0f, 0.0f, 0.0f, 0.0f};
    Vector2f pivotOffset{0.0f, 0.0f};
    float detail = 0.25f;
    uint8_t alphaTolerance = 0;
    bool detectHoles = false;
    uint32_t extrude = 0;
};

// The whole run: the polygon gets one path per outline, or is left alone when the pixels cannot be read.
void GenerateSpriteOutline(const SpriteOutlineRequest& request, Polygon2D& polygon);

// The city-block distance of each pixel of the w × h mask to the nearest set one.
std::vector<uint32_t> ComputeManhattanDistances(const std::vector<bool>& mask, int width, int height);
// The direction code from a to b (0 to 7), -1 when they are the same point.
int ContourDirection(const Vector2f& a, const Vector2f& b);
