// The brick material of BrickBench.h as a level's procedural material uses it, through the texture
// system: an input set by name on the main thread, computed on the worker, its two 512 x 512
// outputs uploaded to an OpenGL ES device by the main thread's update, against the same generator
// functions called directly in a plain loop (goal: at most 1.2 times the direct loop). And the same
// two outputs read back from the disk cache (files in the page cache) against the kit computing
// them (reported: the cache is meant to be the faster way).

#include "bench/Procedural/BrickBench.h"
#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/ES3BenchTarget.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/RegisterProceduralTypes.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Procedural/SubstanceCacheFile.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

namespace
{
using namespace brickbench;

// The engine on a headless OpenGL ES device, its user folder (where the disk cache lives) a fresh
// temporary one, removed at exit.
struct SystemBench
{
    std::string userFolder;
    ES3Target* target = nullptr;
    SystemBench()
    {
        char folder[] = "/tmp/ovrin-procedural-bench-XXXXXX";
        if (mkdtemp(folder) != nullptr)
            userFolder = folder;
        setenv("OVRIN_USER_DATA_PATH", userFolder.c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        StartEngineAreasForBench({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                                  &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterProceduralTypes});
        target = new ES3Target(kGLESPlatformHeadless, 16, 16);
        if (target->device != nullptr)
            SetCurrentGfxDevice(target->device);
    }
    ~SystemBench()
    {
        std::error_code ignored;
        if (!userFolder.empty())
            std::filesystem::remove_all(userFolder, ignored);
    }
    static SystemBench& Get()
    {
        static SystemBench bench;
        return bench;
    }
};

// The brick material with its two textures, generated once (so linked, and with loading behaviour
// 4 its cache written); every computation makes both outputs, as the peers do.
struct BrickMaterial
{
    ProceduralMaterial* material = nullptr;
    std::vector<ProceduralTexture*> textures;
    explicit BrickMaterial(int loadingBehavior)
    {
        auto* archive = CreateObjectFromCode<SubstanceArchive>();
        archive->SetPackageData(ProceduralPackage::PackageFromDescription(kBrickBench));
        material = CreateObjectFromCode<ProceduralMaterial>();
        material->SetPackage(PPtr<SubstanceArchive>(archive));
        material->SetPrototypeName("bricks");
        material->SetLoadingBehavior(loadingBehavior);
        const uint8_t hash[16] = {'b', 'e', 'n', 'c', 'h', ' ', 'b', 'r', 'i', 'c', 'k', 's', 0, 0, 0,
                                  static_cast<uint8_t>(loadingBehavior)};
        material->SetHash(hash);
        std::vector<PPtr<ProceduralTexture>> references;
        for (uint32_t base : {1u, 2u})
        {
            ProceduralTexture* texture = CreateObjectFromCode<ProceduralTexture>();
            texture->SetSubstanceTextureUID64(uint64_t{base} << 32);
            texture->SetOutputFormat(1); // RGBA32
            texture->ResolveUploadFormat();
            texture->SetAlphaSourceGrayscale(false);
            textures.push_back(texture);
            references.push_back(PPtr<ProceduralTexture>(texture));
        }
        material->SetTextures(references);
        const struct
        {
            const char* name;
            int32_t type;
            float value;
        } inputs[] = {{"$outputsize", 8, 9}, {"$randomseed", 4, 5}, {"mortar", 0, 0.8f}};
        for (uint32_t i = 0; i < std::size(inputs); ++i)
        {
            SubstanceInput input;
            input.name = inputs[i].name;
            input.internalType = inputs[i].type;
            input.internalIndex = i;
            input.value.scalar[0] = input.value.scalar[1] = inputs[i].value;
            input.alteredTexturesUID = {1, 2};
            material->GetInputs().push_back(input);
        }
        material->SetFlags(ProceduralMaterial::kFlagRegenerateAll);
        material->ResolveReferences(0);
        material->RequestRegeneration();
        GetSubstanceSystem()->WaitForCompletion();
    }
    ~BrickMaterial()
    {
        SubstanceArchive* archive = material->GetPackage();
        Object::DeleteObject(material);
        for (ProceduralTexture* texture : textures)
            Object::DeleteObject(texture);
        Object::DeleteObject(archive);
    }
    int Arrivals() const { return textures[0]->GetLastArrival().count + textures[1]->GetLastArrival().count; }
    // From the input change and the request that claims it to both outputs on the device: the main
    // thread's update applies what the worker finished.
    void Generate(float mortar)
    {
        const int before = Arrivals();
        SubstanceValue value;
        value.scalar[0] = mortar;
        material->SetInputValue("mortar", value);
        material->RequestRegeneration();
        SubstanceSystem& system = *GetSubstanceSystem();
        while (Arrivals() < before + 2)
        {
            system.Update(false);
            std::this_thread::yield();
        }
    }
};

void BM_BrickMaterialThroughTheTextureSystem_VsDirectGenerators(benchmark::State& state)
{
    SystemBench& engine = SystemBench::Get();
    if (engine.target->device == nullptr || GetSubstanceSystem() == nullptr)
    {
        state.SkipWithError("no OpenGL ES device or no texture system");
        return;
    }
    BrickMaterial bricks(1);
    DirectBench direct;
    float mortar = OpaqueValue(0.5f);
    SideBySide(
        state, 1, 1.2,
        [&] {
            mortar = mortar > 0.9f ? 0.1f : mortar + 0.01f;
            bricks.Generate(mortar);
        },
        [&] { direct.Generate(mortar); });
}
BENCHMARK(BM_BrickMaterialThroughTheTextureSystem_VsDirectGenerators)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BrickOutputsFromTheDiskCache_VsTheKitComputingThem(benchmark::State& state)
{
    SystemBench& engine = SystemBench::Get();
    if (engine.target->device == nullptr || GetSubstanceSystem() == nullptr)
    {
        state.SkipWithError("no OpenGL ES device or no texture system");
        return;
    }
    BrickMaterial bricks(ProceduralMaterial::kBehaviorCachedQueued);
    KitBench kit;
    bool complete = true;
    SideBySide(
        state, 1, 1.0,
        [&] {
            std::set<uint32_t> cached;
            SubstanceOutputs outputs;
            complete &= ReadProceduralCache(*bricks.material, cached, outputs);
            KeepValue(static_cast<const uint8_t*>(outputs.begin()->second.pixels)[0]);
            SubstanceSystem::FreeOutputs(outputs);
        },
        [&] { kit.Generate(0.8f); });
    if (!complete)
        state.SkipWithError("an output was not read from the cache");
}
BENCHMARK(BM_BrickOutputsFromTheDiskCache_VsTheKitComputingThem)->Unit(benchmark::kMillisecond);
} // namespace
