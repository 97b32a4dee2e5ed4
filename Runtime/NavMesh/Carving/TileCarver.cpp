/*
 * Keeps the mesh's tiles in step with the obstacles by cutting them again whenever an obstacle
 * changes, moves away or is removed. Update collects the changed records and the footprints they
 * left, TilePass picks the tiles these touch, and ReplaceTile builds new data and swaps it in.
 * Cutting starts from the baked tile, not from the one in the mesh, so earlier cuts do not pile up
 * and a tile with no obstacles left returns to its baked form. Slots whose replacement failed are
 * remembered and tried again on later updates. Records are addressed by index, and each owner
 * holds its index as its handle.
 */
#include "Runtime/NavMesh/Carving/TileCarver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/NavMesh/Carving/CarvedTileData.h"
#include "Runtime/NavMesh/Core/NavAlloc.h"
#include "Runtime/NavMesh/Core/NavMeshTiles.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

namespace
{
// cos(10°): a box axis this close to a world axis bounds the hull along it.
constexpr float kCoveredAxisCosine = 0.9848077f;
// Squared, so that axis lengths can be compared without a root: an axis shorter than 0.0001 counts
// as collapsed.
constexpr float kMinAxisLengthSqr = 0.0001f * 0.0001f;

// There is no room check: BuildCarveHull adds 6 box planes and at most 6 world-axis planes,
// exactly CarveHull::kMaxPlanes.
void AddPlane(CarveHull& hull, const Vector3f& normal, float offset)
{
    float* plane = hull.planes[hull.planeCount++];
    plane[0] = normal.x;
    plane[1] = normal.y;
    plane[2] = normal.z;
    plane[3] = offset;
}

// The corner of the agent box [-R, R] x [0, H] x [-R, R] farthest along n.
Vector3f AgentCorner(const Vector3f& n, float radius, float height)
{
    // A downward normal is moved by the full height and an upward one not at all, so the grown
    // hull reaches one agent height below the obstacle and stops at its top. For n = (0, -1, 0)
    // and height 2 the y offset is -2; x and z then drop out of the dot product.
    return Vector3f(n.x < 0.0f ? -radius : radius, n.y < 0.0f ? -height : 0.0f,
                    n.z < 0.0f ? -radius : radius);
}

template <class T> T* Section(unsigned char*& cursor, int count)
{
    T* section = reinterpret_cast<T*>(cursor);
    cursor += sizeof(T) * static_cast<size_t>(count);
    return section;
}

// Stamps a link put on the baked connections (its identity, cost and activation) live in the
// tile's data: the replacement keeps them.
void KeepOffMeshStamps(const dtMeshTile& current, const dtMeshTile& replacement)
{
    // Connections are paired by index, which works because carving copies them in order. With
    // different counts the pairing would mean nothing, so the replacement keeps its own values.
    const int count = current.header->offMeshConCount;
    if (count != replacement.header->offMeshConCount)
        return;
    for (int i = 0; i < count; ++i)
    {
        dtOffMeshConnection& to = replacement.offMeshCons[i];
        const dtOffMeshConnection& from = current.offMeshCons[i];
        to.userId = from.userId;
        to.costModifier = from.costModifier;
        // The polygon index of the same connection usually differs between the two tiles, since
        // carving changes the number of ground polygons before it. Each is tested against its own
        // tile.
        const int fromPoly = from.poly, toPoly = to.poly;
        if (fromPoly < current.header->polyCount && toPoly < replacement.header->polyCount)
            replacement.polys[toPoly].flags = current.polys[fromPoly].flags;
    }
}
} // namespace

MinMaxAABB ComputeCarveFootprint(const CarveShape& shape)
{
    // The local box is centred on the origin with the shape's extents. The result is its
    // world-axis box without any agent growth, which is added by the tile box and by the hull.
    AABB box;
    TransformAABBCorners(AABB(Vector3f::zero, shape.extents), shape.localToWorld, box);
    return MinMaxAABB(box);
}

MinMaxAABB ComputeCarveTileBox(const dtMeshTile& tile)
{
    const dtMeshHeader& h = *tile.header;
    // Footprints are not grown by the agent, so the tile is instead: with a radius of 0.5, an
    // obstacle ending 0.3 outside the border still reaches this tile with its hull.
    const float r = h.walkableRadius;
    return MinMaxAABB(Vector3f(h.bmin[0] - r, h.bmin[1], h.bmin[2] - r),
                      Vector3f(h.bmax[0] + r, h.bmax[1] + r, h.bmax[2] + r));
}

bool CarveBoxesOverlap(const MinMaxAABB& a, const MinMaxAABB& b)
{
    // An empty box stands for an obstacle that cuts nothing, so it must match no tile. The
    // comparisons below are strict, so boxes that merely touch do not overlap either.
    if (a.IsEmpty() || b.IsEmpty())
        return false;
    const Vector3f ca = a.GetCenter(), cb = b.GetCenter(), ea = a.GetExtent(), eb = b.GetExtent();
    return std::fabs(ca.x - cb.x) < ea.x + eb.x && std::fabs(ca.y - cb.y) < ea.y + eb.y &&
           std::fabs(ca.z - cb.z) < ea.z + eb.z;
}

bool CompareCarveObstacles(const CarveObstacleRecord& a, const CarveObstacleRecord& b)
{
    // Hulls are cut in this order, and record indices change when RemoveObstacle moves records, so
    // sorting by position makes the order independent of them. At equal positions the larger box
    // comes first: extents (1, 1, 1) with 3 precede (1, 1, 0.5) with 2.25.
    const Matrix4x4f& ma = a.shape.localToWorld;
    const Matrix4x4f& mb = b.shape.localToWorld;
    if (ma[12] != mb[12])
        return ma[12] < mb[12];
    if (ma[14] != mb[14])
        return ma[14] < mb[14];
    if (ma[13] != mb[13])
        return ma[13] < mb[13];
    return SqrMagnitude(a.shape.extents) > SqrMagnitude(b.shape.extents);
}

bool BuildCarveHull(const CarveShape& shape, const MinMaxAABB& footprint, const float* centre, float radius,
                    float height, CarveHull& hull)
{
    // All planes are relative to the tile centre, like the positions in the CarvePolySet they cut.
    // On a false return the hull may be partly filled and must not be used.
    hull.planeCount = 0;
    const Matrix4x4f& m = shape.localToWorld;
    const Vector3f c(centre);
    const Vector3f t = Vector3f(m[12], m[13], m[14]) - c;
    bool covered[3] = {};
    for (int k = 0; k < 3; ++k)
    {
        const Vector3f axis(m.GetPtr() + 4 * k);
        const float lengthSqr = SqrMagnitude(axis);
        // Written as a negated comparison so that a NaN length is rejected together with a
        // collapsed axis.
        if (!(lengthSqr >= kMinAxisLengthSqr))
            return false;
        const Vector3f a = axis / std::sqrt(lengthSqr);
        const float e = shape.extents[k];
        // The unnormalized axis carries the scale, so axis * e is the real half size. For axis (2,
        // 0, 0), e = 0.5, t.x = 3 and radius 0.5, the two points lie at x = 1.5 and 4.5, and the
        // planes become -x + 1.5 <= 0 and x - 4.5 <= 0.
        const Vector3f lowPoint = t - axis * e + AgentCorner(-a, radius, height);
        const Vector3f highPoint = t + axis * e + AgentCorner(a, radius, height);
        AddPlane(hull, -a, -Dot(-a, lowPoint));
        AddPlane(hull, a, -Dot(a, highPoint));
        // A tilted box grown along its own axes sticks out too far at its corners, so directions
        // it does not cover get world-axis planes below. Turned 45° about y, its x and z
        // components are about 0.707, so x and z stay uncovered and the hull ends with 10 planes.
        for (int w = 0; w < 3; ++w)
            covered[w] = covered[w] || std::fabs(a[w]) > kCoveredAxisCosine;
    }
    const Vector3f low = footprint.GetMin() - c, high = footprint.GetMax() - c;
    if (!covered[0])
    {
        // Holds x at or above low.x - radius; the next plane holds it at or below high.x + radius.
        AddPlane(hull, Vector3f(-1, 0, 0), low.x - radius);
        AddPlane(hull, Vector3f(1, 0, 0), -(high.x + radius));
    }
    if (!covered[1])
    {
        // The same growth as in AgentCorner: one agent height below the footprint, nothing above
        // it.
        AddPlane(hull, Vector3f(0, -1, 0), low.y - height);
        AddPlane(hull, Vector3f(0, 1, 0), -high.y);
    }
    if (!covered[2])
    {
        AddPlane(hull, Vector3f(0, 0, -1), low.z - radius);
        AddPlane(hull, Vector3f(0, 0, 1), -(high.z + radius));
    }
    return true;
}

bool MakeCarveTileView(unsigned char* data, int size, dtMeshTile& view)
{
    // Validation has to come first, since the header's counts decide where every pointer below
    // lands. The view points into data without owning it, so data must outlive the view.
    if (dtStatusFailed(dtValidateTileData(data, size)))
        return false;
    view = {};
    dtMeshHeader* header = reinterpret_cast<dtMeshHeader*>(data);
    unsigned char* cursor = data + sizeof(dtMeshHeader);
    // The order of these sections is the blob's layout and must match BuildCarvedTileData. The
    // tree sits between the detail triangles and the connections, and takes no bytes in a carved
    // tile.
    view.verts = Section<float>(cursor, header->vertCount * 3);
    view.polys = Section<dtPoly>(cursor, header->polyCount);
    view.links = Section<dtLink>(cursor, header->maxLinkCount);
    view.detailMeshes = Section<dtPolyDetail>(cursor, header->detailMeshCount);
    view.detailVerts = Section<float>(cursor, header->detailVertCount * 3);
    view.detailTris = Section<dtDetailTri>(cursor, header->detailTriCount);
    view.bvTree = header->bvNodeCount > 0 ? Section<dtBVNode>(cursor, header->bvNodeCount) : nullptr;
    view.offMeshCons = Section<dtOffMeshConnection>(cursor, header->offMeshConCount);
    view.header = header;
    view.data = data;
    view.dataSize = size;
    return true;
}

unsigned char* CarveTile(const dtMeshTile& tile, int count, const Matrix4x4f* matrices,
                         const Vector3f* extents, const MinMaxAABB* footprints, int& size)
{
    // Null with size 0 means either that nothing was cut or that carving failed; ReplaceTile uses
    // the uncut copy in both cases.
    size = 0;
    if (count == 0 || tile.header == nullptr)
        return nullptr;
    const dtMeshHeader& h = *tile.header;
    const float centre[3] = {(h.bmin[0] + h.bmax[0]) * 0.5f, (h.bmin[1] + h.bmax[1]) * 0.5f,
                             (h.bmin[2] + h.bmax[2]) * 0.5f};
    const float width = h.bmax[0] - h.bmin[0];
    // The weld step is 1 / trunc(16384 / width): zero for wider tiles.
    if (!(width > 0.0f && width <= kMaxCarvedTileWidth) || !std::isfinite(centre[0]) ||
        !std::isfinite(centre[1]) || !std::isfinite(centre[2]))
    {
        ErrorStringFormat(
            "NavMesh carving failed. Tile width %g is outside what carving handles (at most %g)",
            static_cast<double>(width), static_cast<double>(kMaxCarvedTileWidth));
        return nullptr;
    }
    // Welding needs every vertex on the grid within int range (and its snapped point finite).
    CarvePolySet set(width * (1.0f / 16384.0f));
    // Half the grid limit leaves a margin before coordinates would be clamped. A tile 16 units
    // wide has a step of 1/1024, so vertices may lie up to 524288 units from the centre.
    const float reach = 0.5f * kCarveGridLimit * set.GetQuantum();
    for (int i = 0; i < h.vertCount * 3; ++i)
    {
        // The negated test also refuses a NaN coordinate; i % 3 selects the matching component of
        // the centre.
        if (!(std::fabs(tile.verts[i] - centre[i % 3]) <= reach))
        {
            ErrorStringFormat("NavMesh carving failed. A tile vertex lies too far from the tile (%g)",
                              static_cast<double>(tile.verts[i]));
            return nullptr;
        }
    }
    std::vector<CarveHull> hulls;
    hulls.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        CarveShape shape = {matrices[i], extents[i]};
        CarveHull hull;
        // An obstacle with a collapsed axis is skipped and the others still cut, so there may be
        // fewer hulls than obstacles.
        if (BuildCarveHull(shape, footprints[i], centre, h.walkableRadius, h.walkableHeight, hull))
            hulls.push_back(hull);
    }
    const bool filled = FillCarvePolySetFromTile(&tile, set, centre);
    // No polygon was cut, which is not an error: the baked tile can be used as it is, with its
    // tree.
    if (filled && !set.CarveByHulls(hulls.data(), static_cast<int>(hulls.size())))
        return nullptr;
    if (!filled || set.HasOverflowed())
    {
        // 16-bit indices: a set this large cannot be written, so the tile stays uncut.
        ErrorStringFormat("NavMesh carving failed. Too many vertices created (more than %i)",
                          CarvePolySet::kMaxVertices);
        return nullptr;
    }
    // Must precede the build, which relies on dense vertex indices and connected neighbours.
    set.Finalize();
    return BuildCarvedTileData(size, set, tile, centre);
}

TileCarver::~TileCarver()
{
    // Owners must still be alive here; resetting their index leaves none holding a handle into the
    // destroyed records.
    for (CarveObstacleRecord& record : m_Records)
        record.owner->SetCarvingIndex(-1);
}

void TileCarver::AddObstacle(NavMeshObstacle& obstacle, int& handle)
{
    // The handle is the record's index. The footprint starts empty, so the first update has no
    // vacated area to restore for this obstacle.
    handle = static_cast<int>(m_Records.size());
    CarveObstacleRecord record = {};
    record.footprint = MinMaxAABB();
    record.owner = &obstacle;
    m_Records.push_back(record);
}

void TileCarver::RemoveObstacle(int& handle)
{
    const int removed = handle;
    handle = -1;
    if (removed < 0 || removed >= static_cast<int>(m_Records.size()))
        return;
    // The tiles under the removed obstacle are restored on the next update, when its record no
    // longer exists, so the footprint is kept apart from it.
    if (!m_Records[static_cast<size_t>(removed)].footprint.IsEmpty())
        m_VacatedFootprints.push_back(m_Records[static_cast<size_t>(removed)].footprint);
    if (removed + 1 < static_cast<int>(m_Records.size()))
    {
        // The last record fills the gap and its owner learns the new index. Removing 1 from
        // records 0 to 3 moves record 3 to index 1; removing the last one moves nothing.
        m_Records[static_cast<size_t>(removed)] = m_Records.back();
        m_Records[static_cast<size_t>(removed)].owner->SetCarvingIndex(removed);
    }
    m_Records.pop_back();
}

bool TileCarver::Update()
{
    const NavMeshSettings* settings = GetNavMeshSettings();
    const NavMesh* asset = settings != nullptr ? settings->GetNavMesh() : nullptr;
    dtNavMesh* mesh = asset != nullptr ? asset->GetInternalNavMesh() : nullptr;
    // Without a mesh nothing is consumed: vacated footprints and pending obstacle changes wait for
    // a later call.
    if (mesh == nullptr)
        return false;
    return Update(*mesh, asset->GetMeshData().data(), asset->GetMeshData().size());
}

bool TileCarver::Update(dtNavMesh& mesh, const unsigned char* set, size_t setSize)
{
    // Slot numbers mean something for one mesh only, so failures noted for another mesh are
    // dropped.
    if (&mesh != m_Mesh)
    {
        m_FailedSlots.clear();
        m_Mesh = &mesh;
    }
    std::vector<int> changed;
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        CarveObstacleRecord& record = m_Records[i];
        if (!record.owner->NeedsCarveUpdate())
            continue;
        // Saved before the footprint is overwritten: an obstacle moving from tile A to tile B must
        // restore A through this list and cut B through the changed one.
        if (!record.footprint.IsEmpty())
            m_VacatedFootprints.push_back(record.footprint);
        if (record.owner->GetCarveData(record.shape))
            record.footprint = ComputeCarveFootprint(record.shape);
        else
        {
            // A shape that is not finite cuts nothing.
            record.shape = {};
            record.footprint = MinMaxAABB();
        }
        changed.push_back(static_cast<int>(i));
    }
    // A failed slot alone is enough to run the pass, which is how it gets retried while no
    // obstacle moves.
    if (changed.empty() && m_VacatedFootprints.empty() && m_FailedSlots.empty())
        return false;
    const bool replaced = TilePass(mesh, set, setSize, changed);
    // Can be cleared even if a replacement failed, because that slot is now in m_FailedSlots and
    // is retried without a footprint.
    m_VacatedFootprints.clear();
    return replaced;
}

bool TileCarver::TilePass(dtNavMesh& mesh, const unsigned char* set, size_t setSize,
                          const std::vector<int>& changed)
{
    bool replaced = false;
    std::vector<int> gathered;
    // Every slot: one emptied by a failed swap has no header and is judged by its baked tile.
    for (int slot = 0; slot < mesh.getMaxTiles(); ++slot)
    {
        const dtMeshTile* tile = mesh.getTile(slot);
        const bool failed =
            std::find(m_FailedSlots.begin(), m_FailedSlots.end(), slot) != m_FailedSlots.end();
        dtMeshTile bakedView = {};
        dtMeshHeader bakedHeader;
        // An empty slot not noted as failed is skipped. For a failed one the baked header supplies
        // the bounds; bakedView has no other pointers and serves the box test alone.
        if (tile->header == nullptr)
        {
            const unsigned char* baked = nullptr;
            int bakedSize = 0;
            if (!failed || setSize > static_cast<size_t>(INT32_MAX) ||
                dtStatusFailed(dtGetSetTileData(set, static_cast<int>(setSize), slot, &baked, &bakedSize)) ||
                static_cast<size_t>(bakedSize) < sizeof(dtMeshHeader))
                continue;
            std::memcpy(&bakedHeader, baked, sizeof(bakedHeader));
            bakedView.header = &bakedHeader;
            tile = &bakedView;
        }
        const MinMaxAABB tileBox = ComputeCarveTileBox(*tile);
        bool carve = false;
        for (int index : changed)
            carve = carve || CarveBoxesOverlap(m_Records[static_cast<size_t>(index)].footprint, tileBox);
        bool touched = carve || failed;
        for (size_t i = 0; i < m_VacatedFootprints.size() && !touched; ++i)
            touched = CarveBoxesOverlap(m_VacatedFootprints[i], tileBox);
        if (!touched)
            continue;
        // Every overlapping obstacle is gathered, not just the changed ones, because cutting
        // restarts from the baked tile and would otherwise lose the holes of those that stayed
        // put.
        gathered.clear();
        for (size_t i = 0; i < m_Records.size(); ++i)
            if (CarveBoxesOverlap(m_Records[i].footprint, tileBox))
                gathered.push_back(static_cast<int>(i));
        std::sort(gathered.begin(), gathered.end(),
                  [this](int a, int b) {
                      return CompareCarveObstacles(m_Records[static_cast<size_t>(a)],
                                                   m_Records[static_cast<size_t>(b)]);
                  });
        // The call stands left of || on purpose: the other way round, the first success would skip
        // all further replacements.
        replaced = ReplaceTile(mesh, slot, set, setSize, gathered) || replaced;
    }
    return replaced;
}

// New data first (the baked tile, cut by the obstacles), then the swap: the current tile goes only
// when its replacement is ready and accepted by every check the mesh makes before it changes.
bool TileCarver::ReplaceTile(dtNavMesh& mesh, int slot, const unsigned char* set, size_t setSize,
                             const std::vector<int>& obstacles)
{
    const unsigned char* baked = nullptr;
    int bakedSize = 0;
    unsigned char* copy = nullptr;
    dtMeshTile bakedView;
    // A copy is needed because the mesh takes ownership of the blob it is given, while the baked
    // set must stay intact for later cuts. The size is tested first since it is passed as an int.
    if (setSize <= static_cast<size_t>(INT32_MAX) &&
        dtStatusSucceed(dtGetSetTileData(set, static_cast<int>(setSize), slot, &baked, &bakedSize)))
        copy = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(bakedSize)));
    if (copy != nullptr)
        std::memcpy(copy, baked, static_cast<size_t>(bakedSize));
    if (copy == nullptr || !MakeCarveTileView(copy, bakedSize, bakedView))
    {
        dtFree(copy);
        // The current tile has not been touched yet and stays in the mesh until a retry succeeds.
        NoteFailedSlot(slot, true);
        return false;
    }

    unsigned char* data = copy;
    int size = bakedSize;
    if (!obstacles.empty())
    {
        std::vector<Matrix4x4f> matrices;
        std::vector<Vector3f> extents;
        std::vector<MinMaxAABB> footprints;
        for (int index : obstacles)
        {
            const CarveObstacleRecord& record = m_Records[static_cast<size_t>(index)];
            matrices.push_back(record.shape.localToWorld);
            extents.push_back(record.shape.extents);
            footprints.push_back(record.footprint);
        }
        int carvedSize = 0;
        unsigned char* carved = CarveTile(bakedView, static_cast<int>(obstacles.size()), matrices.data(),
                                          extents.data(), footprints.data(), carvedSize);
        dtMeshTile carvedView;
        // A polygon's index must fit the bits the mesh reserves for it in its ids: 12 bits allow
        // 4096 polygons. If the carved tile does not pass, the uncut copy goes in.
        if (carved != nullptr && MakeCarveTileView(carved, carvedSize, carvedView) &&
            static_cast<uint64_t>(carvedView.header->polyCount) <= (uint64_t(1) << mesh.getPolyBits()))
        {
            data = carved;
            size = carvedSize;
            // The view has to follow data, because KeepOffMeshStamps writes through it into the
            // blob that is about to be added.
            bakedView = carvedView;
        }
        else if (carved != nullptr)
        {
            ErrorStringFormat(
                "NavMesh carving failed. The mesh cannot take the carved tile %d; it stays uncut", slot);
            dtFree(carved);
        }
    }
    if (data != copy)
        dtFree(copy);

    const dtMeshTile* current = mesh.getTile(slot);
    // The reference makes addTile reuse this very slot. For an empty slot it is composed from the
    // slot's salt; otherwise it is read from the tile before removal.
    dtTileRef ref = mesh.encodePolyId(current->salt, static_cast<uint32_t>(slot), 0);
    const bool removed = current->header != nullptr;
    if (removed)
    {
        // Must run before removeTile, which can free the data the stamps are read from.
        KeepOffMeshStamps(*current, bakedView);
        ref = mesh.getTileRef(current);
        mesh.removeTile(ref, nullptr, nullptr);
    }
    // Only exhausted memory fails here; the slot stays empty until a later update fills it.
    if (dtStatusFailed(mesh.addTile(data, size, DT_TILE_FREE_DATA, ref, nullptr)))
    {
        // After a failed add the blob still belongs to this method; after a successful one the
        // mesh frees it. Returning removed reports that the mesh changed even though the slot is
        // now empty.
        dtFree(data);
        NoteFailedSlot(slot, true);
        return removed;
    }
    NoteFailedSlot(slot, false);
    return true;
}

void TileCarver::NoteFailedSlot(int slot, bool failed)
{
    // Each slot is listed at most once, so the error below is logged when a slot first fails and
    // not on every retry.
    const auto found = std::find(m_FailedSlots.begin(), m_FailedSlots.end(), slot);
    if (!failed)
    {
        if (found != m_FailedSlots.end())
            m_FailedSlots.erase(found);
        return;
    }
    if (found != m_FailedSlots.end())
        return;
    m_FailedSlots.push_back(slot);
    ErrorStringFormat("NavMesh carving could not restore tile %d; it is tried again on the next update",
                      slot);
}
