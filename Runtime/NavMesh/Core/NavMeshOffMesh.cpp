// Off-mesh connections at run time: the baked ones of loaded tiles (switching, costs, user IDs, end
// points) and the dynamic ones made between any two points, kept in per-slot pools.

#include <cmath>
#include <cstring>

#include "Runtime/NavMesh/Core/NavAlloc.h"
#include "Runtime/NavMesh/Core/NavGeometry.h"
#include "Runtime/NavMesh/Core/NavMeshTiles.h"

namespace
{
int oppositeSide(int side)
{
    // Directions run around the tile in eighths of a turn, so the opposite is four steps on,
    // wrapped: 7 gives 11 & 7 = 3.
    return (side + 4) & 0x7;
}

// Doubles an index pool (4 when empty) until `wanted` entries are free; the new entries are chained
// in index order in front of the old free list. False when memory is exhausted (nothing changes).
template <class Entry> bool reservePool(Entry*& entries, int32_t& capacity, int32_t& freeHead, int wanted)
{
    // Counting stops at `wanted`, so a long free list is not walked to its end.
    int available = 0;
    for (int32_t i = freeHead; i != -1 && available < wanted; i = entries[i].next)
        ++available;
    if (available >= wanted)
        return true;
    // With capacity 4, one entry free and three wanted, one doubling to 8 gives five free entries
    // and ends the loop.
    int32_t grown = capacity;
    while (grown - capacity + available < wanted)
        grown = grown == 0 ? 4 : grown * 2;
    Entry* bigger = static_cast<Entry*>(dtAlloc(sizeof(Entry) * static_cast<size_t>(grown)));
    if (bigger == nullptr)
        return false;
    // Lists are held together by indices, so they survive the move to the new block. Pointers and
    // references to entries do not, and must be taken after the last reservePool call.
    if (capacity > 0)
        std::memcpy(bigger, entries, sizeof(Entry) * static_cast<size_t>(capacity));
    // Zeroing leaves inUse false in new connection entries, so a reference that happens to name
    // one is not taken for a live connection.
    std::memset(bigger + capacity, 0, sizeof(Entry) * static_cast<size_t>(grown - capacity));
    for (int32_t i = capacity; i < grown; ++i)
        bigger[i].next = i + 1 < grown ? i + 1 : freeHead;
    freeHead = capacity;
    dtFree(entries);
    entries = bigger;
    capacity = grown;
    return true;
}

template <class Entry> int32_t takeEntry(Entry* entries, int32_t& freeHead)
{
    // The free list must not be empty, as -1 would be used as an index; callers reserve with
    // reservePool first.
    const int32_t i = freeHead;
    freeHead = entries[i].next;
    entries[i].next = -1;
    return i;
}

template <class Entry> void chainPool(Entry* entries, int32_t capacity, int32_t& freeHead)
{
    for (int32_t i = 0; i < capacity; ++i)
        entries[i].next = i + 1 < capacity ? i + 1 : -1;
    freeHead = capacity > 0 ? 0 : -1;
}

// Every connection and link of the slot back into its pools.
void releaseAll(dtTileConnections& record)
{
    // Only the pools are reset here. The polygons' list heads still hold old link indices, so each
    // caller also has to set them to -1, or they would run into free links.
    chainPool(record.links, record.linkCapacity, record.linkFree);
    chainPool(record.cons, record.conCapacity, record.conFree);
    for (int32_t i = 0; i < record.conCapacity; ++i)
        record.cons[i].inUse = false;
    record.owned = -1;
}

void prependLink(dtTileConnections& record, int32_t& head, dtPolyRef ref, uint8_t edge, uint8_t side)
{
    // The caller has reserved the link already. The old head becomes the new link's next, so the
    // newest link is met first.
    const int32_t i = takeEntry(record.links, record.linkFree);
    record.links[i] = {ref, head, edge, side, 0, 0};
    head = i;
}

// Unlinks every link of the list that `matches`, back into the record's pool.
template <class Match> void unlinkFromList(dtTileConnections& record, int32_t& head, Match matches)
{
    // `at` points to whichever index names the current link, the list head or the previous link's
    // next, so removing the first link needs no special case.
    int32_t* at = &head;
    while (*at != -1)
    {
        const int32_t i = *at;
        if (matches(record.links[i]))
        {
            *at = record.links[i].next;
            // The list already skips this link, so its next can now carry the free chain. `at`
            // stays where it is, because it already names the following link.
            record.links[i].next = record.linkFree;
            record.linkFree = i;
        }
        else
        {
            at = &record.links[i].next;
        }
    }
}
} // namespace

dtOffMeshConnection* dtNavMesh::offMeshConnectionByRef(dtPolyRef ref, dtPoly** poly) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* found = nullptr;
    if (dtStatusFailed(getTileAndPolyByRef(ref, &tile, &found)) ||
        found->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
        return nullptr;
    // The tile's baked connections occupy a run of polygons starting at offMeshBase, in the order
    // of offMeshCons: with a base of 40, polygon 42 is connection 2.
    const int index = static_cast<int>(found - tile->polys) - tile->header->offMeshBase;
    if (index < 0 || index >= tile->header->offMeshConCount)
        return nullptr;
    if (poly != nullptr)
        *poly = const_cast<dtPoly*>(found);
    return &tile->offMeshCons[index];
}

bool dtNavMesh::getOffMeshConnectionByRef(dtPolyRef ref, const dtOffMeshConnection** con, const dtPoly** poly) const
{
    dtPoly* found = nullptr;
    dtOffMeshConnection* connection = offMeshConnectionByRef(ref, &found);
    if (connection == nullptr)
        return false;
    if (con != nullptr)
        *con = connection;
    if (poly != nullptr)
        *poly = found;
    return true;
}

int dtNavMesh::getOffMeshConnectionIndex(dtPolyRef ref) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (offMeshConnectionByRef(ref, nullptr) == nullptr)
        return -1;
    // The same reference resolved just above, so the status needs no check and both pointers are
    // set.
    getTileAndPolyByRef(ref, &tile, &poly);
    return static_cast<int>(poly - tile->polys) - tile->header->offMeshBase;
}

dtPolyRef dtNavMesh::encodeOffMeshConnectionRef(int tileIndex, int connectionIndex) const
{
    if (tileIndex < 0 || tileIndex >= m_maxTiles || m_tiles[tileIndex].header == nullptr)
        return 0;
    const dtMeshTile* tile = &m_tiles[tileIndex];
    if (connectionIndex < 0 || connectionIndex >= tile->header->offMeshConCount)
        return 0;
    // The inverse of getOffMeshConnectionIndex. The tile's current salt goes in, so the result
    // stops matching once the slot's salt changes.
    return encodePolyId(tile->salt, static_cast<uint32_t>(tileIndex),
                        static_cast<uint32_t>(connectionIndex + tile->header->offMeshBase));
}

dtStatus dtNavMesh::setOffMeshConnectionUserID(dtPolyRef ref, uint32_t userId)
{
    // Covers baked connections only; a dynamic one gets its user ID when it is added, though the
    // getter below reads both kinds.
    dtOffMeshConnection* con = offMeshConnectionByRef(ref, nullptr);
    if (con == nullptr)
        return DT_FAILURE;
    con->userId = userId;
    return DT_SUCCESS;
}

dtStatus dtNavMesh::getOffMeshConnectionUserID(dtPolyRef ref, uint32_t* userId) const
{
    const dtDynamicOffMeshConnection* dynamic = dynamicConnectionByRef(ref);
    const dtOffMeshConnection* con = dynamic != nullptr ? &dynamic->con : offMeshConnectionByRef(ref, nullptr);
    if (con == nullptr || userId == nullptr)
        return DT_FAILURE;
    *userId = con->userId;
    return DT_SUCCESS;
}

dtStatus dtNavMesh::setOffMeshConnectionActive(dtPolyRef ref, int active)
{
    dtPoly* poly = nullptr;
    if (offMeshConnectionByRef(ref, &poly) == nullptr)
        return DT_FAILURE;
    // Only exactly 1 switches on; any other value switches off. The flag is the bit of the
    // polygon's area, so area 3 gives 8, the same encoding addDynamicOffMeshConnection uses.
    if (active == 1)
        poly->flags = 1u << poly->getArea();
    else if (poly->flags != 0)
        poly->flags = 0;
    advanceChangeCounter();
    return DT_SUCCESS;
}

dtStatus dtNavMesh::setOffMeshConnectionCostModifier(dtPolyRef ref, float cost)
{
    dtDynamicOffMeshConnection* dynamic = dynamicConnectionByRef(ref);
    // A dynamic connection is looked up first, then a baked one. Both keep their cost in the same
    // structure, so one assignment below serves either kind.
    dtOffMeshConnection* con = dynamic != nullptr ? &dynamic->con : offMeshConnectionByRef(ref, nullptr);
    if (con == nullptr)
        return DT_FAILURE;
    // Infinite or NaN costs would break the search's ordering: no override instead.
    con->costModifier = cost >= 0.0f && std::isfinite(cost) ? cost : -1.0f;
    advanceChangeCounter();
    return DT_SUCCESS;
}

dtStatus dtNavMesh::getOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, dtPolyRef ref, float* start,
                                                      float* end) const
{
    if (start == nullptr || end == nullptr)
        return DT_FAILURE;
    if (const dtDynamicOffMeshConnection* dynamic = dynamicConnectionByRef(ref))
    {
        uint32_t salt, slot, polyIndex;
        decodePolyId(ref, salt, slot, polyIndex);
        const dtTileConnections& record = m_connections[slot];
        for (int32_t i = dynamic->firstLink; i != -1; i = record.links[i].next)
        {
            if (record.links[i].ref != prevRef)
                continue;
            // Edge 0 marks the link to the start polygon and edge 1 the one to the end polygon, so
            // the link that leads back to prevRef tells the direction of travel. The points
            // returned are those snapped to the mesh, not the ones asked for.
            const bool fromStart = record.links[i].edge == 0;
            dtVcopy(start, fromStart ? dynamic->startOnMesh : dynamic->endOnMesh);
            dtVcopy(end, fromStart ? dynamic->endOnMesh : dynamic->startOnMesh);
            return DT_SUCCESS;
        }
        // A dynamic connection refuses a prevRef it has no link to, whereas the baked branch below
        // falls back to a direction.
        return DT_FAILURE;
    }
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(getTileAndPolyByRef(ref, &tile, &poly)) ||
        poly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
        return DT_FAILURE;
    // An agent coming from anything but the polygon of the start link enters at the end.
    int first = 0;
    // Only the first link with edge 0 decides. Without one, `first` stays 0 and the connection is
    // travelled from its start vertex.
    for (uint32_t i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next)
    {
        if (tile->links[i].edge == 0)
        {
            if (tile->links[i].ref != prevRef)
                first = 1;
            break;
        }
    }
    dtVcopy(start, &tile->verts[poly->verts[first] * 3]);
    dtVcopy(end, &tile->verts[poly->verts[1 - first] * 3]);
    return DT_SUCCESS;
}

void dtNavMesh::freeTileConnections()
{
    // The null test covers a mesh whose records were never allocated or are already freed, so a
    // second call does nothing harmful.
    for (int i = 0; m_connections != nullptr && i < m_maxTiles; ++i)
    {
        dtFree(m_connections[i].polyLinks);
        dtFree(m_connections[i].links);
        dtFree(m_connections[i].cons);
    }
    dtFree(m_connections);
    m_connections = nullptr;
}

void dtNavMesh::resetTileConnections(dtMeshTile* tile, int32_t* polyLinks)
{
    // The record takes ownership of polyLinks, which must hold polyCount entries. The link and
    // connection pools stay with the slot and are reused by its next tile.
    dtTileConnections& record = m_connections[tileIndex(tile)];
    dtFree(record.polyLinks);
    record.polyCount = tile->header->polyCount;
    record.polyLinks = polyLinks;
    for (int32_t i = 0; i < record.polyCount; ++i)
        record.polyLinks[i] = -1;
    // Whatever dynamic connections the slot held are dropped here; they are not carried over to
    // the new tile.
    releaseAll(record);
}

void dtNavMesh::detachDynamicConnections(dtMeshTile* tile)
{
    dtMeshTile* neighbours[32];
    for (int side = 0; side < 8; ++side)
    {
        // Needs the tile's header for its grid position, so this must run before the header is
        // cleared.
        const int count = neighbourTilesAt(tile->header->x, tile->header->y, side, neighbours, 32);
        for (int j = 0; j < count; ++j)
        {
            // Reverse links into connections the removed tile owns carry the direction back to it.
            dtTileConnections& record = m_connections[tileIndex(neighbours[j])];
            // Seen from the neighbour on side 0 the removed tile lies on side 4, the value stored
            // when a two-way connection was added. Links marked DT_NO_SIDE belong to the
            // neighbour's own connections and are kept.
            const uint8_t back = static_cast<uint8_t>(oppositeSide(side));
            for (int32_t p = 0; p < record.polyCount; ++p)
                unlinkFromList(record, record.polyLinks[p], [back](const dtDynamicLink& link) { return link.side == back; });
        }
    }
    dtTileConnections& own = m_connections[tileIndex(tile)];
    // With a count of 0 no polygon index passes the range check in removeDynamicOffMeshConnection,
    // so the freed list is not touched. The pools keep their memory, and resetTileConnections
    // chains them again.
    own.polyCount = 0;
    dtFree(own.polyLinks);
    own.polyLinks = nullptr;
    own.owned = -1;
}

dtDynamicOffMeshConnection* dtNavMesh::dynamicConnectionByRef(dtPolyRef ref) const
{
    // The entry lookup also returns freed entries, which isDynamicOffMeshConnectionLinked needs to
    // recognise a removed connection; other callers want only live ones.
    dtDynamicOffMeshConnection* entry = dynamicConnectionEntry(ref);
    return entry != nullptr && entry->inUse ? entry : nullptr;
}

dtDynamicOffMeshConnection* dtNavMesh::dynamicConnectionEntry(dtPolyRef ref) const
{
    uint32_t salt, slot, polyIndex;
    decodePolyId(ref, salt, slot, polyIndex);
    // The salt is compared too: a connection of a replaced tile must not name another one.
    if (ref == 0 || slot >= static_cast<uint32_t>(m_maxTiles) || m_tiles[slot].header == nullptr ||
        m_tiles[slot].salt != salt)
        return nullptr;
    const dtTileConnections& record = m_connections[slot];
    // Dynamic connections are numbered after the tile's own polygons: with 50 polygons, index 53
    // is cons[3] and anything below 50 is not dynamic.
    if (polyIndex < static_cast<uint32_t>(record.polyCount))
        return nullptr;
    const uint32_t index = polyIndex - static_cast<uint32_t>(record.polyCount);
    return index < static_cast<uint32_t>(record.conCapacity) ? &record.cons[index] : nullptr;
}

const dtDynamicOffMeshConnection* dtNavMesh::getDynamicOffMeshConnection(dtPolyRef ref) const
{
    return dynamicConnectionByRef(ref);
}

dtPolyRef dtNavMesh::addDynamicOffMeshConnection(const float* start, const float* end, uint32_t userId,
                                                 int bidirectional, uint8_t area)
{
    // Areas index the cost table and name a filter bit.
    if (m_tileCount == 0 || start == nullptr || end == nullptr || !dtVisfinite(start) || !dtVisfinite(end) ||
        area >= DT_MAX_AREAS)
        return 0;
    // From here on, everything that can fail comes before the first entry is taken, so returning 0
    // leaves no half-made connection; at most a pool has grown.
    int tx, ty;
    calcTileLoc(start, &tx, &ty);
    dtMeshTile* startTile = tileAt(tx, ty, 0);
    if (startTile == nullptr)
        return 0;
    // The end must lie in the start tile or in one of the eight directions around it, and only
    // layer 0 is considered at either end.
    const int dir = dtClassifyOutsideTile(end, startTile->header->bmin, startTile->header->bmax);
    dtMeshTile* endTile = startTile;
    if (dir != 255)
    {
        endTile = nullptr;
        dtMeshTile* neighbours[32];
        const int count = neighbourTilesAt(startTile->header->x, startTile->header->y, dir, neighbours, 32);
        for (int j = 0; j < count && endTile == nullptr; ++j)
        {
            if (neighbours[j]->header->layer == 0)
                endTile = neighbours[j];
        }
        if (endTile == nullptr)
            return 0;
    }
    const float r = startTile->header->walkableRadius, c = startTile->header->walkableClimb;
    const float ext[3] = {r, c, r};
    float startOnMesh[3], endOnMesh[3];
    const dtPolyRef startRef = findNearestPolyInTile(startTile, start, ext, startOnMesh);
    const dtPolyRef endRef = findNearestPolyInTile(endTile, end, ext, endOnMesh);
    if (startRef == 0 || endRef == 0)
        return 0;
    // Each snapped point must stay within a circle of the walkable radius and within the climb
    // height. With r at 0.5, a shift of 0.4 in both x and z gives 0.32 against 0.25 and is
    // refused.
    if (dtVdist2DSqr(startOnMesh, start) > r * r || std::fabs(startOnMesh[1] - start[1]) > c ||
        dtVdist2DSqr(endOnMesh, end) > r * r || std::fabs(endOnMesh[1] - end[1]) > c)
        return 0;

    dtTileConnections& record = m_connections[tileIndex(startTile)];
    dtTileConnections& endRecord = m_connections[tileIndex(endTile)];
    const bool reverse = bidirectional == 1;
    // Three links live in the start tile: connection to start polygon, connection to end polygon,
    // and start polygon to connection. A two-way connection adds one from the end polygon, stored
    // in the end tile's pool, which may be the same pool.
    const int startLinks = 3 + (reverse && &endRecord == &record ? 1 : 0);
    if (!reservePool(record.cons, record.conCapacity, record.conFree, 1) ||
        !reservePool(record.links, record.linkCapacity, record.linkFree, startLinks) ||
        (reverse && &endRecord != &record && !reservePool(endRecord.links, endRecord.linkCapacity, endRecord.linkFree, 1)))
        return 0;
    // The reference must fit the polygon field.
    const uint64_t polyIndex = static_cast<uint64_t>(record.polyCount) + static_cast<uint64_t>(record.conFree);
    // With 8 polygon bits the last usable index is 255; 250 polygons and free entry 6 give 256,
    // which would spill into the tile's part of the reference.
    if (polyIndex >= (uint64_t(1) << m_polyBits))
        return 0;

    // Takes the very entry polyIndex was computed from, so nothing may take or free a connection
    // between the two steps.
    const int32_t index = takeEntry(record.cons, record.conFree);
    dtDynamicOffMeshConnection& con = record.cons[index];
    // One field serves two lists: `next` chains the slot's owned connections while in use and the
    // free entries otherwise.
    con.next = record.owned;
    con.inUse = true;
    record.owned = index;
    dtVcopy(&con.con.pos[0], start);
    dtVcopy(&con.con.pos[3], end);
    con.con.rad = r;
    con.con.costModifier = -1.0f;
    con.con.poly = 0;
    con.con.flags = static_cast<uint8_t>(bidirectional);
    con.con.side = static_cast<uint8_t>(dir);
    con.con.userId = userId;
    con.firstLink = -1;
    dtVcopy(con.startOnMesh, startOnMesh);
    dtVcopy(con.endOnMesh, endOnMesh);
    con.flags = 1u << area;
    con.area = area;

    const dtPolyRef ref = getTileRef(startTile) | static_cast<dtPolyRef>(polyIndex);
    // The edge values 0 and 1 are what getOffMeshConnectionPolyEndPoints later reads to tell start
    // from end.
    prependLink(record, con.firstLink, startRef, 0, DT_NO_SIDE);
    prependLink(record, con.firstLink, endRef, 1, DT_NO_SIDE);
    const uint32_t polyMask = (1u << m_polyBits) - 1;
    prependLink(record, record.polyLinks[startRef & polyMask], ref, 0, DT_NO_SIDE);
    // A one-way connection leaves no link on its end polygon, so it cannot be found from there.
    // Across tiles the link stores the direction back to the start tile, by which
    // detachDynamicConnections finds it when that tile goes.
    if (reverse)
        prependLink(endRecord, endRecord.polyLinks[endRef & polyMask], ref, 1,
                    dir == 255 ? DT_NO_SIDE : static_cast<uint8_t>(oppositeSide(dir)));
    advanceChangeCounter();
    return ref;
}

void dtNavMesh::removeDynamicOffMeshConnection(dtPolyRef ref)
{
    dtDynamicOffMeshConnection* con = dynamicConnectionByRef(ref);
    if (con == nullptr)
        return;
    uint32_t salt, slot, polyIndex;
    decodePolyId(ref, salt, slot, polyIndex);
    dtTileConnections& record = m_connections[slot];
    const int32_t index = static_cast<int32_t>(con - record.cons);
    // Only a connection the slot still owns: removing twice must not free an entry twice.
    int32_t* owner = &record.owned;
    // Stops at the index that names this entry, so the same pointer can unlink it from the owned
    // list further down.
    while (*owner != -1 && *owner != index)
        owner = &record.cons[*owner].next;
    if (*owner == -1)
        return;

    // First the links on the polygons at both ends are removed, found through the connection's own
    // links. Those must stay intact until this loop is done and are freed only afterwards.
    for (int32_t i = con->firstLink; i != -1; i = record.links[i].next)
    {
        uint32_t landSalt, landSlot, landPoly;
        decodePolyId(record.links[i].ref, landSalt, landSlot, landPoly);
        // An end tile removed since: its polygon lists are gone with it.
        if (landSlot >= static_cast<uint32_t>(m_maxTiles) || m_tiles[landSlot].salt != landSalt ||
            landPoly >= static_cast<uint32_t>(m_connections[landSlot].polyCount))
            continue;
        dtTileConnections& land = m_connections[landSlot];
        unlinkFromList(land, land.polyLinks[landPoly], [ref](const dtDynamicLink& link) { return link.ref == ref; });
    }
    while (con->firstLink != -1)
    {
        const int32_t i = con->firstLink;
        con->firstLink = record.links[i].next;
        record.links[i].next = record.linkFree;
        record.linkFree = i;
    }
    *owner = con->next;
    con->inUse = false;
    // The owned list has already been joined past this entry, so `next` is free to carry the free
    // chain. The entry goes to the front and is the next one handed out, so a later connection in
    // this tile can get the same reference value.
    con->next = record.conFree;
    record.conFree = index;
    advanceChangeCounter();
}

void dtNavMesh::resetDynamicOffMeshConnections()
{
    for (int s = 0; s < m_maxTiles; ++s)
    {
        dtTileConnections& record = m_connections[s];
        // Pools and list heads are reset together, as a head left behind would point at a link
        // that is free again. No memory is released.
        releaseAll(record);
        for (int32_t p = 0; p < record.polyCount; ++p)
            record.polyLinks[p] = -1;
    }
}

bool dtNavMesh::isDynamicOffMeshConnectionLinked(dtPolyRef polyRef, dtPolyRef connectionRef) const
{
    // A removed connection links nothing; a polygon's or a tile's own connection is always linked.
    if (const dtDynamicOffMeshConnection* entry = dynamicConnectionEntry(connectionRef); entry != nullptr && !entry->inUse)
        return false;
    if (dynamicConnectionByRef(connectionRef) == nullptr || dynamicConnectionByRef(polyRef) != nullptr)
        return true;
    // Clearing the polygon bits turns the polygon reference into one for its tile.
    const dtMeshTile* tile = getTileByRef(polyRef & ~((1u << m_polyBits) - 1));
    if (tile == nullptr || tile->header == nullptr)
        return false;
    // Only links stored on the polygon count, so the end polygon of a one-way connection gives
    // false.
    for (const dtDynamicLink* link = getFirstDynamicLink(tile, polyRef); link != nullptr;
         link = getNextDynamicLink(tile, link))
    {
        if (link->ref == connectionRef)
            return true;
    }
    return false;
}

const dtDynamicLink* dtNavMesh::getFirstDynamicLink(const dtMeshTile* tile, dtPolyRef ref) const
{
    if (tile == nullptr || tile->header == nullptr)
        return nullptr;
    const dtTileConnections& record = m_connections[tileIndex(tile)];
    const uint32_t polyIndex = ref & ((1u << m_polyBits) - 1);
    int32_t first = -1;
    // One call serves both directions of the search: a polygon index gives the links to its
    // connections, an index past the polygons gives a connection's links to its two ends.
    if (polyIndex < static_cast<uint32_t>(record.polyCount))
    {
        first = record.polyLinks[polyIndex];
    }
    else
    {
        const uint32_t index = polyIndex - static_cast<uint32_t>(record.polyCount);
        if (index >= static_cast<uint32_t>(record.conCapacity))
            return nullptr;
        first = record.cons[index].firstLink;
    }
    return first != -1 ? &record.links[first] : nullptr;
}

const dtDynamicLink* dtNavMesh::getNextDynamicLink(const dtMeshTile* tile, const dtDynamicLink* link) const
{
    // The tile must be the one the link came from, because next is an index into that slot's pool.
    // Adding a connection may move the pool, so a link pointer must not be kept across it.
    const dtTileConnections& record = m_connections[tileIndex(tile)];
    return link->next != -1 ? &record.links[link->next] : nullptr;
}
