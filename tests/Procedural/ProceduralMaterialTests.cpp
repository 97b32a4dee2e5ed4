// Procedural materials: how their references resolve (and what marks them broken), and the copy a
// renderer takes of one, made by the procedural class's own instance copy.

#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "tests/Procedural/ProceduralTestFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class ProceduralMaterialTest : public ovrintest::ProceduralEngineTest
{
protected:
    void SetUp() override
    {
        ProceduralEngineTest::SetUp();
        m_Renderer = Make<Texture2D>(); // any object stands for the renderer: only its ID counts
    }
    // A material as if loaded: a package, two output textures and an image input, then resolved.
    ProceduralMaterial* MakeLoaded(int behavior = 1)
    {
        ProceduralMaterial* material = Make<ProceduralMaterial>();
        material->SetName("Bricks");
        material->SetPackage(PPtr<SubstanceArchive>(Make<SubstanceArchive>()));
        material->SetPrototypeName("bricks_graph");
        material->SetSize(10, 11);
        material->SetAnimationUpdateRate(100);
        material->SetTextures({PPtr<ProceduralTexture>(Make<ProceduralTexture>()),
                               PPtr<ProceduralTexture>(Make<ProceduralTexture>())});
        SubstanceInput seed;
        seed.name = "$randomseed";
        seed.internalType = 4;
        seed.value.scalar[0] = 7.0f;
        seed.enumValues = {{1, "one"}, {2, "two"}};
        seed.alteredTexturesUID = {5, 9};
        SubstanceInput image;
        image.name = "mask";
        image.internalType = 5;
        image.value.texture = PPtr<Texture2D>(Make<Texture2D>());
        material->GetInputs() = {seed, image};
        const uint8_t hash[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        material->SetHash(hash);
        material->SetLoadingBehavior(behavior);
        material->SetFlags(0);
        material->ResolveReferences(0);
        return material;
    }
    Material* Instantiate(Material* shared)
    {
        Material* copy = Material::GetInstantiatedMaterial(shared, m_Renderer, true);
        Adopt(copy);
        return copy;
    }

    Object* m_Renderer = nullptr;
};

TEST_F(ProceduralMaterialTest, ResolvingClearsWhatIsMissingAndMarksTheMaterialBroken)
{
    for (int mode : {0, 1})
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        ProceduralMaterial* whole = MakeLoaded();
        whole->ResolveReferences(mode);
        EXPECT_EQ(whole->GetFlags() & ProceduralMaterial::kFlagBroken, 0u);
        ASSERT_EQ(whole->GetTextures().size(), 2u);
        for (ProceduralTexture* texture : whole->GetTextures())
        {
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->GetCachedMaterial(), whole);
        }
        ASSERT_EQ(whole->GetInputSourceTextures().size(), 1u) << "one slot per image input";
        EXPECT_EQ(whole->GetInputSourceTextures()[0], whole->GetInputs()[1].value.texture.Resolve());

        ProceduralMaterial* bare = MakeLoaded();
        bare->SetTextures({});
        bare->ResolveReferences(mode);
        EXPECT_NE(bare->GetFlags() & ProceduralMaterial::kFlagBroken, 0u) << "no textures";

        // A package that is gone breaks every behaviour but the baked one.
        for (int behavior : {2, ProceduralMaterial::kBehaviorBakedAndDiscarded})
        {
            ProceduralMaterial* orphan = MakeLoaded(behavior);
            Object::DeleteObject(orphan->GetPackage());
            orphan->ResolveReferences(mode);
            EXPECT_TRUE(orphan->GetPackagePPtr().IsNull()) << "the reference is cleared";
            EXPECT_EQ((orphan->GetFlags() & ProceduralMaterial::kFlagBroken) != 0, behavior == 2) << behavior;
        }

        // A dead texture and one of another class are cleared; either breaks the material.
        ProceduralMaterial* wrong = MakeLoaded();
        std::vector<PPtr<ProceduralTexture>> textures = wrong->GetTexturePPtrs();
        Object::DeleteObject(textures[0].Resolve());
        textures[1] = PPtr<ProceduralTexture>(Make<Texture2D>()->GetInstanceID());
        for (size_t dead : {0u, 1u})
        {
            wrong->SetTextures({textures[dead]});
            wrong->SetFlags(0);
            wrong->ResolveReferences(mode);
            EXPECT_NE(wrong->GetFlags() & ProceduralMaterial::kFlagBroken, 0u) << dead;
            EXPECT_TRUE(wrong->GetTexturePPtrs()[0].IsNull()) << dead;
        }
    }
}

TEST_F(ProceduralMaterialTest, ARenderersCopyIsTheProceduralInstanceCopy)
{
    ProceduralMaterial* shared = MakeLoaded(2);
    using PM = ProceduralMaterial;
    const uint32_t sourceFlags = PM::kFlagAnimated | PM::kFlagCloneTexturesFirst | PM::kFlagConstantSizeAndSeed |
                                 PM::kFlagPackageOwnsLinkedData | 0x1000;
    shared->SetFlags(sourceFlags);

    Material* made = Instantiate(shared);
    ASSERT_NE(made, shared);
    ASSERT_EQ(made->GetCachedClassID(), PM::kClassID);
    auto* copy = static_cast<ProceduralMaterial*>(made);
    EXPECT_STREQ(copy->GetName(), "Bricks (Instance)");
    EXPECT_EQ(copy->GetOwnerInstanceID(), m_Renderer->GetInstanceID());
    // Without the source's cloning, constant-input and package-binary bits, then with cloning and
    // package-binary set: the copy clones the shared textures before its first generation.
    EXPECT_EQ(copy->GetFlags(), PM::kFlagAnimated | 0x1000u | PM::kFlagCloneTexturesFirst | PM::kFlagPackageOwnsLinkedData);
    EXPECT_EQ(copy->GetPackagePPtr().GetInstanceID(), shared->GetPackagePPtr().GetInstanceID());
    EXPECT_EQ(copy->GetPackage(), shared->GetPackage());
    EXPECT_EQ(copy->GetPrototypeName(), "bricks_graph");
    EXPECT_EQ(copy->GetWidth(), 10);
    EXPECT_EQ(copy->GetHeight(), 11);
    EXPECT_EQ(copy->GetAnimationUpdateRate(), 100);
    EXPECT_EQ(copy->GetLoadingBehavior(), 2);
    ASSERT_EQ(copy->GetTexturePPtrs().size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(copy->GetTexturePPtrs()[i].GetInstanceID(), shared->GetTexturePPtrs()[i].GetInstanceID())
            << "shared until cloned";
    EXPECT_EQ(copy->GetTextures(), shared->GetTextures());
    for (ProceduralTexture* texture : copy->GetTextures())
        EXPECT_EQ(texture->GetCachedMaterial(), shared) << "a texture keeps the material it had";
    ASSERT_EQ(copy->GetInputs().size(), 2u);
    EXPECT_EQ(copy->GetInputs()[0].enumValues.size(), 2u);
    EXPECT_EQ(copy->GetInputs()[0].alteredTexturesUID, (std::set<uint32_t>{5, 9}));
    EXPECT_EQ(copy->GetInputSourceTextures(), shared->GetInputSourceTextures());
    copy->GetInputs()[0].value.scalar[0] = 3.0f;
    EXPECT_EQ(shared->GetInputs()[0].value.scalar[0], 7.0f) << "the inputs are the copy's own";
    // Not copied: the hash and the mip setting.
    EXPECT_EQ(std::vector<uint8_t>(copy->GetHash(), copy->GetHash() + 16), std::vector<uint8_t>(16, 0));
    EXPECT_TRUE(copy->GetGenerateMipmaps());
    EXPECT_EQ(Instantiate(copy), copy) << "already the renderer's";

    // A source that is broken stays broken in its copy; a plain material is copied plainly.
    ProceduralMaterial* bare = Make<ProceduralMaterial>();
    EXPECT_NE(bare->GetFlags() & PM::kFlagBroken, 0u) << "made without textures";
    EXPECT_NE(static_cast<ProceduralMaterial*>(Instantiate(bare))->GetFlags() & PM::kFlagBroken, 0u);
    EXPECT_EQ(Instantiate(Make<Material>())->GetCachedClassID(), Material::kClassID);
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
}

// A copy's first regeneration request gives it textures of its own, cloned from the shared ones,
// and queues it for linking; behaviours 0 and 5 are then forced to generate, and a baked material
// (3) neither clones nor queues while the world plays.
TEST_F(ProceduralMaterialTest, ACopysFirstRegenerationClonesTheSharedTextures)
{
    using PM = ProceduralMaterial;
    struct Case
    {
        int behavior;
        bool cloned;
        uint32_t forced;
    };
    const Case cases[] = {{0, true, PM::kFlagForceGenerate}, {2, true, 0}, {5, true, PM::kFlagForceGenerate},
                          {3, false, 0}};
    ASSERT_TRUE(IsWorldPlaying());
    for (const Case& c : cases)
    {
        ProceduralMaterial* shared = MakeLoaded(c.behavior);
        ProceduralTexture* source = shared->GetTextures()[0];
        source->SetName("Diffuse");
        source->SetSubstanceTextureUID64(0x0000000400000002ull);
        source->SetOutputType(3);
        source->SetAlphaSource(2);
        source->SetAlphaSourceUID(0x0000000600000001ull);
        source->SetAlphaSourceGrayscale(false);
        source->SetMipmaps(1);
        source->SetOutputFormat(2);
        source->ResolveUploadFormat();
        source->SetColorSpaceNoApply(1);
        source->GetSettings().m_FilterMode = 0;
        source->SetBakedData({1, 2, 3, 4}, {1, 1, 1, 4});
        auto* copy = static_cast<PM*>(Instantiate(shared));
        copy->GetInputs()[0].flags = 0;

        copy->RequestRegeneration();
        const std::vector<ProceduralTexture*> textures = copy->GetTextures();
        for (ProceduralTexture* texture : textures)
            if (texture)
                Adopt(texture);
        EXPECT_EQ(copy->GetFlags() & PM::kFlagCloneTexturesFirst, 0u) << c.behavior;
        EXPECT_EQ(copy->GetFlags() & PM::kFlagForceGenerate, c.forced) << c.behavior;
        if (!c.cloned)
        {
            EXPECT_EQ(textures, shared->GetTextures()) << c.behavior;
            EXPECT_EQ(copy->GetInputs()[0].flags, 0u);
            continue;
        }
        ASSERT_EQ(textures.size(), 2u);
        EXPECT_EQ(copy->GetFlags() & PM::kFlagBroken, 0u) << c.behavior;
        EXPECT_NE(copy->GetInputs()[0].flags & SubstanceInput::kFlagResend, 0u);
        const ProceduralTexture* clone = textures[0];
        ASSERT_NE(clone, nullptr);
        EXPECT_NE(clone, source);
        EXPECT_EQ(clone->GetCachedMaterial(), copy);
        EXPECT_EQ(clone->GetSubstanceMaterialPPtr(), PPtr<ProceduralMaterial>(copy));
        EXPECT_EQ(source->GetCachedMaterial(), shared) << "the source stays its material's";
        EXPECT_STREQ(clone->GetName(), "Diffuse");
        EXPECT_EQ(clone->GetSubstanceTextureUID(), 0x0000000400000002ull);
        EXPECT_EQ(clone->GetOutputType(), 3);
        EXPECT_EQ(clone->GetAlphaSource(), 2);
        EXPECT_EQ(clone->GetAlphaSourceUID(), 0x0000000600000001ull);
        EXPECT_FALSE(clone->IsAlphaSourceGrayscale());
        EXPECT_EQ(clone->GetMipmaps(), 1);
        EXPECT_EQ(clone->GetOutputFormat(), 2);
        EXPECT_EQ(clone->GetResolvedFormat(), 32);
        EXPECT_EQ(clone->GetStoredColorSpace(), 1);
        EXPECT_EQ(clone->GetSourceTextureID(), source->GetTextureID());
        EXPECT_TRUE(clone->IsRebindPending());
        // Not copied: the sampler settings and the baked pixels; the clone shows the placeholder.
        EXPECT_EQ(clone->GetSettings().m_FilterMode, GLTextureSettings().m_FilterMode);
        EXPECT_TRUE(clone->GetBakedData().empty());
        EXPECT_EQ(clone->GetUploadState(), ProceduralTexture::kUploadPlaceholder);
        EXPECT_NE(textures[1], shared->GetTextures()[1]);

        // The copy's texture properties name the source until the clone's first generated upload.
        const int32_t property = 77, other = 78;
        copy->GetSavedProperties().GetOrAddTexEnv(property).m_Texture = PPtr<Texture>(source);
        copy->GetSavedProperties().GetOrAddTexEnv(other).m_Texture = PPtr<Texture>(Make<Texture2D>());
        uint8_t pixel[4] = {1, 2, 3, 4};
        ProceduralKit::SubstanceTextureData data{};
        data.pixels = pixel;
        data.width = data.height = data.mipCount = 1;
        textures[0]->UploadGeneratedData(data);
        EXPECT_EQ(copy->GetTexture(property), textures[0]);
        EXPECT_NE(copy->GetTexture(other), textures[0]);
        EXPECT_FALSE(textures[0]->IsRebindPending());
        EXPECT_EQ(shared->GetTexture(property), nullptr) << "the source's properties are its own";

        // Later requests only queue: the textures stay the copy's.
        copy->RequestRegeneration();
        EXPECT_EQ(copy->GetTextures(), textures);
    }

    // A shared texture gone before the first request leaves its entry null: the copy is broken.
    ProceduralMaterial* shared = MakeLoaded(1);
    auto* copy = static_cast<PM*>(Instantiate(shared));
    Object::DeleteObject(shared->GetTextures()[1]);
    copy->RequestRegeneration();
    for (ProceduralTexture* texture : copy->GetTextures())
        if (texture)
            Adopt(texture);
    EXPECT_EQ(copy->GetTexturePPtrs()[1].GetInstanceID(), 0);
    EXPECT_NE(copy->GetFlags() & PM::kFlagBroken, 0u);
    // Queueing copies the image input's source, which is not readable: that is all the log says.
    EXPECT_EQ(log.EntryCount(), log.CountMessagesContaining("Texture is not accessible.")) << log.ConsoleText();

    // Behaviour 3 is not regenerated while the world plays; another behaviour is queued (and
    // fails to link its empty package).
    SubstanceSystem* system = GetSubstanceSystem();
    ASSERT_NE(system, nullptr);
    system->WaitForCompletion();
    MakeLoaded(3)->RequestRegeneration();
    EXPECT_TRUE(system->IsIdle());
    MakeLoaded(2)->RequestRegeneration();
    EXPECT_FALSE(system->IsIdle());
    system->WaitForCompletion();
}
}
