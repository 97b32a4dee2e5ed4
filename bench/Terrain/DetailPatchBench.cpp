// Building one grass patch of 12,500 instances (the vertex cap) on a sloped terrain, against the
// plain loop a user would write: the same seeded placement, height, normal, noise tint and quad
// corners per instance into plain arrays, handed to a mesh through the same setters. Ours counts
// the patch first and fills from the database's dither table and prototype geometry.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/TreeWind.h"
#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Times the engine's own count-and-fill of a grass patch mesh against a hand-written loop over the
// same terrain data. The scene is built once in a function-local static and shared by every run,
// so its setup runs before the timed calls. Each side writes into its own mesh, ours through the
// detail database and the peer through plain arrays copied in by the mesh setters. The plain loop
// reads the prototype and patch straight from that database, so a change to the scene reaches both
// sides.
struct DetailPatchScene
{
    TerrainData* data = nullptr;
    Mesh* ours = nullptr;
    Mesh* peer = nullptr;
};

// The static's initializer runs on the first call and later calls return the same scene, however
// often the benchmark function is entered. Nothing here destroys the objects it points to.
DetailPatchScene& StartDetailPatchOnce()
{
    static DetailPatchScene scene = []
    {
        // Comes first because the objects below are created from the types registered here.
        StartEngineAreasForBench({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                                  &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes,
                                  &RegisterMeshRenderersTypes, &AddPhysicsModule, &AddTerrainModule});
        DetailPatchScene made;
        made.data = CreateObjectFromCode<TerrainData>();
        // 65 samples a side go with the 2 passed to SetHeights below: 16 * (1 << 2) + 1 = 65.
        // Change the two together.
        std::vector<int16_t> heights(65 * 65);
        for (size_t i = 0; i < heights.size(); ++i)
            heights[i] = int16_t((i * 37) % 16000);
        made.data->GetHeightmap().SetScale(Vector3f(1.0f, 30.0f, 1.0f));
        made.data->GetHeightmap().SetHeights(2, heights);
        Texture2D* texture = NewTexture2DObject(0, kMemTerrain);
        texture->Resize(16, 16, kTexFormatARGB32, false);
        // The byte count must follow the Resize above: 16 x 16 pixels of four bytes each is 1,024
        // bytes.
        std::memset(texture->GetRawImageData(), 0x80, 16 * 16 * 4);
        DetailDatabase& details = made.data->GetDetailDatabase();
        DetailPrototype grass;
        grass.prototypeTexture = PPtr<Texture2D>(texture);
        details.GetDetailPrototypes() = {grass};
        // One patch spans the whole terrain. The plain loop relies on it: its cells divide the
        // full 0 to 1 range of u and w, so with more patches it would no longer build the same
        // area.
        details.SetPatchCount(1);
        DetailPatch patch;
        // Refers to the single prototype set above by its index.
        patch.layerIndices = {0};
        // 196 per cell: 12,544 counted, capped at 12,500.
        patch.numberOfObjects.assign(64, 196);
        details.GetPatches() = {patch};
        // Runs once the prototype and the patch are in place. The plain loop reads vertices,
        // colors, uvs and triangles from the prototype, none of which are assigned in this setup.
        details.RebuildPrototypes();
        made.ours = CreateObjectFromCode<Mesh>();
        made.peer = CreateObjectFromCode<Mesh>();
        return made;
    }();
    return scene;
}

// Clamps to 0..1, then rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. The clamp matters
// because the noise weight that blends the tints is not itself limited to 0..1.
uint8_t PlainDetailByte(float value)
{
    return value <= 0.0f ? 0 : (value >= 1.0f ? 255 : uint8_t(value * 255.0f + 0.5f));
}

// The plain loop: every instance of every cell placed, tinted and written vertex by vertex.
uint32_t PlainDetailPatchBuild(const DetailPatchScene& scene, Mesh& mesh)
{
    // The casts serve to reach the accessors; what they return is bound to const references and
    // only read here.
    const DetailDatabase& details = const_cast<TerrainData*>(scene.data)->GetDetailDatabase();
    const DetailPrototype& prototype = const_cast<DetailDatabase&>(details).GetDetailPrototypes()[0];
    const DetailPatch& patch = const_cast<DetailDatabase&>(details).GetPatches()[0];
    const Heightmap& heightmap = scene.data->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    const int samples = OpaqueValue(details.GetPatchSamples());
    const uint32_t cap = OpaqueValue(DetailDatabase::kMaxPatchVertices);
    // These start empty on every call and reserve nothing, so their growth is part of the plain
    // side's time.
    GlibcVector<Vector3f> positions, normals;
    GlibcVector<ColorRGBA32> colors;
    GlibcVector<Vector2f> uvs, terrainUVs;
    GlibcVector<uint16_t> indices;
    DetailRandom random;
    // With 8 samples a side a cell is 0.125 of the patch. The cell index below runs to samples *
    // samples - 1, so numberOfObjects needs at least that many entries; its 64 suit 8 samples.
    const float cell = 1.0f / float(samples);
    for (int j = 0; j < samples; ++j)
        for (int k = 0; k < samples; ++k)
        {
            const int cellIndex = j * samples + k;
            // Seeding by cell makes a cell's plants independent of how many were drawn before it,
            // and the same on every iteration.
            random.Seed(uint32_t(cellIndex));
            // Admits an instance only if all four corners fit. At a cap of 50,000 vertices the
            // first 63 cells place 63 * 196 = 12,348 instances and the last stops after 152 of its
            // 196.
            for (int n = 0; n < patch.numberOfObjects[size_t(cellIndex)] && positions.size() + 4 <= cap; ++n)
            {
                // Each instance draws three numbers in a fixed order: u, w, then the angle further
                // down. Reordering or adding a draw moves every later instance in the cell.
                const float u = float(k) * cell + random.NextFloat() * cell;
                const float w = float(j) * cell + random.NextFloat() * cell;
                const Vector3f base(size.x * u, heightmap.GetInterpolatedHeight(u, w), size.z * w);
                const Vector3f normal = heightmap.GetInterpolatedNormal(u, w);
                // Maps noise of -0.69 to 0 and 0.793 to 1. A weight of 1 gives the healthy color
                // and the largest size, 0 the dry color and the smallest.
                const float t = (WindNoise(base.x * prototype.noiseSpread, base.z * prototype.noiseSpread) + 0.69f) / 1.483f;
                const ColorRGBAf& a = prototype.healthyColor;
                const ColorRGBAf& b = prototype.dryColor;
                const uint8_t tint[4] = {PlainDetailByte(a.r * t + b.r * (1 - t)), PlainDetailByte(a.g * t + b.g * (1 - t)),
                                         PlainDetailByte(a.b * t + b.b * (1 - t)), PlainDetailByte(a.a * t + b.a * (1 - t))};
                const float angle = random.NextFloat() * 6.2831850f;
                const float c = std::cos(angle), s = std::sin(angle);
                const float width = prototype.minWidth * (1 - t) + prototype.maxWidth * t;
                const float height = prototype.minHeight * (1 - t) + prototype.maxHeight * t;
                // Taken before the corners are added, so it is the index of this instance's first
                // vertex. The cap keeps it within 16 bits: 50,000 is below 65,536.
                const uint16_t first = uint16_t(positions.size());
                for (size_t v = 0; v < 4; ++v)
                {
                    const Vector3f& p = prototype.vertices[v];
                    // Turns the corner about the vertical axis, scales it by width across and
                    // height upward, then moves it to the base point.
                    positions.push_back(Vector3f(base.x + (c * p.x + s * p.z) * width, base.y + p.y * height,
                                                 base.z + (-s * p.x + c * p.z) * width));
                    normals.push_back(normal);
                    const ColorRGBA32& q = prototype.colors[v];
                    // Adding 1 to the tint lets a shift replace a division by 255: a tint of 255
                    // gives (q * 256) >> 8 = q unchanged, and a tint of 0 gives 0.
                    colors.push_back(ColorRGBA32(uint8_t((q.r * (tint[0] + 1)) >> 8), uint8_t((q.g * (tint[1] + 1)) >> 8),
                                                 uint8_t((q.b * (tint[2] + 1)) >> 8), uint8_t((q.a * (tint[3] + 1)) >> 8)));
                    uvs.push_back(prototype.uvs[v]);
                    // All four corners carry the base point's terrain coordinates, not their own,
                    // in the second UV set.
                    terrainUVs.push_back(Vector2f(u, w));
                }
                for (uint16_t index : prototype.triangles)
                    indices.push_back(uint16_t(first + index));
            }
        }
    const uint32_t count = uint32_t(positions.size());
    // The same mesh is refilled on every iteration, so the last patch is cleared and the vertex
    // count set before the setters copy their arrays.
    mesh.Clear(true);
    mesh.ResizeVertices(count, 0x1F, mesh.GetStreamsLayout(), mesh.GetChannelFormats());
    mesh.SetVertices(positions.data(), count);
    mesh.SetNormals(normals.data(), count);
    mesh.SetColors32(colors.data(), count);
    mesh.SetUV(0, uvs.data(), count);
    mesh.SetUV(1, terrainUVs.data(), count);
    mesh.SetSubMeshCount(1, false);
    mesh.SetIndicesWithFlags(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, kIndices16Bit);
    mesh.RecalculateBounds();
    return count;
}

void BM_DetailPatchOf12500Instances(benchmark::State& state)
{
    DetailPatchScene& scene = StartDetailPatchOnce();
    DetailDatabase& details = scene.data->GetDetailDatabase();
    const Vector3f size = scene.data->GetHeightmap().GetSize();
    double vertices = 0;
    SideBySide(
        state, 1, 1.5,
        [&] {
            uint32_t v = 0, i = 0;
            // Must precede the fill, which takes the counts v and i found here.
            details.CountPatchGeometry(details.GetPatches()[0], DetailPrototype::kGrass, OpaqueValue(1.0f), v, i);
            details.FillPatchMesh(*scene.ours, 0, 0, size, DetailPrototype::kGrass, 1.0f, v, i);
            KeepValue(scene.ours->GetVertexCount());
        },
        [&] { vertices += double(PlainDetailPatchBuild(scene, *scene.peer)); });
    // Adds up the plain side's vertices alone; our side's count is kept but not reported.
    state.counters["vertices"] = vertices / double(state.iterations());
}
} // namespace

BENCHMARK(BM_DetailPatchOf12500Instances)->Unit(benchmark::kMillisecond);
