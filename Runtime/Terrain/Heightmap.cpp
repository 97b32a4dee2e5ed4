/*
 * Holds a terrain's square grid of 16-bit samples and derives heights, normals, patch data, render
 * vertices and physics samples from it. A grid enters through SetHeights or by loading, and
 * CheckAfterLoad must pass it before patch code runs, because patch reads index without clamping.
 * Patch errors double as the work list: an infinite error marks a patch that
 * RecomputeInvalidPatches has to fill. Point queries clamp instead, so they accept coordinates
 * outside the grid. The physics field is a separate copy of the samples, refreshed through
 * UpdatePhysics, which then rebuilds the linked colliders.
 */
#include "Runtime/Terrain/Heightmap.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include <emmintrin.h>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/ObjectModel/BaseClasses/IPhysics.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Physics/Collider.h"

namespace
{
// Marks a patch whose data must be recomputed. Infinity compares equal to itself, so a plain
// comparison finds it, which NaN would not allow.
constexpr float kStalePatch = std::numeric_limits<float>::infinity();

// The extra sample closes the last cell: level 0 gives 17 samples for 16 cells, level 3 gives 16 *
// 8 + 1 = 129.
int SideForLevels(int levels)
{
    return Heightmap::kPatchCells * (1 << levels) + 1;
}

// A sample coordinate a script may hand in: NaN reads as 0 and values beyond any grid are pulled in
// before the conversion to int, so moderately out-of-range values keep their clamped reads.
float ClampSampleCoordinate(float f)
{
    // 2^24, up to which a float holds every whole number exactly. It also leaves room in an int
    // for the + 1 that callers add to reach the next sample.
    constexpr float kLimit = 16777216.0f;
    // True for NaN alone. std::clamp would pass NaN through, and converting it to int is
    // undefined.
    if (!(f == f))
        return 0.0f;
    return std::clamp(f, -kLimit, kLimit);
}
} // namespace

Heightmap::~Heightmap()
{
    // The colliders' shapes stand on the field: they go first. Each unlinks itself as it cleans up.
    const std::vector<Collider*> colliders = m_Colliders;
    // The walk uses the copy because unlinking erases from m_Colliders and would invalidate its
    // iterators.
    for (Collider* collider : colliders)
        collider->Cleanup();
    m_Colliders.clear();
    if (m_HeightField == nullptr)
        return;
    if (IPhysics* physics = GetIPhysics())
        physics->ReleaseHeightField(m_HeightField);
    m_HeightField = nullptr;
}

// Goes through SetHeights so that the patch data is rebuilt with the grid. Levels 2, for example,
// gives 65 * 65 = 4225 zero samples.
void Heightmap::ResetFlat(int levels)
{
    levels = std::clamp(levels, 0, kMaxLevels);
    const int side = SideForLevels(levels);
    SetHeights(levels, std::vector<int16_t>(static_cast<size_t>(side) * side, 0));
}

// A sample count that doesn't fit the levels is refused by the check, which leaves a flat 17 x 17
// grid: levels 1 needs 33 * 33 = 1089 samples. The physics field keeps its former samples until
// UpdatePhysics is called.
void Heightmap::SetHeights(int levels, const std::vector<int16_t>& heights)
{
    m_Heights = heights;
    SetStoredSize(SideForLevels(levels), SideForLevels(levels), levels);
    // Emptied patch data is recomputed by the check.
    m_PrecomputedError.clear();
    CheckAfterLoad("heightmap", 0);
}

void Heightmap::SetStoredSize(int width, int height, int levels)
{
    m_Width = width;
    m_Height = height;
    m_Levels = levels;
}

bool Heightmap::CheckAfterLoad(std::string_view assetName, int instanceID)
{
    // Tested first, as SideForLevels shifts by the level: the && below keeps a negative or huge
    // stored level away from that shift.
    const bool levelsValid = m_Levels >= 0 && m_Levels <= kMaxLevels;
    const bool gridValid = levelsValid && m_Width == SideForLevels(m_Levels) && m_Height == m_Width &&
                           m_Heights.size() == static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height);
    if (!gridValid)
    {
        // A string_view need not end in a null character, which %s relies on, so the name is
        // copied.
        const std::string name(assetName);
        ErrorStringObjectFormat(
            instanceID,
            "Terrain data '%s' has a heightmap of %d x %d with %zu samples and %d levels; a "
            "heightmap is square with 16 * 2^levels + 1 samples a side. Using a flat terrain "
            "instead.",
            name.c_str(), m_Width, m_Height, m_Heights.size(), m_Levels);
        // Level 0 is the smallest valid grid: 289 zero samples and a single patch.
        const int side = SideForLevels(0);
        m_Heights.assign(static_cast<size_t>(side) * side, 0);
        SetStoredSize(side, side, 0);
        RecomputeAllPatches();
        return false;
    }
    // Only the lengths are compared, so stored patch values of the right count are kept as loaded.
    // SetHeights relies on this test too: its cleared error list can't match a count of at least
    // 1.
    const size_t patches = static_cast<size_t>(GetPatchCount());
    if (m_PrecomputedError.size() != patches || m_MinMaxPatchHeights.size() != patches)
        RecomputeAllPatches();
    return true;
}

// Marks every patch stale and lets RecomputeInvalidPatches fill them. The list of changed indices
// is of no use here and is dropped.
void Heightmap::RecomputeAllPatches()
{
    const size_t patches = static_cast<size_t>(GetPatchCount());
    m_PrecomputedError.assign(patches, kStalePatch);
    m_MinMaxPatchHeights.assign(patches, {0.0f, 0.0f});
    std::vector<int> changed;
    RecomputeInvalidPatches(changed);
}

// Reads without clamping, so x and z must lie inside the grid. With a y scale of 600, sample 16383
// gives 16383 * 600 / 32766 = 300.
float Heightmap::SampleWorldHeight(int x, int z) const
{
    return static_cast<float>(m_Heights[SampleIndex(x, z)]) * m_Scale.y / kMaxSampleValue;
}

float Heightmap::GetHeight(int x, int z) const
{
    // An asset made from code has no grid until its heights are set.
    if (m_Heights.empty())
        return 0.0f;
    x = std::clamp(x, 0, m_Width - 1);
    z = std::clamp(z, 0, m_Height - 1);
    return SampleWorldHeight(x, z);
}

namespace
{
// The height within a cell from its raw samples (h00, h01, h10, h11, as the grid stores them) and
// fractions a, b: the samples made world heights together, each exactly as SampleWorldHeight makes
// it, and the cell split on its (x, z)-(x + 1, z + 1) diagonal.
float HeightmapHeightInCell(__m128i samples, float scaleY, float a, float b)
{
    // Multiplies before dividing, as SampleWorldHeight does. Another order could round differently
    // and make the two disagree at grid points.
    const __m128 h = _mm_div_ps(_mm_mul_ps(_mm_cvtepi32_ps(samples), _mm_set1_ps(scaleY)),
                                _mm_set1_ps(Heightmap::kMaxSampleValue));
    // Both triangles' slopes at once: (h10 - h00, h11 - h10) below the diagonal (a > b), (h11 - h01,
    // h01 - h00) above it. The side is picked rather than branched on, as it is a coin toss for
    // scattered points.
    const __m128 slopes = _mm_sub_ps(_mm_shuffle_ps(h, h, _MM_SHUFFLE(1, 3, 3, 2)),
                                     _mm_shuffle_ps(h, h, _MM_SHUFFLE(0, 1, 2, 0)));
    // Points with a == b take the upper triangle. Either choice gives h00 + a * (h11 - h00) on the
    // diagonal, so the surface has no step there.
    const __m128 aOverB = _mm_cmpgt_ss(_mm_set_ss(a), _mm_set_ss(b));
    const __m128 lower = _mm_shuffle_ps(aOverB, aOverB, _MM_SHUFFLE(0, 0, 0, 0));
    // Lanes 0 and 1 hold the lower triangle's slopes; movehl brings the upper triangle's down from
    // lanes 2 and 3 before the mask selects one pair.
    const __m128 picked =
        _mm_or_ps(_mm_and_ps(lower, slopes), _mm_andnot_ps(lower, _mm_movehl_ps(slopes, slopes)));
    const float slopeA = _mm_cvtss_f32(picked);
    const float slopeB = _mm_cvtss_f32(_mm_shuffle_ps(picked, picked, _MM_SHUFFLE(1, 1, 1, 1)));
    // With h00 = 10, h01 = 20, h10 = 14, h11 = 30, a = 0.75 and b = 0.25, the lower slopes are 4
    // and 16, giving 10 + 3 + 4 = 17.
    return _mm_cvtss_f32(h) + a * slopeA + b * slopeB;
}

// Two neighbouring samples of a column, (z, z + 1), widened to 32 bits: one read, as a grid stores
// them side by side.
__m128i HeightmapSamplePair(const int16_t* column)
{
    // memcpy allows a column pointer that is only 2-byte aligned and avoids reading int16_t
    // storage through an int pointer.
    int32_t pair;
    std::memcpy(&pair, column, sizeof(pair));
    return _mm_cvtsi32_si128(pair);
}

// Sign-extends the samples (h00, h01) and (h10, h11) to the four 32-bit lanes HeightmapHeightInCell takes.
__m128i HeightmapCellSamples(__m128i column0, __m128i column1)
{
    // Doubling each 16-bit sample puts a copy in the upper half of its lane, and the arithmetic
    // shift then brings it down with its sign: -2 becomes 0xFFFEFFFE, then 0xFFFFFFFE, which is -2
    // again.
    const __m128i packed = _mm_unpacklo_epi32(column0, column1);
    return _mm_srai_epi32(_mm_unpacklo_epi16(packed, packed), 16);
}

// As static_cast<int>, but NaN and values beyond int give INT_MIN rather than undefined behaviour.
int HeightmapTruncate(float f)
{
    return _mm_cvttss_si32(_mm_set_ss(f));
}
} // namespace

float Heightmap::GetInterpolatedHeight(float u, float v) const
{
    // An asset made from code has no grid until its heights are set.
    if (m_Heights.empty())
        return 0.0f;
    // Scaled by cells, not samples: on a grid 33 samples wide, u = 0.51 gives 16.32, which is cell
    // 16 and fraction 0.32.
    const float fx = u * static_cast<float>(m_Width - 1);
    const float fz = v * static_cast<float>(m_Height - 1);
    const int ix = HeightmapTruncate(fx);
    const int iz = HeightmapTruncate(fz);
    // A negative index, including the INT_MIN that stands for NaN, turns into a huge unsigned
    // value, so one comparison per axis tests both ends. The strict bound on side - 1 keeps the
    // reads of ix + 1 and iz + 1 inside the grid.
    if (static_cast<unsigned>(ix) < static_cast<unsigned>(m_Width - 1) &&
        static_cast<unsigned>(iz) < static_cast<unsigned>(m_Height - 1))
    {
        // A cell inside the grid, where most calls land: its corners need no clamping.
        const int16_t* corner = m_Heights.data() + SampleIndex(ix, iz);
        // Columns are m_Height samples long, so corner + m_Height is the same z at x + 1.
        return HeightmapHeightInCell(
            HeightmapCellSamples(HeightmapSamplePair(corner), HeightmapSamplePair(corner + m_Height)),
            m_Scale.y, fx - static_cast<float>(ix), fz - static_cast<float>(iz));
    }
    // The last row or column, beyond the grid, or NaN: coordinates pulled in and reads clamped.
    const float cx = ClampSampleCoordinate(fx);
    const float cz = ClampSampleCoordinate(fz);
    const int jx = static_cast<int>(cx);
    const int jz = static_cast<int>(cz);
    // Returns raw samples rather than world heights, so both paths end in the same arithmetic. At
    // u = 1 on a 17-sample side, jx is 16 and the read at 17 falls back to 16, giving the edge
    // height.
    const auto sample = [this](int x, int z)
    {
        x = std::clamp(x, 0, m_Width - 1);
        z = std::clamp(z, 0, m_Height - 1);
        return static_cast<int>(m_Heights[SampleIndex(x, z)]);
    };
    return HeightmapHeightInCell(
        _mm_setr_epi32(sample(jx, jz), sample(jx, jz + 1), sample(jx + 1, jz), sample(jx + 1, jz + 1)),
        m_Scale.y, cx - static_cast<float>(jx), cz - static_cast<float>(jz));
}

namespace
{
// Each gradient is a 1-2-1 weighted difference across two cells, so it totals 8 times the height
// change per sample; the 8 in y balances that. A rise of 1 per sample with a spacing of 2 gives
// (-4, 8, 0) before normalising, a slope of one half. The reader h decides what happens outside
// the grid.
template <class ReadHeight> Vector3f SobelNormal(int x, int z, const Vector3f& scale, const ReadHeight& h)
{
    const float gx = h(x + 1, z - 1) + 2.0f * h(x + 1, z) + h(x + 1, z + 1) - h(x - 1, z - 1) -
                     2.0f * h(x - 1, z) - h(x - 1, z + 1);
    const float gz = h(x - 1, z + 1) + 2.0f * h(x, z + 1) + h(x + 1, z + 1) - h(x - 1, z - 1) -
                     2.0f * h(x, z - 1) - h(x + 1, z - 1);
    return Normalize(Vector3f(-gx / scale.x, 8.0f, -gz / scale.z));
}

// A linked terrain whose asset is gone counts as no neighbour, so reads stay on the current map
// and are clamped there.
bool Usable(const HeightmapNeighbourhood* links)
{
    return links != nullptr && links->heightmap != nullptr;
}
} // namespace

// Reads past the border repeat the edge sample through GetHeight's clamp. An empty grid reads as
// height 0 everywhere and gives a normal pointing straight up.
Vector3f Heightmap::ComputeNormal(int x, int z) const
{
    return SobelNormal(x, z, m_Scale, [this](int sx, int sz) { return GetHeight(sx, sz); });
}

Vector3f Heightmap::ComputeNormalAcrossNeighbours(int x, int z, const HeightmapNeighbourhood* links) const
{
    if (links == nullptr)
        return ComputeNormal(x, z);
    using Link = const HeightmapNeighbourhood* HeightmapNeighbourhood::*;
    // The reader starts again from this terrain for each sample, since map and at change as it
    // crosses borders.
    return SobelNormal(
        x, z, m_Scale,
        [this, links](int sx, int sz)
        {
            const Heightmap* map = this;
            const HeightmapNeighbourhood* at = links;
            // One axis of the rule. The edge row is shared: sample -1 of a terrain is sample side - 2 of
            // the neighbour before it, sample side of a terrain is sample 1 of the neighbour after it.
            auto cross = [&map, &at](int& coordinate, Link before, Link after, int32_t Heightmap::*side)
            {
                // The map is switched before its side is read, so the shift uses the neighbour's
                // size: with 33 samples, -1 becomes -1 + 32 = 31.
                if (coordinate < 0 && Usable(at->*before))
                {
                    at = at->*before;
                    map = at->heightmap;
                    coordinate += map->*side - 1;
                }
                if (coordinate >= map->*side && Usable(at->*after))
                {
                    // Here the shift comes before the switch, as it needs the size of the terrain
                    // being left: 33 becomes 33 + 1 - 33 = 1.
                    coordinate += 1 - map->*side;
                    at = at->*after;
                    map = at->heightmap;
                }
            };
            // x is resolved first and z then follows the links of the terrain reached. A corner
            // sample at (-1, -1) is therefore read from the bottom neighbour of the left
            // neighbour. An axis without a usable link keeps its coordinate, and GetHeight clamps
            // it.
            cross(sx, &HeightmapNeighbourhood::left, &HeightmapNeighbourhood::right, &Heightmap::m_Width);
            cross(sz, &HeightmapNeighbourhood::bottom, &HeightmapNeighbourhood::top, &Heightmap::m_Height);
            return map->GetHeight(sx, sz);
        });
}

// Blends the normals of the cell's four corners bilinearly, without the diagonal split used for
// heights. Fractions a = 0.25 and b = 0.5 give weights 0.375, 0.125, 0.375 and 0.125. Neighbouring
// terrains are not consulted.
Vector3f Heightmap::GetInterpolatedNormal(float u, float v) const
{
    const float fx = ClampSampleCoordinate(u * static_cast<float>(m_Width - 1));
    const float fz = ClampSampleCoordinate(v * static_cast<float>(m_Height - 1));
    const int ix = static_cast<int>(fx);
    const int iz = static_cast<int>(fz);
    const float a = fx - static_cast<float>(ix);
    const float b = fz - static_cast<float>(iz);
    const Vector3f blended =
        ComputeNormal(ix, iz) * ((1.0f - a) * (1.0f - b)) + ComputeNormal(ix + 1, iz) * (a * (1.0f - b)) +
        ComputeNormal(ix, iz + 1) * ((1.0f - a) * b) + ComputeNormal(ix + 1, iz + 1) * (a * b);
    // A weighted mean of differing unit vectors is shorter than 1, so its length has to be
    // restored.
    return Normalize(blended);
}

// Counts cells rather than samples: 33 samples at a spacing of 2 span 64 units. The y part is the
// height of sample value kMaxSampleValue, not of the highest sample present.
Vector3f Heightmap::GetSize() const
{
    return Vector3f(m_Scale.x * static_cast<float>(m_Width - 1), m_Scale.y,
                    m_Scale.z * static_cast<float>(m_Height - 1));
}

// Sums 4^k for k from 0 to levels in closed form. Levels 2 has 16 + 4 + 1 = 21 patches, and (64 -
// 1) / 3 = 21.
int Heightmap::PatchCountForLevels(int levels)
{
    return static_cast<int>(((int64_t{1} << (2 * (levels + 1))) - 1) / 3);
}

// Patches are stored finest level first, row by row within a level. With 2 levels, patch (1, 0) of
// level 1 is at 1 + 16 = 17, and the single top patch is last at 16 + 4 = 20. The coordinates are
// not checked.
int Heightmap::GetPatchIndex(int x, int y, int level) const
{
    int index = x + y * (1 << (m_Levels - level));
    for (int i = 0; i < level; ++i)
        index += 1 << (2 * (m_Levels - i));
    return index;
}

float Heightmap::GetPrecomputedError(int x, int y, int level) const
{
    return m_PrecomputedError[static_cast<size_t>(GetPatchIndex(x, y, level))];
}

// The stored range is a fraction of the y scale, so the current scale is applied here. At level 1
// and a spacing of 1, patch x = 1 spans 32 to 64. AABB takes the centre and the half size.
AABB Heightmap::GetPatchBounds(int x, int y, int level) const
{
    const auto [lowest, highest] = m_MinMaxPatchHeights[static_cast<size_t>(GetPatchIndex(x, y, level))];
    const float n = static_cast<float>(kPatchCells * (1 << level));
    const Vector3f min(static_cast<float>(x) * n * m_Scale.x, lowest * m_Scale.y,
                       static_cast<float>(y) * n * m_Scale.z);
    const Vector3f max(static_cast<float>(x + 1) * n * m_Scale.x, highest * m_Scale.y,
                       static_cast<float>(y + 1) * n * m_Scale.z);
    return AABB((min + max) * 0.5f, (max - min) * 0.5f);
}

namespace
{
// The stride is in bytes, so the vertex streams may be interleaved in one buffer.
template <class T> T* StridedElement(T* base, size_t stride, int k)
{
    return reinterpret_cast<T*>(reinterpret_cast<char*>(base) + stride * static_cast<size_t>(k));
}

// The 17 x 17 world heights of a patch, G[i][j] with i along x and j along z.
template <class ReadSample> std::vector<float> PatchGrid(int x, int y, int level, const ReadSample& read)
{
    std::vector<float> grid(static_cast<size_t>(Heightmap::kPatchSize) * Heightmap::kPatchSize);
    // Neighbouring patches share their edge samples: at level 1, i = 16 of patch 0 and i = 0 of
    // patch 1 both read sample 32.
    const int step = 1 << level;
    for (int i = 0; i < Heightmap::kPatchSize; ++i)
        for (int j = 0; j < Heightmap::kPatchSize; ++j)
            grid[static_cast<size_t>(i * Heightmap::kPatchSize + j)] =
                read((x * Heightmap::kPatchCells + i) * step, (y * Heightmap::kPatchCells + j) * step);
    return grid;
}
} // namespace

// Measures how far the patch's coarse 17 x 17 grid, interpolated bilinearly, strays from the
// full-resolution samples beneath it. Level 0 uses every sample, so its error is 0 without any
// work.
float Heightmap::ComputeMaximumHeightError(int x, int y, int level) const
{
    if (level == 0)
        return 0.0f;
    const std::vector<float> grid =
        PatchGrid(x, y, level, [this](int sx, int sz) { return SampleWorldHeight(sx, sz); });
    const int step = 1 << level;
    const int n = kPatchCells * step;
    const float toGrid = 1.0f / static_cast<float>(kPatchSize * step);
    const auto g = [&grid](int i, int j) { return grid[static_cast<size_t>(i * kPatchSize + j)]; };
    float maxError = 0.0f;
    for (int i = 0; i <= n; ++i)
    {
        // Apart from rounding this is i / step: at level 1, i = 3 falls at 1.5, halfway between
        // grid columns 1 and 2.
        const float gx = static_cast<float>(i) * toGrid * static_cast<float>(kPatchSize);
        const int ix = std::min(static_cast<int>(gx), kPatchCells);
        // On the far edge ix is already 16, so the next column is held there instead of reading
        // past the grid.
        const int ix1 = std::min(ix + 1, kPatchCells);
        const float a = gx - static_cast<float>(ix);
        for (int j = 0; j <= n; ++j)
        {
            const float gz = static_cast<float>(j) * toGrid * static_cast<float>(kPatchSize);
            const int iz = std::min(static_cast<int>(gz), kPatchCells);
            const int iz1 = std::min(iz + 1, kPatchCells);
            const float b = gz - static_cast<float>(iz);
            const float lower = g(ix, iz) + a * (g(ix1, iz) - g(ix, iz));
            const float upper = g(ix, iz1) + a * (g(ix1, iz1) - g(ix, iz1));
            const float interpolated = lower + b * (upper - lower);
            const float actual = GetHeight(x * n + i, y * n + j);
            maxError = std::max(maxError, std::fabs(interpolated - actual));
        }
    }
    return maxError;
}

// Covers the 289 samples the patch uses at its level. Dividing by the y scale keeps the range
// valid when the scale changes, as GetPatchBounds multiplies it back.
std::pair<float, float> Heightmap::ComputeMinMax(int x, int y, int level) const
{
    const std::vector<float> grid =
        PatchGrid(x, y, level, [this](int sx, int sz) { return SampleWorldHeight(sx, sz); });
    const auto [lowest, highest] = std::minmax_element(grid.begin(), grid.end());
    return {*lowest / m_Scale.y, *highest / m_Scale.y};
}

// Visits patches in storage order, so changed comes out in ascending index order. Each computed
// error replaces the infinite marker, so a second call skips the patch.
void Heightmap::RecomputeInvalidPatches(std::vector<int>& changed)
{
    changed.clear();
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int patches = 1 << (m_Levels - level);
        for (int y = 0; y < patches; ++y)
            for (int x = 0; x < patches; ++x)
            {
                const int index = GetPatchIndex(x, y, level);
                if (m_PrecomputedError[static_cast<size_t>(index)] != kStalePatch)
                    continue;
                m_PrecomputedError[static_cast<size_t>(index)] = ComputeMaximumHeightError(x, y, level);
                m_MinMaxPatchHeights[static_cast<size_t>(index)] = ComputeMinMax(x, y, level);
                changed.push_back(index);
            }
    }
}

// Vertices run along z first, then x, the order in which the grid stores its samples. x and y must
// name a patch that exists at this level, since heights are read unclamped. Normals use directly
// adjacent samples at every level, not ones a step apart.
void Heightmap::FillPatchVertices(Vector3f* positions, size_t positionStride, Vector3f* normals,
                                  size_t normalStride, float* uvs, size_t uvStride, int x, int y, int level,
                                  const HeightmapNeighbourhood* links) const
{
    const int step = 1 << level;
    const float width = static_cast<float>(m_Width - 1);
    const float height = static_cast<float>(m_Height - 1);
    for (int i = 0; i < kPatchSize; ++i)
        for (int j = 0; j < kPatchSize; ++j)
        {
            const int k = i * kPatchSize + j;
            const int sx = (x * kPatchCells + i) * step;
            const int sz = (y * kPatchCells + j) * step;
            *StridedElement(positions, positionStride, k) =
                Vector3f(static_cast<float>(sx) * m_Scale.x, SampleWorldHeight(sx, sz),
                         static_cast<float>(sz) * m_Scale.z);
            float* uv = StridedElement(uvs, uvStride, k);
            // Texture coordinates cover the whole terrain rather than the patch: with 33 samples a
            // side, patch x = 1 at level 0 and i = 8 gives 16 / 32 + 8 / 32 = 0.75.
            uv[0] = static_cast<float>(x * kPatchCells * step) / width + static_cast<float>(i * step) / width;
            uv[1] =
                static_cast<float>(y * kPatchCells * step) / height + static_cast<float>(j * step) / height;
            *StridedElement(normals, normalStride, k) = ComputeNormalAcrossNeighbours(sx, sz, links);
        }
}

uint32_t Heightmap::PhysicsSampleWord(int16_t height, int materialIndex)
{
    // Seven bits keep the lower material field clear of the flag in bit 23, so an index of 128
    // wraps to 0.
    const uint32_t material = static_cast<uint32_t>(materialIndex) & 0x7Fu;
    // The height passes through uint16_t so that a negative one doesn't spread its sign over the
    // material bits. Height -2 with material 3 gives 0x0383FFFE.
    return static_cast<uint32_t>(static_cast<uint16_t>(height)) | material << 16 | material << 24 |
           kTessellationFlag;
}

std::vector<uint32_t> Heightmap::MakePhysicsSamples(int materialIndex) const
{
    std::vector<uint32_t> samples(m_Heights.size());
    for (size_t i = 0; i < m_Heights.size(); ++i)
        samples[i] = PhysicsSampleWord(m_Heights[i], materialIndex);
    return samples;
}

// Rows run along x and columns along z, matching the storage order. The description only points at
// samples, so the vector must outlive its use.
PhysicsKit::HeightFieldDesc Heightmap::MakeHeightFieldDesc(const std::vector<uint32_t>& samples) const
{
    PhysicsKit::HeightFieldDesc desc;
    desc.nbRows = static_cast<uint32_t>(m_Width);
    desc.nbColumns = static_cast<uint32_t>(m_Height);
    desc.format = PhysicsKit::kHeightFieldS16TessellatedMaterials;
    desc.sampleStride = sizeof(uint32_t);
    desc.samples = samples.data();
    desc.convexEdgeThreshold = 4.0f;
    desc.verticalExtent = 0.0f;
    desc.thickness = 0.0f;
    desc.flags = 0;
    return desc;
}

// Without a physics module or samples nothing is made, so this returns null and the next call
// tries again.
PhysicsKit::HeightField* Heightmap::GetNxHeightField()
{
    if (m_HeightField == nullptr)
        MakeOrReloadHeightField();
    return m_HeightField;
}

int Heightmap::GetMaterialIndex() const
{
    const PhysicMaterial* material = m_DefaultPhysicMaterial;
    if (material == nullptr || material->GetKitMaterialIndex() == kNoKitMaterial)
        return 0;
    return material->GetKitMaterialIndex();
}

void Heightmap::UpdatePhysics()
{
    // The field is refreshed before the colliders are rebuilt, so their shapes are made from the
    // new samples.
    MakeOrReloadHeightField();
    // Each rebuild unlinks the collider and links it again at the front: walk a copy.
    const std::vector<Collider*> colliders = m_Colliders;
    for (Collider* collider : colliders)
        collider->Create(nullptr);
}

void Heightmap::LinkCollider(Collider* collider)
{
    // Removing the collider first keeps it from being listed twice; linking one again moves it to
    // the front.
    UnlinkCollider(collider);
    m_Colliders.insert(m_Colliders.begin(), collider);
}

// Does nothing for a collider that isn't linked, which LinkCollider relies on for new ones.
void Heightmap::UnlinkCollider(Collider* collider)
{
    m_Colliders.erase(std::remove(m_Colliders.begin(), m_Colliders.end(), collider), m_Colliders.end());
}

void Heightmap::MakeOrReloadHeightField()
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr || m_Heights.empty())
        return;
    // The samples live only for the kit call, which copies them.
    const std::vector<uint32_t> samples = MakePhysicsSamples(GetMaterialIndex());
    const PhysicsKit::HeightFieldDesc desc = MakeHeightFieldDesc(samples);
    // Reloading keeps the same field object, so pointers obtained from GetNxHeightField still
    // refer to it.
    if (m_HeightField != nullptr)
        m_HeightField->LoadFromDesc(desc);
    else
        m_HeightField = static_cast<PhysicsKit::HeightField*>(physics->CreateHeightField(&desc));
}
