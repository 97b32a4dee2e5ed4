// A terrain asset read on a loading thread builds its base map there, unregistered and off the
// device, while the main thread draws another terrain; the main thread then only registers and
// uploads it (one build, one upload).

#include <gtest/gtest.h>

#include <cstdint>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "tests/Terrain/TerrainTestSupport.h"

namespace
{
class TerrainConcurrency : public terraintest::FakeDeviceTest
{
protected:
    void TearDown() override
    {
        GetRendererScene().GetIntermediateRenderers().Clear();
        for (Object* object : objects)
            Object::DeleteObject(object);
        FakeDeviceTest::TearDown();
    }
    template <class T> T* Track(T* object)
    {
        objects.push_back(object);
        return object;
    }
    void SetHill(TerrainData& data)
    {
        std::vector<int16_t> heights(65 * 65);
        for (int x = 0; x < 65; ++x)
            for (int z = 0; z < 65; ++z)
                heights[size_t(z + x * 65)] = int16_t(150 * x + 90 * z);
        data.GetHeightmap().SetScale(Vector3f(1.0f, 30.0f, 1.0f));
        data.GetHeightmap().SetHeights(2, heights);
    }

    std::vector<Object*> objects;
};
} // namespace

TEST_F(TerrainConcurrency, ABaseMapIsBuiltOnTheReadingThreadWhileAnotherTerrainIsDrawn)
{
    // The asset being read: made as the reader makes it, its splat texture and alphamap already loaded.
    auto* read = static_cast<TerrainData*>(
        Object::CreateByClassID(TerrainData::kClassID, 0, kMemTerrain, kCreateObjectDefault));
    ASSERT_NE(read, nullptr);
    Track(read);
    SetHill(*read);
    Texture2D* splatTexture = Track(NewTexture2DObject(0, kMemTexture));
    splatTexture->Resize(8, 8, kTexFormatRGBA32, true);
    SplatPrototype splat;
    splat.texture = PPtr<Texture2D>(splatTexture);
    read->GetSplatDatabase().GetSplatPrototypes().push_back(splat);
    read->GetSplatDatabase().SetAlphamapResolution(32);
    read->GetSplatDatabase().SetBaseMapResolution(64);
    read->GetSplatDatabase().AfterLoad(1);
    Track(read->GetSplatDatabase().GetAlphamapTexture(0));

    // The terrain being drawn meanwhile.
    TerrainData* drawn = Track(CreateObjectFromCode<TerrainData>());
    SetHill(*drawn);
    TerrainRenderer renderer(PPtr<TerrainData>(drawn), Vector3f(0.0f, 0.0f, 0.0f), -1);

    std::promise<void> started;
    std::future<void> hasStarted = started.get_future();
    std::future<void> built = std::async(std::launch::async, [&] {
        started.set_value();
        read->AfterLoadThreaded();
    });
    hasStarted.wait();
    int frames = 0;
    VertexChannelAssigns channels;
    do
    {
        renderer.SelectLOD(Vector3f(32.0f, 100.0f, 32.0f), 100.0f, 0, 40.0f);
        renderer.EnforceNeighborLevels();
        renderer.Render(nullptr, 0, false, nullptr);
        IntermediateRenderers& list = GetRendererScene().GetIntermediateRenderers();
        for (size_t i = 0; i < list.Count(); ++i)
            static_cast<IntermediateRenderer*>(list.GetNodes()[i].renderer)->Render(0, channels);
        list.Clear();
        ++frames;
    } while (built.wait_for(std::chrono::seconds(0)) != std::future_status::ready);
    built.get();
    EXPECT_GE(frames, 1);

    Texture2D* baseMap = read->GetSplatDatabase().GetBaseMap();
    ASSERT_NE(baseMap, nullptr);
    EXPECT_EQ(baseMap->GetInstanceID(), 0);
    EXPECT_FALSE(read->GetSplatDatabase().NeedsRebuild());
    // A mark in the built image survives the main thread's step: it uploads, it does not rebuild.
    baseMap->GetRawImageData()[1] = 7;
    read->AfterLoad(3);
    EXPECT_EQ(baseMap->GetRawImageData()[1], 7);
    EXPECT_NE(baseMap->GetInstanceID(), 0);
    EXPECT_EQ(read->GetSplatDatabase().GetBaseMap(), baseMap);
}
