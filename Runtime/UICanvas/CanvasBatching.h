#pragma once
// The canvas batcher: orders a canvas's render entries into layers so that nothing is drawn over
// what it should lie under, merges neighbours with the same material and texture into batches, and
// writes the batches as sub-meshes of meshes named "BatchedMesh" of fewer than 65536 vertices each,
// vertices transformed into root-canvas space and tinted in one pass.

#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/UICanvas/CanvasRenderData.h"

#include <cstdint>
#include <map>
#include <vector>

class Mesh;
class PropertyOverrideBlock;

struct RenderEntrySortKey
{
    int32_t depth; // -1: not drawn
    int32_t entryPosition;
    int32_t orderIndex;
    int32_t material;
    int32_t texture;
};

struct CanvasBatch
{
    int32_t vertexCount;
    const CanvasRenderEntry* firstEntry; // into the sorted copy
    int32_t entryCount;
    bool drawable; // false for a nested-canvas placeholder
};

// One batched mesh and, per sub-mesh, what draws it. Owns the mesh and the property blocks.
struct CanvasBatchMesh
{
    std::vector<int32_t> subMeshMaterials;
    std::vector<PropertyOverrideBlock*> subMeshProperties; // "_MainTex" of the batch, or null
    Mesh* mesh = nullptr;
    std::vector<uint8_t> subMeshSkip; // 1: the next nested canvas draws here

    size_t GetSubMeshCount() const { return subMeshMaterials.size(); }
};

using CanvasBatchMeshMap = std::map<int32_t, CanvasBatchMesh>;

// The most vertices a batched mesh may hold, so that 16-bit indices reach them all.
inline constexpr int32_t kMaxCanvasMeshVertices = 65535;

namespace CanvasBatchBuilder
{
// Rebuilds every batched mesh of a canvas from its entries; count 0 leaves record 0 an empty mesh.
void Rebuild(const CanvasRenderEntry* entries, int32_t count, float canvasAlpha, CanvasBatchMeshMap& map);
// Deletes every record's mesh and property blocks and its material list; keys and skip flags stay.
void ClearBatchMeshes(CanvasBatchMeshMap& map);
// The mesh's bounds, or a zero box without a mesh.
AABB GetBatchMeshBounds(const CanvasBatchMesh& record);
// The drawn entries in drawing order into out (count entries of room); answers their number.
int32_t SortRenderEntries(const CanvasRenderEntry* entries, int32_t count, CanvasRenderEntry* out);
// The layer of each entry in list order (-1 for one not drawn).
void ComputeBatchDepths(const CanvasRenderEntry* entries, int32_t count, int32_t* depths);
// Fills one record's mesh and arrays from consecutive batches.
void Build(const CanvasBatch* batches, int32_t count, CanvasBatchMesh& record, float canvasAlpha);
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
