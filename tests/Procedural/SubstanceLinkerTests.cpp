// Package linking: materials of archives whose packages the content tool writes, linked through the
// kit into shared engine handles; the identifiers, shuffles, constants and pushes each case gives,
// and the failures that break a material. The archive's stored linked data.

#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Procedural/SubstanceLinker.h"
#include "tests/Procedural/ProceduralTestFixture.h"
#include "tools/ProceduralPackage/PackageDescription.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace ProceduralKit;

// Links materials against one small package and then computes their outputs, so that the linking
// is judged by real pixels as well as by identifiers and flags. MakeMaterial builds a material
// whose textures name package outputs by base identifier, PackSubstances links a group of them and
// gives each a handle or marks it broken, and Generate runs that handle for one texture.
// Identifiers and input indices must be read after packing, because linking may rename or renumber
// them. The context made in SetUp serves each link and outlives the materials' handles.
const char* kWallPackage = R"(input $outputsize int2 2 2
input $randomseed int1 3
input tint float3 1 0.5 0.25
node wall solid : tint.0 tint.1 tint.2 0.75
node grain valuenoise : 4 $randomseed
output diffuse wall id 1
output height grain id 2
)";

class SubstanceLinkerTest : public ovrintest::ProceduralEngineTest
{
protected:
    void SetUp() override
    {
        ProceduralEngineTest::SetUp();
        // No callbacks are passed, so the kit uses its own default allocation; that is why
        // Generate can give pixels back with std::free.
        ContextInit(&m_Context, nullptr, kEngineApiVersion, 0);
        m_Archive = Make<SubstanceArchive>();
        m_Archive->SetPackageData(ProceduralPackage::PackageFromDescription(kWallPackage));
    }
    void TearDown() override
    {
        // The base fixture is torn down first, while the context the handles were linked with
        // still exists.
        ProceduralEngineTest::TearDown();
        ContextRelease(m_Context);
    }
    // A material of the archive with one texture per base output, and the package's three inputs.
    ProceduralMaterial* MakeMaterial(const std::string& prototype, std::vector<uint32_t> outputs = {1, 2},
                                     SubstanceArchive* archive = nullptr)
    {
        // Repeating a base identifier in the outputs gives several textures on the same package
        // output, each with its own settings. A null archive selects the fixture's.
        ProceduralMaterial* material = Make<ProceduralMaterial>();
        material->SetName("Wall");
        material->SetPackage(PPtr<SubstanceArchive>(archive ? archive : m_Archive));
        material->SetPrototypeName(prototype);
        std::vector<PPtr<ProceduralTexture>> textures;
        for (uint32_t base : outputs)
        {
            ProceduralTexture* texture = Make<ProceduralTexture>();
            // The base output identifier is the upper half of the 64-bit value, so base 2 is
            // stored as 2 << 32.
            texture->SetSubstanceTextureUID64(uint64_t{base} << 32);
            texture->SetResolvedFormat(4);
            textures.push_back(PPtr<ProceduralTexture>(texture));
        }
        material->SetTextures(textures);
        const std::pair<const char*, int32_t> inputs[] = {{"$outputsize", 8}, {"$randomseed", 4}, {"tint", 2}};
        for (uint32_t i = 0; i < 3; ++i)
        {
            SubstanceInput input;
            input.name = inputs[i].first;
            input.internalType = inputs[i].second;
            // The inputs are listed in the package's order, so the index starts as the input's
            // position there. Linking may replace it.
            input.internalIndex = i;
            material->GetInputs().push_back(input);
        }
        material->SetFlags(0); // made without textures, its own after-load step marked it broken
        material->ResolveReferences(0);
        return material;
    }
    // Computes the texture's output through its material's handle: its RGBA8 level 0.
    std::vector<uint8_t> Generate(ProceduralMaterial& material, ProceduralTexture& texture, SubstanceTextureData* record = nullptr)
    {
        Handle* handle = material.GetSubstanceHandle();
        // The current identifier names the texture's shuffle in the linked handle, not the raw
        // package output, so the pixels come with the texture's own format and alpha. It is valid
        // only after packing.
        const uint32_t id = texture.GetCurrentOutputID();
        // The output has to be pushed before the start, since the computation covers what was
        // pushed. A failure here or below gives an empty vector.
        if (HandlePushOutputs(handle, kFlagOutputs, &id, 1, nullptr) != kResultOk || HandleStart(handle, 0) != kResultOk)
            return {};
        SubstanceTextureData data;
        if (HandleGetOutputTexture(handle, kFlagByIdentifier, id, 1, &data) != kResultOk)
            return {};
        const uint8_t* pixels = static_cast<const uint8_t*>(data.pixels);
        // Four bytes a pixel holds for uncompressed formats only; a texture in a DXT format must
        // not be passed in. Smaller levels after level 0 are left out.
        std::vector<uint8_t> bytes(pixels, pixels + size_t{data.width} * data.height * 4);
        std::free(data.pixels);
        // The record's pixel pointer refers to freed memory by now, so callers may use its sizes
        // but not its pixels.
        if (record)
            *record = data;
        return bytes;
    }
    OutputDescription DescriptionOf(ProceduralMaterial& material, uint32_t identifier)
    {
        OutputDescription description;
        // The number of outputs is not asked for: the walk ends at the first index the handle
        // refuses. An unknown identifier gives a zeroed description.
        for (uint32_t i = 0; HandleGetOutputDesc(material.GetSubstanceHandle(), i, &description) == kResultOk; ++i)
            if (description.identifier == identifier)
                return description;
        return {};
    }
    bool Broken(const ProceduralMaterial& material) const
    {
        return (material.GetFlags() & ProceduralMaterial::kFlagBroken) != 0;
    }

    Context* m_Context = nullptr;
    SubstanceArchive* m_Archive = nullptr;
};

TEST_F(SubstanceLinkerTest, AMaterialIsIdentifiedShuffledAndGivenAHandle)
{
    ProceduralMaterial* material = MakeMaterial("wall");
    std::vector<ProceduralTexture*> textures = material->GetTextures();
    // The second texture gets a different format and mip setting from the first, so the
    // descriptions show that each shuffle follows its own texture.
    textures[1]->SetResolvedFormat(12);
    textures[1]->SetMipmaps(1);
    PackSubstances({material}, m_Context);
    ASSERT_FALSE(Broken(*material)) << log.ConsoleText();
    ASSERT_NE(material->GetSubstanceHandle(), nullptr);
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
    const std::vector<SubstanceInput>& inputs = material->GetInputs();
    // The identifiers were not set by MakeMaterial: linking finds the inputs in the package and
    // fills them in, 101 to 103 in order.
    EXPECT_EQ(inputs[0].internalIdentifier, 101u);
    EXPECT_EQ(inputs[2].internalIdentifier, 103u);
    EXPECT_EQ(inputs[2].internalIndex, 2u);
    // Base identifiers stay; the current ones are the shuffles', in the textures' formats.
    EXPECT_EQ(textures[0]->GetBaseOutputID(), 1u);
    // With a single copy of the package nothing needs renaming, so the raw output keeps the
    // package's identifier; only the shuffle gets a new one.
    EXPECT_EQ(textures[0]->GetPreShuffleOutputID(), 1u);
    EXPECT_NE(textures[0]->GetCurrentOutputID(), 1u);
    EXPECT_EQ(DescriptionOf(*material, textures[0]->GetCurrentOutputID()).formatCode, kFormatRGBA8);
    EXPECT_EQ(DescriptionOf(*material, textures[1]->GetCurrentOutputID()).formatCode, kFormatDXT5); // format 12
    EXPECT_TRUE(DescriptionOf(*material, textures[1]->GetCurrentOutputID()).mipmaps);
    SubstanceTextureData record;
    const std::vector<uint8_t> wall = Generate(*material, *textures[0], &record);
    // The package's default size is the exponent 2, and 2 to the power 2 is 4 pixels.
    EXPECT_EQ(record.width, 4);
    ASSERT_FALSE(wall.empty());
    // "AlphaSourceIsGrayscale" (true by default) takes the alpha from the first channel.
    EXPECT_EQ(std::vector<uint8_t>(wall.begin(), wall.begin() + 4), (std::vector<uint8_t>{255, 128, 64, 255}));
    textures[0]->SetAlphaSourceGrayscale(false);
    // The alpha choice is built into the shuffle, so it takes effect only by linking again. The
    // alpha is then the wall's own fourth channel: 0.75 * 255 = 191.25, stored as 191.
    PackSubstances({material}, m_Context);
    EXPECT_EQ(Generate(*material, *textures[0])[3], 191);
}

TEST_F(SubstanceLinkerTest, Format5TakesTheAlphaFirstAndAnAlphaSourceFeedsTheFourthChannel)
{
    // Three textures on the same output differ only in their shuffles, so the first serves as the
    // reference for the other two.
    ProceduralMaterial* material = MakeMaterial("wall", {1, 1, 1});
    std::vector<ProceduralTexture*> textures = material->GetTextures();
    textures[1]->SetResolvedFormat(5);
    textures[2]->SetAlphaSource(1);
    textures[2]->SetAlphaSourceUID(uint64_t{2} << 32); // the grain, read from its first channel
    // Before linking, the seed is listed as altering the grain alone; the last check shows that
    // linking adds the wall's identifier.
    material->GetInputs()[1].alteredTexturesUID = {2};
    PackSubstances({material}, m_Context);
    ASSERT_FALSE(Broken(*material)) << log.ConsoleText();
    const std::vector<uint8_t> plain = Generate(*material, *textures[0]);
    const std::vector<uint8_t> argb = Generate(*material, *textures[1]);
    const std::vector<uint8_t> alpha = Generate(*material, *textures[2]);
    ASSERT_EQ(plain.size(), 64u);
    for (size_t p = 0; p < 16; ++p)
    {
        // A plain pixel of {255, 128, 64, 255} has its alpha 255 moved to byte 0, its red 255 to
        // byte 1 and its blue 64 to byte 3.
        EXPECT_EQ(argb[p * 4 + 0], plain[p * 4 + 3]);
        EXPECT_EQ(argb[p * 4 + 1], plain[p * 4 + 0]);
        EXPECT_EQ(argb[p * 4 + 3], plain[p * 4 + 2]);
        EXPECT_EQ(alpha[p * 4 + 0], plain[p * 4 + 0]);
    }
    EXPECT_NE(alpha[3], plain[3]); // the grain's value, not the wall's 0.75
    // The seed alters the grain, so it alters the texture that takes the grain as alpha.
    EXPECT_EQ(material->GetInputs()[1].alteredTexturesUID, (std::set<uint32_t>{1, 2}));
}

TEST_F(SubstanceLinkerTest, AConstantSizeIsTruncatedAndLeavesItsInputOutOfTheHandle)
{
    ProceduralMaterial* material = MakeMaterial("wall");
    material->SetFlags(ProceduralMaterial::kFlagConstantSizeAndSeed);
    // 3.7 and 2.2 truncate to the exponents 3 and 2, hence 8 x 4. Rounding the first to 4 would
    // make the output 16 pixels wide.
    material->GetInputs()[0].value.scalar[0] = 3.7f; // log2 of the width: 8 pixels
    material->GetInputs()[0].value.scalar[1] = 2.2f;
    PackSubstances({material}, m_Context);
    ASSERT_FALSE(Broken(*material)) << log.ConsoleText();
    // UINT32_MAX marks an input that has no place in the handle, so it cannot be set there any
    // more.
    EXPECT_EQ(material->GetInputs()[0].internalIndex, UINT32_MAX); // allowed: linked in as a constant
    EXPECT_EQ(material->GetInputs()[1].internalIndex, UINT32_MAX);
    // With the two constants gone, the tint is the handle's first input, and its index drops from
    // 2 to 0. Code that sets inputs must use this index and not the package's position.
    EXPECT_EQ(material->GetInputs()[2].internalIndex, 0u);
    SubstanceTextureData record;
    Generate(*material, *material->GetTextures()[0], &record);
    EXPECT_EQ(record.width, 8);
    EXPECT_EQ(record.height, 4);
}

TEST_F(SubstanceLinkerTest, APrototypeLinkedTwicePushesThePackageTwiceAndOthersShareOnePush)
{
    ProceduralMaterial* first = MakeMaterial("wall");
    ProceduralMaterial* second = MakeMaterial("wall");
    // A different prototype needs no copy of its own: it uses the first one, as its unchanged
    // output identifier 2 shows below.
    ProceduralMaterial* other = MakeMaterial("floor", {2});
    PackSubstances({first, second, other}, m_Context);
    for (ProceduralMaterial* material : {first, second, other})
        ASSERT_FALSE(Broken(*material)) << log.ConsoleText();
    Handle* handle = first->GetSubstanceHandle();
    EXPECT_EQ(second->GetSubstanceHandle(), handle);
    EXPECT_EQ(other->GetSubstanceHandle(), handle);
    // Two assemblies: two raw outputs each (selected) and a shuffle per texture.
    std::vector<uint32_t> outputs;
    OutputDescription description;
    for (uint32_t i = 0; HandleGetOutputDesc(handle, i, &description) == kResultOk; ++i)
        outputs.push_back(description.identifier);
    // Two copies with two raw outputs each give 4, and the textures of the three materials, 2 + 2
    // + 1, give 5 shuffles.
    EXPECT_EQ(outputs.size(), 4u + 5u);
    // The second copy's inputs and outputs were renamed; the first's kept theirs.
    EXPECT_EQ(first->GetInputs()[2].currentIdentifier, 103u);
    // Both copies live in one handle, where equal identifiers would clash, so the later copy's are
    // changed. The material keeps the new ones as its current identifiers.
    EXPECT_NE(second->GetInputs()[2].currentIdentifier, 103u);
    EXPECT_NE(second->GetTextures()[0]->GetPreShuffleOutputID(), 1u);
    EXPECT_EQ(other->GetTextures()[0]->GetPreShuffleOutputID(), 2u);
    // The second copy's tint is its own.
    const float red[3] = {1, 0, 0};
    // The index addresses the second material's tint within the shared handle, so the first
    // material's tint must keep its default.
    HandleSetInput(handle, 0, second->GetInputs()[2].internalIndex, kInputFloat3, red, nullptr);
    // Green is the byte that tells the copies apart: 0 from the red just set, 128 from the
    // package's default 0.5. The red byte would be 255 in both.
    EXPECT_EQ(Generate(*second, *second->GetTextures()[0])[1], 0);
    EXPECT_EQ(Generate(*first, *first->GetTextures()[0])[1], 128);
    // The record goes with its last user.
    first->ReleaseSubstanceHandle();
    second->ReleaseSubstanceHandle();
    // Two of the three users have let go, yet the remaining material still has its handle.
    EXPECT_EQ(other->GetSubstanceHandle(), handle);
}

TEST_F(SubstanceLinkerTest, IdentifiedInputsAreKeptAndAMissingOneBreaksItsMaterial)
{
    ProceduralMaterial* kept = MakeMaterial("wall");
    // Pointer distance gives each input's position, so they are preset to 101, 102 and 103. The
    // index 7 is deliberately stale: linking must trust the identifier and work out the index
    // afresh.
    for (SubstanceInput& input : kept->GetInputs())
        input.internalIdentifier = 101 + (&input - kept->GetInputs().data()), input.internalIndex = 7;
    ProceduralMaterial* missing = MakeMaterial("wall2");
    // Only the tint's identifier is absent from the package; the other two are right, so this one
    // input alone causes the failure.
    missing->GetInputs()[2].internalIdentifier = 999;
    missing->GetInputs()[0].internalIdentifier = 101;
    missing->GetInputs()[1].internalIdentifier = 102;
    PackSubstances({kept, missing}, m_Context);
    EXPECT_FALSE(Broken(*kept)) << log.ConsoleText();
    EXPECT_EQ(kept->GetInputs()[1].internalIdentifier, 102u);
    // The stale 7 has become the input's real position in the handle.
    EXPECT_EQ(kept->GetInputs()[1].internalIndex, 1u);
    EXPECT_TRUE(Broken(*missing));
    EXPECT_EQ(missing->GetSubstanceHandle(), nullptr);
    EXPECT_EQ(log.CountMessagesContaining("Failed to pack substances (SubstanceInputDesc)"), 1u);
}

TEST_F(SubstanceLinkerTest, PackagesThatDoNotLinkBreakTheirMaterialsOnly)
{
    SubstanceArchive* empty = Make<SubstanceArchive>();
    // This archive never received package data. The two materials on it differ only in having
    // inputs, which makes linking fail at different steps with different messages.
    ProceduralMaterial* withInputs = MakeMaterial("wall", {1}, empty);
    ProceduralMaterial* withoutInputs = MakeMaterial("wall", {1}, empty);
    withoutInputs->GetInputs().clear();
    ProceduralMaterial* broken = MakeMaterial("wall");
    // Marked broken before linking, this one is passed over: it gets no handle and adds no message
    // of its own.
    broken->SetFlags(ProceduralMaterial::kFlagBroken);
    ProceduralMaterial* good = MakeMaterial("wall");
    // The package has outputs 1 and 2 only, so no shuffle can be made for 5. This material shares
    // archive and prototype with the good one, which must still link.
    ProceduralMaterial* unknownOutput = MakeMaterial("wall", {5});
    PackSubstances({withInputs, withoutInputs, broken, good, unknownOutput}, m_Context);
    EXPECT_TRUE(Broken(*withInputs));
    EXPECT_TRUE(Broken(*withoutInputs));
    EXPECT_TRUE(Broken(*unknownOutput));
    EXPECT_EQ(broken->GetSubstanceHandle(), nullptr);
    EXPECT_FALSE(Broken(*good));
    EXPECT_NE(good->GetSubstanceHandle(), nullptr);
    // Three materials fail in this call, and each of the three messages is expected exactly once,
    // so a failure is not reported again by a later step.
    EXPECT_EQ(log.CountMessagesContaining("Failed to initialize substance linker"), 1u);
    EXPECT_EQ(log.CountMessagesContaining("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)"), 1u);
    EXPECT_EQ(log.CountMessagesContaining("Failed to pack substance (ShuffleOutputs, 4)"), 1u) << log.ConsoleText();
}

TEST_F(SubstanceLinkerTest, AMaterialLinkedAloneKeepsItsBinaryInTheArchiveAndReusesIt)
{
    ProceduralMaterial* material = MakeMaterial("wall");
    // With this flag the linked binary is stored in the archive under the prototype's name, and
    // the archive owns it instead of the handle's record.
    material->SetFlags(ProceduralMaterial::kFlagPackageOwnsLinkedData);
    PackSubstances({material}, m_Context);
    ASSERT_FALSE(Broken(*material)) << log.ConsoleText();
    ASSERT_TRUE(m_Archive->HasLinkedData("wall"));
    const void* stored = m_Archive->GetLinkedData("wall");
    // The pixels are taken before the release, since computing them needs the handle.
    const std::vector<uint8_t> before = Generate(*material, *material->GetTextures()[0]);
    material->ReleaseSubstanceHandle(); // the archive's block stays (ASan: freed once, by the archive)
    PackSubstances({material}, m_Context);
    ASSERT_NE(material->GetSubstanceHandle(), nullptr) << log.ConsoleText();
    // The same address shows that the second link took the stored block and did not replace it.
    EXPECT_EQ(m_Archive->GetLinkedData("wall"), stored);
    EXPECT_EQ(Generate(*material, *material->GetTextures()[0]), before);
    // A second save under the name would have logged a message, so an empty log confirms the
    // reuse. It must be checked before the deliberate second save below.
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();

    // Saving again under the name keeps the first copy.
    const uint8_t other[4] = {1, 2, 3, 4};
    // The refused bytes are no valid binary; the unchanged pointer shows that they did not
    // displace the linked one.
    EXPECT_FALSE(m_Archive->SaveLinkedData("wall", other, sizeof other));
    EXPECT_EQ(m_Archive->GetLinkedData("wall"), stored);
    EXPECT_TRUE(log.HasMessageContaining("Trying to save linked substance data to a package that already has it"));
    // Entries are kept by prototype name, so the refusal for "wall" does not stop another name
    // from being saved.
    EXPECT_TRUE(m_Archive->SaveLinkedData("floor", other, sizeof other));
}
} // namespace
