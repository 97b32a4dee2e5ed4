// The stored forms of the procedural classes: their byte layouts, what a read changes beyond the
// fields, and damaged data, which loads what it can and never reads or allocates past the bytes.

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "tests/Procedural/ProceduralTestFixture.h"
#include "tests/Shaders/ObjectBytes.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/SerializedFileWriter.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// The little-endian stream the binary transfers write, built by hand.
struct Stream
{
    // Pad measures alignment from the start of this buffer, so a test that begins with another
    // object's bytes must put them here first and append after them.
    std::vector<uint8_t> bytes;
    // Copies the value's memory as it stands, with no byte swapping and no padding, so the numeric
    // helpers built on it give little-endian output on a little-endian host. Returning the stream
    // lets a test chain fields in stored order.
    Stream& Raw(const void* data, size_t size)
    {
        const auto* first = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), first, first + size);
        return *this;
    }
    Stream& I32(int32_t value) { return Raw(&value, 4); }
    Stream& U32(uint32_t value) { return Raw(&value, 4); }
    Stream& U64(uint64_t value) { return Raw(&value, 8); }
    Stream& F32(float value) { return Raw(&value, 4); }
    Stream& Byte(uint8_t value) { return Raw(&value, 1); }
    // Fills with zeros up to the next multiple of four, counted from the start of the stream, and
    // adds nothing when already aligned. Five bytes after an aligned count gain three zeros.
    Stream& Pad()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    // A 4-byte length, the characters without a terminator, then padding. "mortar" takes 4 + 6 + 2
    // = 12 bytes and an empty string takes 4.
    Stream& Str(const std::string& text) { return I32(int32_t(text.size())).Raw(text.data(), text.size()).Pad(); }
    // Eight bytes: the instance ID, then a zero word. The buffer transfers here store the ID of
    // the live object itself, so the expected bytes have to take it from that object at run time.
    Stream& Ref(int32_t instanceID) { return I32(instanceID).I32(0); }
};

// Takes direct children in tree order, so comparing the result with a list checks the order of the
// fields as well as their presence.
std::vector<std::string> ChildNames(const TypeTreeNode& node)
{
    std::vector<std::string> names;
    for (const TypeTreeNode& child : node.m_Children)
        names.push_back(child.m_Name);
    return names;
}

// Returns the first direct child of that name, or null. The pointer leads into the given tree, so
// it holds only while that tree is alive and unchanged.
const TypeTreeNode* FindChild(const TypeTreeNode& node, const std::string& name)
{
    for (const TypeTreeNode& child : node.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}

class ProceduralStoredFormTest : public ovrintest::ProceduralEngineTest
{
protected:
    // Every prefix of the stored bytes, and the whole with each 32-bit word in turn made huge,
    // read into fresh objects: whatever loads, nothing reads or allocates past the data (ASan).
    template <class T, class Check>
    void ReadDamaged(const std::vector<uint8_t>& stored, Check check)
    {
        // Starts at a cut of 0, the empty input, and stops one byte short of the whole, so counts,
        // strings and padding are each broken off at every position.
        for (size_t cut = 0; cut < stored.size(); ++cut)
        {
            // A fresh object for each read keeps one damaged load from leaving values that the
            // next check would see. Make registers it, so all of them live until TearDown.
            T* object = Make<T>();
            ReadObjectFromBuffer(*object, stored.data(), cut, 0);
            check(*object);
        }
        // Steps by whole words because counts and lengths sit on 4-byte boundaries in these
        // layouts. A tail shorter than four bytes is left alone.
        for (size_t word = 0; word + 4 <= stored.size(); word += 4)
        {
            std::vector<uint8_t> damaged = stored;
            // Still positive when read as a signed 32-bit count, so it gets past a test for
            // negative sizes and has to be stopped by comparing it with the bytes that remain.
            const uint32_t huge = 0x7FFFFFF0u;
            std::memcpy(damaged.data() + word, &huge, 4);
            T* object = Make<T>();
            ReadObjectFromBuffer(*object, damaged, 0);
            check(*object);
        }
    }
};

TEST_F(ProceduralStoredFormTest, ATextureIsStoredInItsLayoutAndReadsBack)
{
    ProceduralMaterial* material = Make<ProceduralMaterial>();
    ProceduralTexture* texture = Make<ProceduralTexture>();
    texture->SetSubstanceMaterial(PPtr<ProceduralMaterial>(material));
    // The two halves differ so that a swap would show: the high 32 bits read back as base output 5
    // and the low 32 bits as current output 3.
    texture->SetSubstanceTextureUID64(0x0000000500000003ull);
    texture->SetOutputType(2);
    texture->SetAlphaSource(1);
    texture->SetAlphaSourceUID(0x0000000700000006ull);
    texture->SetAlphaSourceGrayscale(false);
    texture->SetMipmaps(1);
    texture->SetOutputFormat(2);
    texture->GetSettings() = {2, 3, 0.5f, 1};
    // Five bytes are deliberately not a multiple of four, which makes the padding after the array
    // visible. They need not fit the baked parameters, as this test doesn't call AfterLoad on the
    // texture.
    texture->SetBakedData({1, 2, 3, 4, 5}, {2, 1, 1, 4});
    texture->SetColorSpaceNoApply(1);

    Stream expected;
    // The texture was never named, so the stream opens with a zero length. The reference, the
    // 64-bit identifier, the type and the alpha source follow.
    expected.Str("").Ref(material->GetInstanceID()).U64(0x0000000500000003ull).I32(2).I32(1);
    // The bool takes one byte and is padded to four, which brings the two integers after it back
    // onto a word boundary.
    expected.U64(0x0000000700000006ull).Byte(0).Pad().I32(1).I32(2);
    expected.I32(2).I32(3).F32(0.5f).I32(1);
    expected.I32(5).Byte(1).Byte(2).Byte(3).Byte(4).Byte(5).Pad();
    // The four baked parameters come first, then the lightmap format, which the test leaves at 0,
    // and last the colour space set to 1.
    expected.I32(2).I32(1).I32(1).I32(4).I32(0).I32(1);
    const std::vector<uint8_t> stored = ovrintest::WriteObjectBytes(*texture);
    EXPECT_EQ(stored, expected.bytes);

    ProceduralTexture* read = Make<ProceduralTexture>();
    ReadObjectFromBuffer(*read, stored, 0);
    EXPECT_EQ(read->GetSubstanceMaterialPPtr(), PPtr<ProceduralMaterial>(material));
    EXPECT_EQ(read->GetBaseOutputID(), 5u);
    EXPECT_EQ(read->GetCurrentOutputID(), 3u);
    EXPECT_EQ(read->GetOutputType(), 2);
    EXPECT_EQ(read->GetAlphaSource(), 1);
    EXPECT_EQ(read->GetAlphaSourceUID(), 0x0000000700000006ull);
    EXPECT_FALSE(read->IsAlphaSourceGrayscale());
    EXPECT_EQ(read->GetMipmaps(), 1);
    EXPECT_EQ(read->GetOutputFormat(), 2);
    EXPECT_EQ(read->GetSettings().m_Aniso, 3);
    EXPECT_EQ(read->GetBakedData(), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(read->GetBakedParameters().textureFormat, 4);
    EXPECT_EQ(read->GetStoredColorSpace(), 1);
    // Writing the read object again also covers the stored fields that have no check of their own
    // above, such as the remaining texture settings.
    EXPECT_EQ(ovrintest::WriteObjectBytes(*read), stored);

    TypeTreeNode tree;
    GenerateObjectTypeTree(*texture, tree, 0);
    EXPECT_EQ(tree.m_Type, "ProceduralTexture");
    EXPECT_EQ(ChildNames(tree),
              (std::vector<std::string>{"m_Name", "m_SubstanceMaterial", "m_SubstanceTextureUID", "Type", "AlphaSource",
                                        "m_AlphaSourceUID", "AlphaSourceIsGrayscale", "m_Mipmaps", "Format",
                                        "m_TextureSettings", "m_BakedData", "m_BakedParameters", "m_LightmapFormat",
                                        "m_ColorSpace"}));
    ASSERT_NE(FindChild(tree, "m_BakedParameters"), nullptr);
    EXPECT_EQ(FindChild(tree, "m_BakedParameters")->m_Type, "TextureParameters");
}

TEST_F(ProceduralStoredFormTest, AStoredFormatOfFourOrMoreReadsAsZero)
{
    // 4 is the first value out of range, 7 lies further out, and -1 is a negative that a plain
    // signed "less than four" test would let through.
    for (int32_t stored : {4, 7, -1})
    {
        ProceduralTexture* texture = Make<ProceduralTexture>();
        // The unnamed texture's name is just its 4-byte length, so the offsets below add up to 44,
        // where "Format" begins. A named texture, or a field added before it, would move that
        // position.
        std::vector<uint8_t> bytes = ovrintest::WriteObjectBytes(*texture);
        // "Format" follows the name, the reference, the identifier, two ints, the alpha
        // identifier, the padded bool and "m_Mipmaps".
        std::memcpy(bytes.data() + 4 + 8 + 8 + 8 + 8 + 4 + 4, &stored, 4);
        ProceduralTexture* read = Make<ProceduralTexture>();
        ReadObjectFromBuffer(*read, bytes, 0);
        read->AfterLoad(2);
        EXPECT_EQ(read->GetOutputFormat(), 0) << stored;
        EXPECT_EQ(read->GetResolvedFormat(), 33) << stored;
    }
}

TEST_F(ProceduralStoredFormTest, StoredBakedPixelsAreShownAtLoadAndLetGo)
{
    // Sixteen bytes fill a 2 by 2 image at four bytes a pixel, so the upload can be compared with
    // the whole array.
    const std::vector<uint8_t> pixels = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};
    ProceduralTexture* source = Make<ProceduralTexture>();
    source->SetBakedData(pixels, {2, 2, 1, 4});
    const std::vector<uint8_t> stored = ovrintest::WriteObjectBytes(*source);

    ProceduralTexture* read = Make<ProceduralTexture>();
    ReadObjectFromBuffer(*read, stored, 0);
    // Drops whatever was recorded before this point, so the single upload expected below belongs
    // to AfterLoad.
    m_Device.uploads.clear();
    read->AfterLoad(2);
    EXPECT_EQ(read->GetUploadState(), ProceduralTexture::kUploadBaked);
    ASSERT_EQ(m_Device.uploads.size(), 1u);
    EXPECT_EQ(m_Device.uploads[0].pixels, pixels);
    // Once uploaded, the object's own copy of the pixels is released, so a caller that wants them
    // must take them before AfterLoad.
    EXPECT_TRUE(read->GetBakedData().empty());

    // Baked width 0 with bytes: the placeholder.
    source->SetBakedData(pixels, {0, 2, 1, 4});
    // Its stored pixels are the same as before. Only the zero width differs, and that is enough to
    // turn the baked upload into the placeholder.
    ProceduralTexture* widthless = Make<ProceduralTexture>();
    ReadObjectFromBuffer(*widthless, ovrintest::WriteObjectBytes(*source), 0);
    widthless->AfterLoad(2);
    EXPECT_EQ(widthless->GetUploadState(), ProceduralTexture::kUploadPlaceholder);
}

// Loaded from a file, the baked pixels are let go once on the device; a device reload reads them
// from the file again.
TEST_F(ProceduralStoredFormTest, ADeviceReloadReadsLetGoBakedPixelsFromTheFile)
{
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ovrintest::TemporaryFolder folder;
    const std::string path = folder.File("baked.assets");
    {
        ProceduralTexture* source = Make<ProceduralTexture>();
        source->SetBakedData(pixels, {2, 2, 1, 4});
        SerializedFileWriter writer;
        // The local ID 1 given here is the one used below to find the texture in the file.
        writer.AddEngineObject(1, *source);
        ASSERT_TRUE(writer.WriteToFile(path));
    }
    // The manager has to outlive the reload below, which goes back to the file for the pixels.
    auto manager = std::make_unique<PersistentManager>(2);
    m_Device.uploads.clear();
    auto* texture = PPtr<ProceduralTexture>(manager->InstanceIDFromPathAndLocalID(path, 1)).Resolve();
    ASSERT_NE(texture, nullptr);
    // The manager made this object, not Make, so it is registered by hand. TearDown then destroys
    // it even if a later assertion ends the test early.
    Adopt(texture);
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadBaked);
    EXPECT_TRUE(texture->GetBakedData().empty());

    m_Device.uploads.clear();
    // The texture's own pixel array is empty by now, so the matching upload below can't have come
    // from memory.
    texture->ReloadToDevice();
    ASSERT_EQ(m_Device.uploads.size(), 1u);
    EXPECT_EQ(m_Device.uploads[0].pixels, pixels);
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadBaked);
    // The pixels read again for the reload aren't kept either, so a further reload would need the
    // file once more.
    EXPECT_TRUE(texture->GetBakedData().empty());

    // Without baked pixels a reload shows nothing new.
    ProceduralTexture* plain = Make<ProceduralTexture>();
    // Clears anything recorded while the plain texture was being made, leaving just what the
    // reload itself does.
    m_Device.uploads.clear();
    plain->ReloadToDevice();
    EXPECT_TRUE(m_Device.uploads.empty());
    // Deleted while the manager is still alive. Its ID stays in the fixture's list, but TearDown
    // resolves each ID first and skips those without a live object, so it isn't deleted twice.
    Object::DeleteObject(texture);
}

TEST_F(ProceduralStoredFormTest, DamagedTextureDataLoadsNoMoreThanItHolds)
{
    ProceduralTexture* source = Make<ProceduralTexture>();
    source->SetBakedData(std::vector<uint8_t>(64, 7), {4, 4, 1, 4});
    ReadDamaged<ProceduralTexture>(ovrintest::WriteObjectBytes(*source), [](ProceduralTexture& texture) {
        // 64 is the number of baked bytes in the source (4 by 4 at four bytes each). A damaged
        // count may shorten the array but must not lengthen it.
        EXPECT_LE(texture.GetBakedData().size(), 64u);
        // The cast turns a negative format into a very large number, so one comparison checks both
        // ends of the range 0 to 3.
        EXPECT_LT(static_cast<uint32_t>(texture.GetOutputFormat()), 4u);
        texture.AfterLoad(2); // uploads only what the stored bytes hold
    });
}

TEST_F(ProceduralStoredFormTest, AnArchiveStoresItsPackageBytesPadded)
{
    SubstanceArchive* archive = Make<SubstanceArchive>();
    archive->SetPackageData({9, 8, 7, 6, 5});
    const std::vector<uint8_t> stored = ovrintest::WriteObjectBytes(*archive);
    // Sixteen bytes in all: four for the empty name, four for the count, then five package bytes
    // and three zeros.
    EXPECT_EQ(stored, Stream().Str("").I32(5).Byte(9).Byte(8).Byte(7).Byte(6).Byte(5).Pad().bytes);

    SubstanceArchive* read = Make<SubstanceArchive>();
    ReadObjectFromBuffer(*read, stored, 0);
    EXPECT_EQ(read->GetPackageData(), archive->GetPackageData());

    ReadDamaged<SubstanceArchive>(stored, [](SubstanceArchive& damaged) {
        EXPECT_LE(damaged.GetPackageData().size(), 5u);
    });
}

class ProceduralMaterialStoredFormTest : public ProceduralStoredFormTest
{
protected:
    // A material with every stored field away from its default.
    ProceduralMaterial* MakeFull()
    {
        ProceduralMaterial* material = Make<ProceduralMaterial>();
        material->SetName("Bricks");
        material->SetPackage(PPtr<SubstanceArchive>(Make<SubstanceArchive>()));
        // Must not be empty, since a transfer replaces an empty prototype name with the object's
        // name.
        material->SetPrototypeName("bricks_graph");
        material->SetSize(10, 11);
        material->SetAnimationUpdateRate(100);
        material->SetTextures({PPtr<ProceduralTexture>(Make<ProceduralTexture>())});
        material->SetLoadingBehavior(4);
        // Leaves out 0x1 and 0x10000, which don't survive a read, so the flags come back as
        // written and the round trip can be compared byte for byte.
        material->SetFlags(0x1004);
        SubstanceInput input;
        input.name = "mortar";
        input.label = "Mortar";
        input.group = "Walls";
        input.type = 7;
        // Only the first and last of the four scalars are set, so a wrong order or a shortened
        // vector shows up in the stored bytes.
        input.value.scalar[0] = 2.0f;
        input.value.scalar[3] = 0.25f;
        input.value.texture = PPtr<Texture2D>(Make<Texture2D>());
        input.internalType = 4;
        input.internalIndex = 3;
        input.internalIdentifier = 77;
        input.currentIdentifier = 99; // not stored
        input.componentLabels = {"R", "GB"};
        input.minimum = -1.0f;
        input.maximum = 8.0f;
        input.step = 0.5f;
        // Reading clears 0x4 and sets 0x8 in an input's flags. 0x18 has the first clear and the
        // second set already, so it passes through unchanged and the bytes written again match.
        input.flags = 0x18;
        // Given out of order on purpose: the field is a sorted set and is stored as 5, then 9.
        input.alteredTexturesUID = {9, 5};
        input.enumValues = {{1, "thin"}, {2, "wide"}};
        material->GetInputs() = {input};
        const uint8_t hash[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        material->SetHash(hash);
        return material;
    }
};

TEST_F(ProceduralMaterialStoredFormTest, AMaterialIsStoredInItsLayoutAfterTheMaterialFields)
{
    ProceduralMaterial* material = MakeFull();
    // A plain Material of the same name supplies the inherited part of the layout, so this test
    // needn't spell out that class's fields. The names must match or the two prefixes would
    // differ.
    Material* plain = Make<Material>();
    plain->SetName("Bricks");
    const SubstanceInput& input = material->GetInputs()[0];

    Stream expected;
    expected.bytes = ovrintest::WriteObjectBytes(*plain);
    // The two sizes are followed by the mipmap flag, which MakeFull leaves at its default of true:
    // one byte, then three zeros.
    expected.I32(10).I32(11).Byte(1).Pad();
    expected.I32(1).Ref(material->GetTexturePPtrs()[0].GetInstanceID());
    expected.U32(0x1004).I32(4).Ref(material->GetPackagePPtr().GetInstanceID());
    expected.I32(1).Str("mortar").Str("Mortar").Str("Walls").I32(7);
    expected.F32(2.0f).F32(0).F32(0).F32(0.25f).Ref(input.value.texture.GetInstanceID());
    // The component labels are an array of strings, so a count of 2 comes before them and each
    // label carries its own length and padding: "R" takes eight bytes and so does "GB".
    expected.I32(4).U32(3).U32(77).I32(2).Str("R").Str("GB").F32(-1.0f).F32(8.0f).F32(0.5f).U32(0x18);
    expected.I32(2).U32(5).U32(9).I32(2).I32(1).Str("thin").I32(2).Str("wide");
    expected.Str("bricks_graph").I32(100);
    // The hash is sixteen single bytes with no count in front. It ends on a word boundary, so no
    // padding follows.
    for (uint8_t byte = 1; byte <= 16; ++byte)
        expected.Byte(byte);
    const std::vector<uint8_t> stored = ovrintest::WriteObjectBytes(*material);
    EXPECT_EQ(stored, expected.bytes);

    ProceduralMaterial* read = Make<ProceduralMaterial>();
    ReadObjectFromBuffer(*read, stored, 0);
    EXPECT_EQ(ovrintest::WriteObjectBytes(*read), stored);
    ASSERT_EQ(read->GetInputs().size(), 1u);
    // The source held 99 here. The value isn't in the stream, so the fresh input keeps its zero.
    EXPECT_EQ(read->GetInputs()[0].currentIdentifier, 0u);
    EXPECT_EQ(read->GetInputs()[0].enumValues[1].text, "wide");
    EXPECT_EQ(std::memcmp(read->GetHash(), material->GetHash(), 16), 0);
}

TEST_F(ProceduralMaterialStoredFormTest, ANewMaterialReadsBackItsDefaultsInTheLayoutsOrder)
{
    ProceduralMaterial* material = Make<ProceduralMaterial>();
    ProceduralMaterial* read = Make<ProceduralMaterial>();
    // Moves the reader away from the defaults first. Otherwise the checks below would pass even if
    // the read had changed nothing.
    read->SetSize(1, 1);
    read->SetLoadingBehavior(3);
    read->SetAnimationUpdateRate(7);
    ReadObjectFromBuffer(*read, ovrintest::WriteObjectBytes(*material), 0);
    EXPECT_EQ(read->GetWidth(), 9);
    EXPECT_EQ(read->GetHeight(), 9);
    EXPECT_TRUE(read->GetGenerateMipmaps());
    EXPECT_EQ(read->GetAnimationUpdateRate(), 42);
    EXPECT_EQ(read->GetLoadingBehavior(), 1);
    // Made at run time without textures, its own after-load marked it broken: nothing else is set.
    EXPECT_EQ(read->GetFlags(), uint32_t{ProceduralMaterial::kFlagBroken});

    TypeTreeNode tree;
    GenerateObjectTypeTree(*material, tree, 0);
    EXPECT_EQ(tree.m_Type, "ProceduralMaterial");
    std::vector<std::string> names = ChildNames(tree);
    const std::vector<std::string> own = {"m_Width",  "m_Height",          "m_GenerateMipmaps",
                                          "m_Textures", "m_Flags",          "m_LoadingBehavior",
                                          "m_SubstancePackage", "m_Inputs", "m_PrototypeName",
                                          "m_AnimationUpdateRate", "m_Hash"};
    // Guards the iterator arithmetic below, which would step before the start of a shorter list.
    ASSERT_GE(names.size(), own.size());
    // Compares just the tail of the list, because the inherited Material fields come first and may
    // change without touching this class's own order.
    EXPECT_EQ(std::vector<std::string>(names.end() - own.size(), names.end()), own);
    const TypeTreeNode* hash = FindChild(tree, "m_Hash");
    ASSERT_NE(hash, nullptr);
    EXPECT_EQ(hash->m_Type, "Hash128");
    // The hash shows in the tree as sixteen separately named bytes, not as an array node with a
    // size.
    ASSERT_EQ(hash->m_Children.size(), 16u);
    EXPECT_EQ(hash->m_Children[15].m_Name, "bytes[15]");

    const TypeTreeNode* inputs = FindChild(tree, "m_Inputs");
    ASSERT_NE(inputs, nullptr);
    // An array field has a container node as its first child, and the element's type sits under
    // that as "data". Using at() makes a missing container throw instead of reading past the end.
    const TypeTreeNode* element = FindChild(inputs->m_Children.at(0), "data");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->m_Type, "SubstanceInput");
    EXPECT_EQ(ChildNames(*element),
              (std::vector<std::string>{"name", "label", "group", "type", "value", "internalType", "internalIndex",
                                        "internalIdentifier", "componentLabels", "minimum", "maximum", "step", "flags",
                                        "alteredTexturesUID", "enumValues"}));
    EXPECT_EQ(FindChild(*element, "alteredTexturesUID")->m_Type, "set");
}

TEST_F(ProceduralMaterialStoredFormTest, ReadingClearsWhatOnlyMeansSomethingAtRunTime)
{
    struct Case
    {
        uint32_t storedFlags, readFlags;
        uint32_t storedInputFlags, readInputFlags;
    };
    // The last row sets every bit to show that nothing else is touched: the material loses just
    // 0x1 and 0x10000, and the input loses just 0x4, its 0x8 being set already.
    const Case cases[] = {
        {0x10021, 0x20, 0x1D, 0x19}, // 0x1 and 0x10000 go; an input's hint mark goes, the resend mark is set
        {0x1004, 0x1004, 0x0, 0x8},
        {0xFFFFFFFF, 0xFFFEFFFE, 0xFFFFFFFF, 0xFFFFFFFB},
    };
    for (const Case& c : cases)
    {
        ProceduralMaterial* material = MakeFull();
        material->SetFlags(c.storedFlags);
        material->GetInputs()[0].flags = c.storedInputFlags;
        // Has to come before the check of the material's own flags, because writing changes the
        // object: 0x10021 becomes 0x21 in memory. The 0x1 that stays there is removed by the read.
        const std::vector<uint8_t> stored = ovrintest::WriteObjectBytes(*material);
        EXPECT_EQ(material->GetFlags(), c.storedFlags & ~0x10000u) << "the write clears 0x10000 after writing it";
        ProceduralMaterial* read = Make<ProceduralMaterial>();
        ReadObjectFromBuffer(*read, stored, 0);
        EXPECT_EQ(read->GetFlags(), c.readFlags) << std::hex << c.storedFlags;
        EXPECT_EQ(read->GetInputs()[0].flags, c.readInputFlags) << std::hex << c.storedInputFlags;
    }
}

TEST_F(ProceduralMaterialStoredFormTest, AnEmptyPrototypeNameBecomesTheObjectsNameInAnyTransfer)
{
    ProceduralMaterial* material = MakeFull();
    material->SetPrototypeName("");
    // The returned bytes are dropped; the call is made for its side effect on the object being
    // written.
    ovrintest::WriteObjectBytes(*material);
    EXPECT_EQ(material->GetPrototypeName(), "Bricks");

    // The write above filled the name in, so it's emptied again to give this case the same
    // starting point.
    material->SetPrototypeName("");
    std::vector<uint8_t> stored = ovrintest::WriteObjectBytes(*material);
    ProceduralMaterial* read = Make<ProceduralMaterial>();
    // A name unlike the stored one shows which of the two the prototype name is taken from.
    read->SetName("Other");
    ReadObjectFromBuffer(*read, stored, 0);
    EXPECT_EQ(read->GetPrototypeName(), "Bricks"); // the stored name, read first

    material->SetPrototypeName("");
    TypeTreeNode tree;
    // Building the type tree runs the same transfer code, so even this call, which neither reads
    // nor writes object data, fills in the name.
    GenerateObjectTypeTree(*material, tree, 0);
    EXPECT_EQ(material->GetPrototypeName(), "Bricks");
}

TEST_F(ProceduralMaterialStoredFormTest, DamagedMaterialDataLoadsNoMoreThanItHolds)
{
    ProceduralMaterial* material = MakeFull();
    ReadDamaged<ProceduralMaterial>(ovrintest::WriteObjectBytes(*material), [](ProceduralMaterial& read) {
        // MakeFull stores one input and one texture, so a damaged count must not produce more than
        // one of either.
        EXPECT_LE(read.GetInputs().size(), 1u);
        EXPECT_LE(read.GetTexturePPtrs().size(), 1u);
        // The huge word has 0x10000 set, so when it lands on the flags this check shows that the
        // read still removes that bit.
        EXPECT_EQ(read.GetFlags() & 0x10001u, 0u);
    });
}

// The stored-forms fuzz target's seeds are these fixtures' bytes behind the byte that picks the
// class (OVRIN_WRITE_GOLDEN=1 writes them); each reads back to exactly its bytes.
TEST_F(ProceduralMaterialStoredFormTest, TheFuzzSeedsAreStoredFormsThatReadBackExactly)
{
    ProceduralTexture* texture = Make<ProceduralTexture>();
    texture->SetBakedData(std::vector<uint8_t>(16, 200), {2, 2, 1, 4});
    // Has to stay within 0 to 3. A larger format would read back as zero, and the bytes written
    // again would differ from the seed.
    texture->SetOutputFormat(2);
    SubstanceArchive* archive = Make<SubstanceArchive>();
    archive->SetPackageData(ProceduralPackage::PackageFromDescription(ovrintest::kTintPackage));
    struct Seed
    {
        const char* name;
        uint8_t selector;
        Object* object;
        // A fresh object of the same class, which receives the bytes from the file. Both pointers
        // belong to the fixture, not to the table.
        Object* read;
    };
    const Seed seeds[] = {{"texture", 0, texture, Make<ProceduralTexture>()},
                          {"material", 1, MakeFull(), Make<ProceduralMaterial>()},
                          {"archive", 2, archive, Make<SubstanceArchive>()}};
    const std::string folder = ovrintest::SourceDir() + "/fuzz/Procedural/corpus/StoredForms/";
    for (const Seed& seed : seeds)
    {
        if (std::getenv("OVRIN_WRITE_GOLDEN") != nullptr)
        {
            std::vector<uint8_t> bytes = ovrintest::WriteObjectBytes(*seed.object);
            // The selector goes in front of the finished bytes, so the object's own padding is
            // still counted from its first byte and not from the start of the file.
            bytes.insert(bytes.begin(), seed.selector);
            // The stream is a temporary, destroyed at the end of this statement, so the file is
            // flushed and closed before it's opened for reading below.
            std::ofstream(folder + seed.name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        std::ifstream file(folder + seed.name, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A file that can't be opened reads as empty and stops the test here, before bytes[0] is
        // used. A file with nothing but the selector fails too.
        ASSERT_GT(bytes.size(), 1u) << seed.name;
        EXPECT_EQ(bytes[0], seed.selector);
        const std::vector<uint8_t> stored(bytes.begin() + 1, bytes.end());
        ReadObjectFromBuffer(*seed.read, stored, 0);
        // The comparison is with the bytes from the file, not with a new write of seed.object. The
        // material's references hold instance IDs, which may differ between runs, so a fresh write
        // needn't equal the saved seed.
        EXPECT_EQ(ovrintest::WriteObjectBytes(*seed.read), stored) << seed.name;
    }
}
} // namespace
