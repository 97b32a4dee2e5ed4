// One frame of 64 skinned cloths (17 × 17 sheets) in the cloth scenes, on a scheduler sized as the
// player sizes it for four processors (three workers and the main thread, which runs the group's
// jobs while it waits) against the same frames on one processor (the main thread alone): what a
// four-core phone gains from the cloth scenes' jobs. The skinned vertices are handed over as the
// renderer hands them, in both runs alike.
//
// Beside it (reported, no goal) the same frames on schedulers of 4 workers against 1: with the
// waiting main thread that is 5 threads against 2, so its ratio cannot go below 2/5 however the
// jobs are split.
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "bench/Physics/PhysicsBenchStart.h"
#include "bench/Support/BenchCensus.h"
#include "bench/Support/BenchRatio.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr int kBenchCloths = 64;
constexpr int kBenchCells = 16;
constexpr int kBenchFrames = 10;
constexpr int kBenchStride = 24; // position, normal

struct SkinnedClothYard
{
    PhysicsManager* manager = nullptr;
    TimeManager* time = nullptr;
    Mesh* sheet = nullptr;
    std::vector<SkinnedCloth*> cloths;
    std::vector<std::vector<uint8_t>> skinned, buffers;
    JobScheduler wide, narrow;
    JobScheduler fourProcessors, oneProcessor; // sized as JobWorkerCountForProcessors sizes them

    SkinnedClothYard()
    {
        StartPhysicsBenchEngine();
        manager = CreateObjectFromCode<PhysicsManager>();
        SetGameManagerSlot(kPhysicsManagerSlot, manager);
        manager->AfterLoad(0);
        time = CreateObjectFromCode<TimeManager>();
        SetGameManagerSlot(kTimeManagerSlot, time);
        time->SetFixedFrameStep(0.02f);
        for (int i = 0; i < 3; ++i)
            time->Update();
        sheet = MakeSheet();
        for (int i = 0; i < kBenchCloths; ++i)
        {
            GameObject* holder =
                CreateActiveGameObjectWithComponents("skinned cloth", "Transform", "SkinnedMeshRenderer", nullptr);
            holder->QueryComponent<Transform>()->SetPosition(Vector3f(float(i % 8) * 3.0f, 0, float(i / 8) * 3.0f));
            holder->QueryComponent<SkinnedMeshRenderer>()->SetSharedMesh(sheet);
            std::string error;
            auto* cloth = static_cast<SkinnedCloth*>(AddComponentByClassName(*holder, "SkinnedCloth", error));
            cloth->GetCoefficients().assign(size_t((kBenchCells + 1) * (kBenchCells + 1)),
                                            ClothConstrainCoefficients{0.2f, 0, 0, 0});
            cloths.push_back(cloth);
            skinned.push_back(SkinnedBuffer(*sheet));
        }
        wide.Init(4, JobScheduler::kGroupCount, -1);
        narrow.Init(1, JobScheduler::kGroupCount, -1);
        fourProcessors.Init(JobWorkerCountForProcessors(4), JobScheduler::kGroupCount, -1);
        oneProcessor.Init(JobWorkerCountForProcessors(1), JobScheduler::kGroupCount, -1);
    }
    ~SkinnedClothYard()
    {
        ExchangeJobScheduler(nullptr);
        wide.Shutdown();
        narrow.Shutdown();
        fourProcessors.Shutdown();
        oneProcessor.Shutdown();
    }
    static Mesh* MakeSheet()
    {
        std::vector<Vector3f> positions, normals;
        for (int z = 0; z <= kBenchCells; ++z)
            for (int x = 0; x <= kBenchCells; ++x)
            {
                positions.emplace_back(float(x) / kBenchCells, 0.0f, float(z) / kBenchCells);
                normals.emplace_back(0.0f, 1.0f, 0.0f);
            }
        std::vector<uint32_t> indices;
        const uint32_t row = kBenchCells + 1;
        for (uint32_t z = 0; z < kBenchCells; ++z)
            for (uint32_t x = 0; x < kBenchCells; ++x)
            {
                const uint32_t a = z * row + x;
                indices.insert(indices.end(), {a, a + row, a + 1, a + 1, a + row, a + row + 1});
            }
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        mesh->SetNormals(normals.data(), uint32_t(normals.size()));
        mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
        return mesh;
    }
    static std::vector<uint8_t> SkinnedBuffer(const Mesh& mesh)
    {
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        mesh.CopyVertexPositions(positions.data());
        std::vector<uint8_t> buffer(positions.size() * kBenchStride);
        const Vector3f up(0, 1, 0);
        for (size_t i = 0; i < positions.size(); ++i)
        {
            std::memcpy(&buffer[i * kBenchStride], &positions[i], sizeof(Vector3f));
            std::memcpy(&buffer[i * kBenchStride + 12], &up, sizeof(Vector3f));
        }
        return buffer;
    }
    // Frames as the player runs them: late updates, the renderers' skinned vertices handed over, and
    // the cloth scenes stepped on the scheduler in place.
    void RunFrames(JobScheduler& scheduler)
    {
        ExchangeJobScheduler(&scheduler);
        for (int frame = 0; frame < kBenchFrames; ++frame)
        {
            buffers = skinned;
            for (size_t i = 0; i < cloths.size(); ++i)
            {
                cloths[i]->LateUpdate();
                cloths[i]->SetSkinnedVertices(buffers[i].data(), buffers[i].data() + 12, nullptr, kBenchStride);
            }
            manager->StartClothScenes();
            manager->FinishClothScenes();
        }
        ExchangeJobScheduler(nullptr);
    }
};

SkinnedClothYard& Yard()
{
    static std::optional<SkinnedClothYard> yard;
    if (!yard)
        KeptOnPurpose("the cloths both cloth benchmarks run, the second from where the first left them", [] { yard.emplace(); });
    return *yard;
}

void BM_SixtyFourSkinnedClothsOnFourProcessors_VsOneProcessor(benchmark::State& state)
{
    SkinnedClothYard& yard = Yard();
    PairedSideBySide(
        state, 3, double(kBenchCloths * kBenchFrames), 0.35, [&] { yard.RunFrames(yard.fourProcessors); },
        [&] { yard.RunFrames(yard.oneProcessor); });
}
// The processors each side's threads need, which `./build.sh bench --check` gives it.
BENCHMARK(BM_SixtyFourSkinnedClothsOnFourProcessors_VsOneProcessor)
    ->ArgName("processors")
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_SixtyFourSkinnedClothsOnFourWorkers_VsOneWorker(benchmark::State& state)
{
    SkinnedClothYard& yard = Yard();
    PairedSideBySide(
        state, 3, double(kBenchCloths * kBenchFrames), 0.0, [&] { yard.RunFrames(yard.wide); },
        [&] { yard.RunFrames(yard.narrow); });
}
BENCHMARK(BM_SixtyFourSkinnedClothsOnFourWorkers_VsOneWorker)
    ->ArgName("processors")
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
} // namespace
