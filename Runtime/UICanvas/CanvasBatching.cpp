#include "Runtime/UICanvas/CanvasBatching.h"

#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/Mesh/QuadTriangles.h"
#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/MaterialProperties.h"
#include "Runtime/Shaders/PropertyOverrideBlock.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

namespace
{
constexpr int kBlockSize = 16;

// A rect by its edges (left, bottom, right, top), so that overlap tests only compare.
struct RectEdges
{
    float left, bottom, right, top;
};

inline RectEdges EdgesOf(const Rectf& rect)
{
    return {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}



// Touching edges count as overlap.
inline bool EdgesOverlap(const RectEdges& a, const RectEdges& b)
{
    return !(a.right < b.left || b.right < a.left || a.top < b.bottom || b.top < a.bottom);
}

inline void WidenEdges(RectEdges& box, const RectEdges& rect)
{
    box.left = std::min(box.left, rect.left);
    box.bottom = std::min(box.bottom, rect.bottom);
    box.right = std::max(box.right, rect.right);
    box.top = std::max(box.top, rect.top);
}

// A sort key as two words that compare as the four signed fields do, in their order.
struct PackedSortKey
{
    uint64_t high; // depth, material
    uint64_t low;  // texture, order index
    int32_t entryPosition;
};

inline uint64_t Ordered(int32_t a, int32_t b)
{
    return (uint64_t(uint32_t(a) ^ 0x80000000u) << 32) | uint64_t(uint32_t(b) ^ 0x80000000u);
}

// Scratch arrays of the rebuild, kept between rebuilds (main thread only) so that a rebuild after
// the first allocates only when a canvas grows.
struct BatchScratch
{
    std::vector<PackedSortKey> packed;
    std::vector<int32_t> depths;
    std::vector<RectEdges> edges;
    std::vector<RectEdges> blockBoxes;
    std::vector<std::vector<int32_t>> cells;
    std::vector<int32_t> visited;
    std::vector<int32_t> positions;
    std::vector<CanvasBatch> batches;
    std::vector<uint16_t> indices;
};

BatchScratch& Scratch()
{
    static BatchScratch scratch;
    return scratch;
}

bool TakesPart(const CanvasRenderEntry& entry)
{
    return (entry.vertexCount != 0 && entry.material != 0) || entry.isNestedCanvas != 0;
}


// Gamma to linear for one channel, with the conversion's treatment of 1 and above.
float ToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}

// Byte to linear float for the 256 byte values, built once.
const float* LinearByteTable()
{
    static const auto table = [] {
        std::vector<float> values(256);
        for (int i = 0; i < 256; ++i)
            values[size_t(i)] = ToLinear(float(i) / 255.0f);
        return values;
    }();
    return table.data();
}

void EnsureBatchMesh(CanvasBatchMesh& record)
{
    if (record.mesh.Get() != nullptr)
        return;
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetHideFlags(kHideAndDontSave);
    mesh->SetName("BatchedMesh");
    mesh->MarkDynamic();
    record.mesh.Reset(mesh);
}

// The batches of the sorted entries: a nested-canvas entry alone, else a run of one material and
// texture.
// The batches of the drawn entries in drawing order (their positions in the list): a nested-canvas
// entry alone, else a run of one material and texture.
void SplitIntoBatches(const CanvasRenderEntry* list, const int32_t* positions, int32_t count,
                      std::vector<CanvasBatch>& batches)
{
    batches.clear();
    for (int32_t i = 0; i < count;)
    {
        const CanvasRenderEntry& first = list[positions[i]];
        CanvasBatch batch{0, &first, 1, first.isNestedCanvas == 0, positions + i, list};
        if (batch.drawable)
        {
            batch.vertexCount = first.vertexCount;
            while (i + batch.entryCount < count)
            {
                const CanvasRenderEntry& next = list[positions[i + batch.entryCount]];
                if (next.isNestedCanvas != 0 || next.material != first.material || next.texture != first.texture)
                    break;
                batch.vertexCount += next.vertexCount;
                ++batch.entryCount;
            }
        }
        batches.push_back(batch);
        i += batch.entryCount;
    }
}

// The canvas colour of an alpha: white with the alpha's byte (low 8 bits of the rounded product,
// as the device's 8-bit value wraps).
ColorRGBAf CanvasColor(float canvasAlpha)
{
    const int alphaByte = int(std::floor(canvasAlpha * 255.0f + 0.5f)) & 0xff;
    return ColorRGBAf(1, 1, 1, float(alphaByte) / 255.0f);
}

// The canvas colour times the entry's colour (in linear space when asked) and group alpha.
void EntryTint(const CanvasRenderEntry& entry, const ColorRGBAf& canvasColor, bool linear, float tint[4])
{
    ColorRGBAf color = entry.color;
    if (linear)
    {
        color.r = ToLinear(color.r);
        color.g = ToLinear(color.g);
        color.b = ToLinear(color.b);
    }
    tint[0] = canvasColor.r * color.r;
    tint[1] = canvasColor.g * color.g;
    tint[2] = canvasColor.b * color.b;
    tint[3] = canvasColor.a * color.a * entry.groupAlpha;
}

// A vertex colour times the tint: the channels as floats (red, green and blue through the linear
// table in linear space) times the tint's, as bytes.
template <bool Linear>
inline uint32_t TintedColor(ColorRGBA32 in, __m128 tint, const float* linearTable)
{
    constexpr float kByteToFloat = 1.0f / 255.0f;
    const __m128 channels = Linear ? _mm_setr_ps(linearTable[in.r], linearTable[in.g], linearTable[in.b],
                                                 float(in.a) * kByteToFloat)
                                   : _mm_mul_ps(_mm_setr_ps(float(in.r), float(in.g), float(in.b), float(in.a)),
                                                _mm_set1_ps(kByteToFloat));
    return DynamicBatcher::PackColorBytes(_mm_mul_ps(channels, tint));
}

template <bool Linear>
inline ColorRGBA32 TintedColor(ColorRGBA32 in, const float tint[4], const float* linearTable)
{
    ColorRGBA32 out;
    const uint32_t packed = TintedColor<Linear>(in, _mm_loadu_ps(tint), linearTable);
    std::memcpy(&out, &packed, 4);
    return out;
}

// Writes one entry's vertices into the mesh, transformed and tinted; widens the box. The position,
// normal, uvs and tangent of each vertex are moved in registers; each wide store is overwritten by
// the next field's, the last ends at the vertex's end.
template <bool Linear>
void WriteEntryVertices(const CanvasRenderEntry& entry, const ColorRGBAf& canvasColor, UIVertex* out, MinMaxAABB& box)
{
    static_assert(offsetof(UIVertex, normal) == 12 && offsetof(UIVertex, color) == 24 &&
                      offsetof(UIVertex, uv0) == 28 && offsetof(UIVertex, uv1) == 36 &&
                      offsetof(UIVertex, tangent) == 44,
                  "the fields are written in place, in order");
    float tintValues[4];
    EntryTint(entry, canvasColor, Linear, tintValues);
    const __m128 tint = _mm_loadu_ps(tintValues);
    const float* linearTable = Linear ? LinearByteTable() : nullptr;
    const Matrix4x4f& m = entry.canvasMatrix;
    const DynamicBatcher::MatrixColumns position(m, true);
    DynamicBatcher::MatrixColumns normal(m, false);
    const float columnLength = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    if (columnLength > 0.000001f)
        normal.DivideBy(columnLength);
    const Vector3f& boxMin = box.GetMin();
    const Vector3f& boxMax = box.GetMax();
    __m128 lowest = DynamicBatcher::LoadThree(&boxMin.x), highest = DynamicBatcher::LoadThree(&boxMax.x);
    for (int32_t v = 0; v < entry.vertexCount; ++v)
    {
        const UIVertex& in = entry.vertices[v];
        uint8_t* o = reinterpret_cast<uint8_t*>(out + v);
        const __m128 p = position.Apply(DynamicBatcher::LoadThree(&in.position.x));
        DynamicBatcher::StoreThree<true>(o, p);
        DynamicBatcher::StoreThree<true>(o + 12, normal.Turn(DynamicBatcher::LoadThree(&in.normal.x)));
        const uint32_t color = TintedColor<Linear>(in.color, tint, linearTable);
        std::memcpy(o + 24, &color, 4);
        std::memcpy(o + 28, &in.uv0, 16);
        const __m128 tangent = _mm_loadu_ps(&in.tangent.x);
        _mm_storeu_ps(reinterpret_cast<float*>(o + 44),
                      DynamicBatcher::WithFourthLane(normal.Turn(tangent), tangent));
        // In the order of MinMaxAABB::Encapsulate: a NaN coordinate enters the box.
        lowest = _mm_min_ps(lowest, p);
        highest = _mm_max_ps(highest, p);
    }
    alignas(16) float low[4], high[4];
    _mm_store_ps(low, lowest);
    _mm_store_ps(high, highest);
    box = MinMaxAABB(Vector3f(low[0], low[1], low[2]), Vector3f(high[0], high[1], high[2]));
}

AABB BoxOrZero(const MinMaxAABB& box)
{
    return box.IsEmpty() ? AABB::zero : box.ToAABB();
}
} // namespace

namespace
{
// Every per-sub-mesh list goes together: a record's lists always hold one entry per sub-mesh.
void ReleaseRecordArrays(CanvasBatchMesh& record)
{
    record.subMeshMaterials.clear();
    for (PropertyOverrideBlock* block : record.subMeshProperties)
        delete block;
    record.subMeshProperties.clear();
    record.subMeshSkip.clear();
}

void DeleteRecordMesh(CanvasBatchMesh& record)
{
    record.mesh.Destroy();
}

// An empty mesh: no vertices, no sub-mesh, a zero box.
void EmptyMesh(Mesh& mesh)
{
    mesh.SetSubMeshCount(0, false);
    mesh.RelayoutVertices(0, kAllVertexChannelsMask);
    mesh.SetBounds(AABB::zero);
    mesh.SetChannelsDirty(kAllVertexChannelsMask, true);
}
} // namespace

void CanvasBatchBuilder::ClearBatchMeshes(CanvasBatchMeshMap& map)
{
    for (auto& [index, record] : map)
    {
        DeleteRecordMesh(record);
        ReleaseRecordArrays(record);
        std::vector<int32_t>().swap(record.subMeshMaterials);
        std::vector<PropertyOverrideBlock*>().swap(record.subMeshProperties);
        std::vector<uint8_t>().swap(record.subMeshSkip);
    }
}

bool CanvasBatchBuilder::Retint(const CanvasRenderEntry& entry, const CanvasEntryPlacement& placement,
                                float canvasAlpha, CanvasBatchMeshMap& map)
{
    if (placement.meshIndex < 0)
        return entry.vertexCount == 0 || entry.material == 0; // not drawn before, nor now
    auto found = map.find(placement.meshIndex);
    Mesh* batchMesh = found != map.end() ? found->second.mesh.Get() : nullptr;
    if (batchMesh == nullptr || entry.vertices == nullptr)
        return false;
    Mesh& mesh = *batchMesh;
    if (uint32_t(placement.firstVertex) + uint32_t(entry.vertexCount) > mesh.GetVertexCount())
        return false;
    mesh.WaitForRenderFence();
    StrideIterator<UIVertex> begin = mesh.GetVertexData().MakeStrideIterator<UIVertex>(kVertexChannelPosition);
    UIVertex* out = reinterpret_cast<UIVertex*>(begin.GetPointer()) + placement.firstVertex;
    const bool linear = QueryPlayerColorSpace() == 1;
    float tint[4];
    EntryTint(entry, CanvasColor(canvasAlpha), linear, tint);
    const float* linearTable = LinearByteTable();
    for (int32_t v = 0; v < entry.vertexCount; ++v)
        out[v].color = linear ? TintedColor<true>(entry.vertices[v].color, tint, linearTable)
                              : TintedColor<false>(entry.vertices[v].color, tint, linearTable);
    mesh.SetChannelsDirty(1u << kVertexChannelColor, false);
    return true;
}

AABB CanvasBatchBuilder::GetBatchMeshBounds(const CanvasBatchMesh& record)
{
    const Mesh* mesh = record.mesh.Get();
    return mesh != nullptr ? mesh->GetBounds() : AABB::zero;
}

namespace
{
// The depth rule as written: earlier entries in blocks of 16, a block skipped whole when its
// union box misses the entry. Serves every input, non-finite rects included (a NaN rect overlaps
// everything, as the overlap rule reads it).
void DepthsByBlocks(const CanvasRenderEntry* entries, int32_t count, int32_t* depths)
{
    BatchScratch& scratch = Scratch();
    std::vector<RectEdges>& edges = scratch.edges;
    std::vector<RectEdges>& boxes = scratch.blockBoxes;
    edges.resize(size_t(count));
    boxes.resize(size_t((count + kBlockSize - 1) / kBlockSize));
    for (int32_t i = 0; i < count; ++i)
    {
        const CanvasRenderEntry& entry = entries[i];
        const RectEdges rect = edges[size_t(i)] = EdgesOf(entry.canvasRect);
        const int32_t block = i / kBlockSize;
        if (i % kBlockSize == 0)
            boxes[size_t(block)] = rect;
        else
            WidenEdges(boxes[size_t(block)], rect);
        if (!TakesPart(entry))
        {
            depths[i] = -1;
            continue;
        }
        int32_t depth = 0;
        for (int32_t b = 0; b <= block; ++b)
        {
            if (!EdgesOverlap(boxes[size_t(b)], rect))
                continue;
            const int32_t end = std::min(i, (b + 1) * kBlockSize);
            for (int32_t j = b * kBlockSize; j < end; ++j)
            {
                if (depths[j] == -1 || !EdgesOverlap(edges[size_t(j)], rect))
                    continue;
                const bool joins = entries[j].material == entry.material && entries[j].texture == entry.texture;
                depth = std::max(depth, joins ? depths[j] : depths[j] + 1);
            }
        }
        depths[i] = depth;
    }
}


// The same depths found through a grid of cells over the rects' extent: each entry meets only the
// earlier entries listed in the cells it covers. Only for finite rects; false when it declines.
bool DepthsByGrid(const CanvasRenderEntry* entries, int32_t count, int32_t* depths)
{
    BatchScratch& scratch = Scratch();
    std::vector<RectEdges>& edges = scratch.edges;
    edges.resize(size_t(count));
    float minX = std::numeric_limits<float>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    for (int32_t i = 0; i < count; ++i)
    {
        const RectEdges rect = edges[size_t(i)] = EdgesOf(entries[i].canvasRect);
        if (!TakesPart(entries[i]))
            continue;
        if (!(std::isfinite(rect.left) && std::isfinite(rect.right) && std::isfinite(rect.bottom) &&
              std::isfinite(rect.top)) ||
            rect.right < rect.left || rect.top < rect.bottom)
            return false;
        minX = std::min(minX, rect.left);
        minY = std::min(minY, rect.bottom);
        maxX = std::max(maxX, rect.right);
        maxY = std::max(maxY, rect.top);
    }
    const int side = std::clamp(int(std::sqrt(double(count))), 1, 64);
    const double width = double(maxX) - double(minX), height = double(maxY) - double(minY);
    const double scaleX = width > 0 ? side / width : 0.0, scaleY = height > 0 ? side / height : 0.0;
    auto cellX = [&](float x) { return std::clamp(int((double(x) - minX) * scaleX), 0, side - 1); };
    auto cellY = [&](float y) { return std::clamp(int((double(y) - minY) * scaleY), 0, side - 1); };
    std::vector<std::vector<int32_t>>& cells = scratch.cells;
    if (cells.size() < size_t(side * side))
        cells.resize(size_t(side * side));
    for (int c = 0; c < side * side; ++c)
        cells[size_t(c)].clear();
    std::vector<int32_t>& visited = scratch.visited;
    visited.assign(size_t(count), -1);
    for (int32_t i = 0; i < count; ++i)
    {
        const CanvasRenderEntry& entry = entries[i];
        if (!TakesPart(entry))
        {
            depths[i] = -1;
            continue;
        }
        const RectEdges& rect = edges[size_t(i)];
        const int x0 = cellX(rect.left), x1 = cellX(rect.right), y0 = cellY(rect.bottom), y1 = cellY(rect.top);
        int32_t depth = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
            {
                std::vector<int32_t>& cell = cells[size_t(y * side + x)];
                for (int32_t j : cell)
                {
                    if (visited[size_t(j)] == i || !EdgesOverlap(edges[size_t(j)], rect))
                        continue;
                    visited[size_t(j)] = i;
                    const bool joins = entries[j].material == entry.material && entries[j].texture == entry.texture;
                    depth = std::max(depth, joins ? depths[j] : depths[j] + 1);
                }
                cell.push_back(i);
            }
        depths[i] = depth;
    }
    return true;
}
} // namespace

void CanvasBatchBuilder::ComputeBatchDepths(const CanvasRenderEntry* entries, int32_t count, int32_t* depths)
{
    if (!DepthsByGrid(entries, count, depths))
        DepthsByBlocks(entries, count, depths);
}


int32_t CanvasBatchBuilder::SortRenderEntries(const CanvasRenderEntry* entries, int32_t count, CanvasRenderEntry* out,
                                              int32_t* positions)
{
    BatchScratch& scratch = Scratch();
    scratch.depths.resize(size_t(count));
    ComputeBatchDepths(entries, count, scratch.depths.data());
    std::vector<PackedSortKey>& packed = scratch.packed;
    packed.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const RenderEntrySortKey key{scratch.depths[size_t(i)], i, entries[i].orderIndex, entries[i].material,
                                     entries[i].texture};
        packed[size_t(i)] = {Ordered(key.depth, key.material), Ordered(key.texture, key.orderIndex), key.entryPosition};
    }
    // Ascending by (depth, material, texture, order index), each compared as a signed 32-bit value.
    std::sort(packed.begin(), packed.end(), [](const PackedSortKey& a, const PackedSortKey& b) {
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    });
    int32_t drawn = 0;
    for (const PackedSortKey& key : packed)
        if (scratch.depths[size_t(key.entryPosition)] != -1)
        {
            if (positions != nullptr)
                positions[drawn] = key.entryPosition;
            if (out != nullptr)
                out[drawn] = entries[key.entryPosition];
            ++drawn;
        }
    return drawn;
}

void CanvasBatchBuilder::Rebuild(const CanvasRenderEntry* entries, int32_t count, float canvasAlpha,
                                 CanvasBatchMeshMap& map, std::vector<CanvasEntryPlacement>* placements)
{
    // The records' meshes are written again in place (their storage reused when the sizes stay);
    // what describes their sub-meshes is made anew.
    for (auto& [index, record] : map)
        ReleaseRecordArrays(record);
    BatchScratch& scratch = Scratch();
    count = std::max(count, 0);
    if (placements != nullptr)
        placements->assign(size_t(count), CanvasEntryPlacement{});
    // The batches read the entries in place, in the drawing order the positions give.
    scratch.positions.resize(size_t(count));
    const int32_t drawn = count > 0 ? SortRenderEntries(entries, count, nullptr, scratch.positions.data()) : 0;
    SplitIntoBatches(entries, scratch.positions.data(), drawn, scratch.batches);
    const std::vector<CanvasBatch>& batches = scratch.batches;

    EnsureBatchMesh(map[0]);
    int64_t vertices = 0;
    size_t start = 0;
    int32_t meshIndex = 0;
    for (size_t w = 0; w < batches.size(); ++w)
    {
        vertices += batches[w].vertexCount;
        if (vertices > kMaxCanvasMeshVertices)
        {
            Build(batches.data() + start, int32_t(w - start), map[meshIndex], canvasAlpha, meshIndex, placements);
            ++meshIndex;
            EnsureBatchMesh(map[meshIndex]);
            start = w;
            vertices = batches[w].vertexCount;
        }
    }
    if (!batches.empty())
        Build(batches.data() + start, int32_t(batches.size() - start), map[meshIndex], canvasAlpha, meshIndex,
              placements);
    else
        EmptyMesh(*map[0].mesh.Get());
    // Records of an earlier, larger build keep no mesh.
    for (auto& [index, record] : map)
        if (index > meshIndex)
            DeleteRecordMesh(record);
}

void CanvasBatchBuilder::Build(const CanvasBatch* batches, int32_t count, CanvasBatchMesh& record, float canvasAlpha,
                               int32_t meshIndex, std::vector<CanvasEntryPlacement>* placements)
{
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i)
        total += batches[i].vertexCount;
    Mesh& mesh = *record.mesh.Get();
    UIVertex* out = nullptr;
    bool fill = total <= kMaxCanvasMeshVertices;
    if (!fill)
    {
        ErrorStringFormat("Canvas element contains more than %d vertices. This is not supported",
                          kMaxCanvasMeshVertices);
        EmptyMesh(mesh);
    }
    else
    {
        // The render thread may still draw the last frame's contents of this mesh.
        mesh.WaitForRenderFence();
        mesh.RelayoutVertices(uint32_t(total), kAllVertexChannelsMask);
        StrideIterator<UIVertex> begin = mesh.GetVertexData().MakeStrideIterator<UIVertex>(kVertexChannelPosition);
        out = reinterpret_cast<UIVertex*>(begin.GetPointer());
        // The batched mesh's one interleaved stream is the UI vertex itself.
        if (total != 0 && (out == nullptr || begin.GetStride() != sizeof(UIVertex)))
        {
            AssertString("The batched mesh's vertex layout is not the UI vertex");
            EmptyMesh(mesh);
            fill = false;
        }
    }
    if (fill)
    {
        mesh.SetSubMeshCount(uint32_t(count), false);

        const ColorRGBAf canvasColor = CanvasColor(canvasAlpha);
        const bool linear = QueryPlayerColorSpace() == 1;
        std::vector<uint16_t>& indices = Scratch().indices;
        MinMaxAABB meshBox;
        uint32_t offset = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            const CanvasBatch& batch = batches[i];
            if (!batch.drawable)
            {
                mesh.SetIndexRange(uint32_t(i), 0, nullptr, kPrimitiveTriangles, kIndicesSizeOnly);
                continue;
            }
            MinMaxAABB batchBox;
            uint32_t written = 0;
            for (int32_t e = 0; e < batch.entryCount; ++e)
            {
                const CanvasRenderEntry& entry = batch.Entry(e);
                if (entry.vertexCount <= 0 || entry.vertices == nullptr)
                    continue;
                if (placements != nullptr && batch.entryPositions != nullptr)
                    (*placements)[size_t(batch.entryPositions[e])] = {meshIndex, int32_t(offset + written)};
                if (linear)
                    WriteEntryVertices<true>(entry, canvasColor, out + offset + written, batchBox);
                else
                    WriteEntryVertices<false>(entry, canvasColor, out + offset + written, batchBox);
                written += uint32_t(entry.vertexCount);
            }
            // Each sub-mesh holds its own whole quads, so a count that is not a multiple of four
            // never reaches past its own indices.
            const uint32_t quads = written / 4;
            indices.resize(size_t(quads) * 6);
            WriteQuadTriangles(indices.data(), offset, quads);
            mesh.SetIndexRange(uint32_t(i), quads * 6, indices.data(), kPrimitiveTriangles, kIndices16Bit);
            // The indices reach the sub-mesh's whole quads; its box is the batch box.
            mesh.SetSubMeshVertexRangeAndBounds(uint32_t(i), quads > 0 ? offset : 0, quads * 4,
                                                BoxOrZero(batchBox));
            if (!batchBox.IsEmpty())
                meshBox = MinMaxAABB::FromUnion(meshBox, batchBox);
            offset += uint32_t(batch.vertexCount);
        }
        mesh.SetBounds(BoxOrZero(meshBox));
        mesh.SetChannelsDirty(kAllVertexChannelsMask, true);
    }

    static const int32_t kMainTex = Fragmora::PropertyID("_MainTex");
    record.subMeshMaterials.assign(size_t(count), 0);
    record.subMeshSkip.assign(size_t(count), 0);
    record.subMeshProperties.assign(size_t(count), nullptr);
    for (int32_t i = 0; i < count; ++i)
    {
        const CanvasBatch& batch = batches[i];
        if (!batch.drawable)
        {
            record.subMeshSkip[size_t(i)] = 1;
            continue;
        }
        record.subMeshMaterials[size_t(i)] = batch.firstEntry->material;
        if (Texture* texture = ResolveInstanceIDAs<Texture>(batch.firstEntry->texture))
        {
            auto* block = new PropertyOverrideBlock();
            block->AddTexture(kMainTex, texture->GetDimension(), texture->GetTextureID());
            record.subMeshProperties[size_t(i)] = block;
        }
    }
}
