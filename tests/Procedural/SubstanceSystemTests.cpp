// The texture system's worker and queues: what wakes the worker, what becomes of input changes,
// finished items spread over frames, the wait for a level load's materials, removal and
// shut-down with work queued; and, under ThreadSanitizer, scripts setting inputs every frame while
// the worker generates and a level loads.

#include "Runtime/AssetFiles/Preload/PreloadManager.h"
#include "Runtime/ObjectModel/Threads/Mutex.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "tests/Procedural/ProceduralTestFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace
{
class SubstanceSystemTest : public ovrintest::ProceduralTintTest
{
protected:
    static void SetTint(ProceduralMaterial& material, float red)
    {
        SubstanceValue value;
        value.scalar[0] = red;
        material.SetInputValue("tint", value);
    }
    static float StoredTint(ProceduralMaterial& material)
    {
        MutexLock lock(ProceduralMaterial::InputMutex());
        return material.FindInput("tint")->value.scalar[0];
    }
    // The red byte of the last upload to the material's "tint" texture, or -1.
    int ShownRed(ProceduralMaterial& material)
    {
        const TextureID id = material.GetTextures()[0]->GetTextureID();
        for (auto upload = m_Device.uploads.rbegin(); upload != m_Device.uploads.rend(); ++upload)
            if (upload->texture == id)
                return upload->pixels[0];
        return -1;
    }
};

TEST_F(SubstanceSystemTest, AQueuedMaterialIsLinkedGeneratedAndUploadedByTheFrameLoop)
{
    const int wakes = m_System->GetWakeCount();
    m_System->Update(false);
    EXPECT_EQ(m_System->GetWakeCount(), wakes); // nothing queued: no post

    ProceduralMaterial* material = MakeMaterial();
    material->RequestRegeneration(); // no handle yet: waits to be linked
    EXPECT_EQ(material->GetSubstanceHandle(), nullptr);
    EXPECT_FALSE(m_System->IsCurrentLoadFinished());
    m_System->WaitForCompletion();
    EXPECT_TRUE(m_System->IsCurrentLoadFinished());
    ASSERT_NE(material->GetSubstanceHandle(), nullptr);
    EXPECT_EQ(ShownRed(*material), 255);
    EXPECT_EQ(m_System->GetFinishedCount(), 0u);

    // A change waiting with its queued item is replaced by a later one before the computation.
    material->RequestRegeneration();
    SetTint(*material, 0.2f);
    SetTint(*material, 0.6f);
    EXPECT_FLOAT_EQ(StoredTint(*material), 1.0f); // held for the worker
    m_System->WaitForCompletion();
    EXPECT_FLOAT_EQ(StoredTint(*material), 0.6f);
    EXPECT_EQ(ShownRed(*material), 153);

    // A change no generation request claims is dropped at the next update.
    SetTint(*material, 0.2f);
    m_System->Update(false);
    material->RequestRegeneration();
    m_System->WaitForCompletion();
    EXPECT_FLOAT_EQ(StoredTint(*material), 0.6f);
    // Claimed by a request before the update, it is applied.
    SetTint(*material, 0.2f);
    material->RequestRegeneration();
    m_System->WaitForCompletion();
    EXPECT_EQ(ShownRed(*material), 51);
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
}

TEST_F(SubstanceSystemTest, TwoUpdatesWhileTheWorkerIsBusyPostOnce)
{
    ProceduralMaterial* material = MakeMaterial();
    const int wakes = m_System->GetWakeCount();
    {
        // The worker's link step and computation take the input lock, so the pass cannot end.
        MutexLock lock(ProceduralMaterial::InputMutex());
        material->RequestRegeneration();
        m_System->Update(false);
        m_System->Update(false);
        EXPECT_EQ(m_System->GetWakeCount(), wakes + 1);
    }
    m_System->WaitForCompletion();
    EXPECT_EQ(ShownRed(*material), 255);
}

TEST_F(SubstanceSystemTest, FinishedItemsAreAppliedAtMost41AFrame)
{
    ProceduralMaterial* material = MakeMaterial();
    for (int i = 0; i < 45; ++i)
    {
        auto item = std::make_unique<SubstanceWorkItem>();
        item->material = material;
        m_System->AddFinishedItem(std::move(item));
    }
    EXPECT_FALSE(m_System->IsCurrentLoadFinished());
    m_System->Update(false);
    EXPECT_EQ(m_System->GetFinishedCount(), 4u);
    m_System->Update(false);
    EXPECT_EQ(m_System->GetFinishedCount(), 0u);
}

TEST_F(SubstanceSystemTest, ABrokenMaterialIsNeverQueuedAndTakesNoInput)
{
    ProceduralMaterial* material = MakeMaterial();
    material->SetFlags(ProceduralMaterial::kFlagBroken);
    material->RequestRegeneration();
    SetTint(*material, 0.2f);
    EXPECT_TRUE(m_System->IsCurrentLoadFinished());
    EXPECT_FLOAT_EQ(StoredTint(*material), 1.0f);
}

TEST_F(SubstanceSystemTest, RemovalAndShutDownFreeTheWorkStillQueued)
{
    // Pixels the kit's allocator made stand for a generated output: ASan reports any not freed.
    auto finishedWithPixels = [](ProceduralMaterial* material) {
        auto item = std::make_unique<SubstanceWorkItem>();
        item->material = material;
        ProceduralTexture* texture = material->GetTextures()[0];
        item->outputs[texture].pixels = SubstanceSystem::OnMalloc(64, 16);
        return item;
    };
    ProceduralMaterial* removed = MakeMaterial();
    ProceduralMaterial* kept = MakeMaterial();
    m_System->WaitForCompletion(); // nothing of this load is queued: at once
    m_System->GenerateNow(*removed);
    m_System->GenerateNow(*kept);
    removed->RequestRegeneration();
    SetTint(*removed, 0.5f);
    m_System->AddFinishedItem(finishedWithPixels(removed));
    m_System->RemoveMaterial(*removed);
    EXPECT_NE(removed->GetFlags() & ProceduralMaterial::kFlagRemoved, 0u);
    EXPECT_EQ(m_System->GetFinishedCount(), 0u);
    EXPECT_TRUE(m_System->IsCurrentLoadFinished());

    // A texture going away takes its material's waiting outputs with it: none is uploaded into it.
    m_System->AddFinishedItem(finishedWithPixels(kept));
    Object::DeleteObject(kept->GetTextures()[0]);
    m_System->Update(false);
    EXPECT_EQ(m_System->GetFinishedCount(), 0u);

    kept->RequestRegeneration();
    SetTint(*kept, 0.5f);
    m_System->AddFinishedItem(finishedWithPixels(kept));
    DestroySubstanceSystem();
    CreateSubstanceSystem(); // the rest of the tests run on a fresh system
    EXPECT_TRUE(GetSubstanceSystem()->IsCurrentLoadFinished());
}

TEST_F(SubstanceSystemTest, ALevelLoadWaitsForItsMaterialsWhileTheMainThreadAppliesTheirOutputs)
{
    // The hooks the asset files' level load calls, as it calls them.
    const PreloadProceduralHooks& hooks = GetPreloadProceduralHooks();
    ASSERT_NE(hooks.beginLevelLoad, nullptr);
    ProceduralMaterial* before = MakeMaterial();
    before->RequestRegeneration();
    hooks.beginLevelLoad();
    ProceduralMaterial* loaded = MakeMaterial();
    loaded->RequestRegeneration();
    EXPECT_EQ(loaded->GetLoadingGeneration(), before->GetLoadingGeneration() + 1);
    EXPECT_FALSE(m_System->IsCurrentLoadFinished());
    std::atomic<float> progress{0.0f};
    hooks.waitForLevelLoad(&progress, 10.0f);
    EXPECT_TRUE(m_System->IsCurrentLoadFinished());
    EXPECT_EQ(ShownRed(*loaded), 255); // applied by the wait itself on the main thread
    EXPECT_LE(progress.load(), 0.9f); // the materials' share of the load's weight
    m_System->RemoveMaterial(*before); // not of this load: not waited for
    hooks.preloadStep(false);          // nothing of the load left: no update
}

// A worker that cannot start leaves its passes to the frame loop: a queued material is linked,
// generated and uploaded by one update, and a level load's wait ends.
TEST_F(SubstanceSystemTest, WithoutItsWorkerTheFrameLoopGeneratesTheQueue)
{
    struct FreshSystemAfter
    {
        ~FreshSystemAfter()
        {
            DestroySubstanceSystem();
            CreateSubstanceSystem(); // the rest of the tests run on a fresh system with its worker
        }
    } restore;
    DestroySubstanceSystem();
    CreateSubstanceSystem(1); // a stack below the system minimum cannot be had
    m_System = GetSubstanceSystem();
    ASSERT_FALSE(m_System->HasWorker());
    EXPECT_TRUE(log.HasMessageContaining("Could not create thread 'OvrinSubstanceThread'"));
    log.Clear();

    ProceduralMaterial* material = MakeMaterial();
    material->RequestRegeneration();
    m_System->Update(false);
    EXPECT_NE(material->GetSubstanceHandle(), nullptr);
    ASSERT_EQ(ShownRed(*material), 255) << "nothing ran the queue";
    EXPECT_TRUE(m_System->IsCurrentLoadFinished());
    SetTint(*material, 0.6f);
    material->RequestRegeneration();
    m_System->WaitForCompletion();
    EXPECT_EQ(ShownRed(*material), 153);
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
}

class SubstanceSystemConcurrency : public SubstanceSystemTest
{
};

// Scripts set an input on 16 materials every frame while the worker generates and a level's
// materials are made and waited for: no change is lost, the last one set is the one shown.
TEST_F(SubstanceSystemConcurrency, InputsSetEveryFrameWhileTheWorkerGeneratesAndALevelLoads)
{
    std::vector<ProceduralMaterial*> materials;
    for (int i = 0; i < 16; ++i)
        materials.push_back(MakeMaterial());
    for (int frame = 0; frame < 60; ++frame)
    {
        for (size_t i = 0; i < materials.size(); ++i)
        {
            SetTint(*materials[i], static_cast<float>((frame * 3 + i) % 256) / 255.0f);
            materials[i]->RequestRegeneration();
        }
        if (frame == 20)
        {
            // A level load: its materials are made after the generation is raised and waited for.
            m_System->BeginLoadingGeneration();
            std::vector<ProceduralMaterial*> loaded;
            for (int i = 0; i < 4; ++i)
            {
                loaded.push_back(MakeMaterial());
                loaded.back()->RequestRegeneration();
            }
            m_System->WaitForCompletion();
            for (ProceduralMaterial* material : loaded)
                EXPECT_EQ(ShownRed(*material), 255);
        }
        m_System->Update(false);
    }
    // The last frame's requests are still in flight (the materials belong to no load any more).
    while (!m_System->IsIdle())
    {
        m_System->Update(false);
        std::this_thread::yield();
    }
    for (size_t i = 0; i < materials.size(); ++i)
    {
        const int last = static_cast<int>((59 * 3 + i) % 256);
        EXPECT_FLOAT_EQ(StoredTint(*materials[i]), static_cast<float>(last) / 255.0f) << i;
        EXPECT_EQ(ShownRed(*materials[i]), last) << i;
    }
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
}
} // namespace

namespace
{
// A device reset rebuilds every procedural material: unloading alone takes the textures off the
// device without regenerating; unloading and reloading makes generated textures anew from a fresh
// generation, while a baked material (behaviour 3) shows its baked pixels again.
TEST_F(SubstanceSystemTest, RebuildingAllMaterialsRegeneratesOrReuploadsThem)
{
    ProceduralMaterial* generated = MakeMaterial();
    generated->RequestRegeneration();
    m_System->WaitForCompletion();
    ASSERT_EQ(ShownRed(*generated), 255);

    ProceduralMaterial* baked = MakeMaterial();
    baked->SetLoadingBehavior(ProceduralMaterial::kBehaviorBakedAndDiscarded);
    const std::vector<uint8_t> pixels = {9, 8, 7, 6};
    for (ProceduralTexture* texture : baked->GetTextures())
    {
        texture->SetBakedData(pixels, {1, 1, 1, 4});
        texture->UploadBakedData();
        texture->SetBakedData(pixels, {1, 1, 1, 4}); // kept, as a regenerate-all material keeps them
    }

    m_Device.uploads.clear();
    ProceduralMaterial::RebuildAll(true, false);
    EXPECT_TRUE(m_Device.uploads.empty());
    for (ProceduralMaterial* material : {generated, baked})
        for (ProceduralTexture* texture : material->GetTextures())
        {
            EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadNothing);
            EXPECT_EQ(texture->GetDataWidth(), 0) << "made anew at its next upload";
        }
    EXPECT_TRUE(m_System->IsIdle());

    // Shown again, then unloaded and reloaded.
    generated->RequestRegeneration();
    m_System->WaitForCompletion();
    for (ProceduralTexture* texture : baked->GetTextures())
    {
        texture->UploadBakedData();
        texture->SetBakedData(pixels, {1, 1, 1, 4});
    }
    m_Device.uploads.clear();
    ProceduralMaterial::RebuildAll(true, true);
    EXPECT_TRUE(m_System->IsIdle()) << "waited for";
    EXPECT_EQ(ShownRed(*generated), 255);
    size_t created = 0, bakedUploads = 0;
    for (const ovrintest::RecordedUpload& upload : m_Device.uploads)
    {
        created += upload.flags == 1 && upload.pixels != pixels;
        bakedUploads += upload.pixels == pixels;
    }
    EXPECT_EQ(created, 2u) << "both generated textures made anew";
    EXPECT_EQ(bakedUploads, 2u);
    for (ProceduralTexture* texture : generated->GetTextures())
        EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadGenerated);
    for (ProceduralTexture* texture : baked->GetTextures())
        EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadBaked) << "not regenerated while playing";
}
} // namespace
