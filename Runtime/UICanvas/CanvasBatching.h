#pragma once
// The canvas batcher: orders a canvas's render entries into layers so that nothing is drawn over
// what it should lie under, merges neighbours with the same material and texture into batches, and
// writes the batches as sub-meshes of meshes named "BatchedMesh" of fewer than 65536 vertices each,
// vertices transformed into root-canvas space and tinted in one pass.

#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/BaseClasses/OwnedObject.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/UICanvas/CanvasRenderData.h"

#include <cstdint>
#include <map>
#include <vector>

class PropertyOverrideBlock;

struct RenderEntrySortKey
{
    int32_t depth; // -1: not drawn
    int32_t entryPosition;
    int32_t orderIndex;
    int32_t material;
    int32_t texture;
};

// The entries of a batch are consecutive in drawing order: either entryCount entries from firstEntry
// on, or, with entryPositions, the render-list entries at those positions of list.
struct CanvasBatch
{
    int32_t vertexCount;
    const CanvasRenderEntry* firstEntry;
    int32_t entryCount;
    bool drawable; // false for a nested-canvas placeholder
    const int32_t* entryPositions = nullptr;
    const CanvasRenderEntry* list = nullptr;

    const CanvasRenderEntry& Entry(int32_t e) const
    {
        return entryPositions != nullptr ? list[entryPositions[e]] : firstEntry[e];
    }
};

// Where a drawn entry's vertices went in the last build: the record and the first vertex there.
struct CanvasEntryPlacement
{
    int32_t meshIndex = -1;
    int32_t firstVertex = 0;
};

// One batched mesh and, per sub-mesh, what draws it. Owns the mesh and the property blocks.
struct CanvasBatchMesh
{
    std::vector<int32_t> subMeshMaterials;
    std::vector<PropertyOverrideBlock*> subMeshProperties; // "_MainTex" of the batch, or null
    // Hidden; a destroy of every object (or a script's) may take it first, and a build makes another.
    OwnedObject<Mesh> mesh;
    std::vector<uint8_t> subMeshSkip; // 1: the next nested canvas draws here

    size_t GetSubMeshCount() const { return subMeshMaterials.size(); }
};

using CanvasBatchMeshMap = std::map<int32_t, CanvasBatchMesh>;

// The most vertices a batched mesh may hold, so that 16-bit indices reach them all.
inline constexpr int32_t kMaxCanvasMeshVertices = 65535;

namespace CanvasBatchBuilder
{
// Rebuilds every batched mesh of a canvas from its entries, writing the records' meshes again in
// place; count 0 leaves record 0 an empty mesh, and records past the last one used keep no mesh.
// With placements, records where each drawn entry's vertices went (-1 for the others).
void Rebuild(const CanvasRenderEntry* entries, int32_t count, float canvasAlpha, CanvasBatchMeshMap& map,
             std::vector<CanvasEntryPlacement>* placements = nullptr);
// Writes the colours of one drawn entry again where the last build placed it, for an entry whose
// colour or group alpha alone changed; false when the entry has no place (rebuild instead).
bool Retint(const CanvasRenderEntry& entry, const CanvasEntryPlacement& placement, float canvasAlpha,
            CanvasBatchMeshMap& map);
// Deletes every record's mesh, property blocks and per-sub-mesh lists; the keys stay.
void ClearBatchMeshes(CanvasBatchMeshMap& map);
// The mesh's bounds, or a zero box without a mesh.
AABB GetBatchMeshBounds(const CanvasBatchMesh& record);
// The drawn entries in drawing order into out (count entries of room; none when null), and their
// list positions into positions when given; answers their number.
int32_t SortRenderEntries(const CanvasRenderEntry* entries, int32_t count, CanvasRenderEntry* out,
                          int32_t* positions = nullptr);
// The layer of each entry in list order (-1 for one not drawn).
void ComputeBatchDepths(const CanvasRenderEntry* entries, int32_t count, int32_t* depths);
// Fills one record's mesh and arrays from consecutive batches (placing their entries, when asked,
// under the record's mesh index).
void Build(const CanvasBatch* batches, int32_t count, CanvasBatchMesh& record, float canvasAlpha,
           int32_t meshIndex = 0, std::vector<CanvasEntryPlacement>* placements = nullptr);
// The 8-bit colour of a float channel: below 0 is 0, above 1 is 255, else rounded.
inline uint8_t ColorChannelToByte(float value)
{
    if (!(value >= 0.0f))
        return 0;
    if (value > 1.0f)
        return 255;
    return uint8_t(int(value * 255.0f + 0.5f));
}
}
