// Property sheets: the device lookups and their sources, float-array storage, texture entries and
// their companions, copies, and the global objects.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Fragmora/ParserProperty.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "tests/Shaders/ShaderDeviceTest.h"
#include "tests/Shaders/ShaderTestTexture.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

// A weak declaration: in a build without the sanitizer runtime the symbol is null rather than a
// link error, so it must be compared with null before it is called.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                          void (*)(const volatile void*)) __attribute__((weak));

namespace
{
using namespace Fragmora;

// Atomic because the hook runs for allocations on every thread, not just the one running the test.
std::atomic<int> s_Allocations{0};
std::atomic<bool> s_CountingAllocations{false};
// Runs inside the allocator, so it must not allocate itself. The flag limits counting to the
// measured stretch, as the hook stays installed after the test.
void CountAllocation(const volatile void*, size_t)
{
    if (s_CountingAllocations.load())
        ++s_Allocations;
}
// The hooks are installed as a pair; frees are of no interest here.
void IgnoreFree(const volatile void*) {}

class PropertySheetTest : public ShaderDeviceTest<NullGfxDevice>
{
protected:
    void SetUp() override
    {
        ShaderDeviceTest::SetUp();
        // Each test names its properties after itself: the global sheet lives for the process.
        m_Prefix = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    // The test name in front keeps the ids of different tests apart, so a value left on the global
    // sheet by one cannot answer a lookup in another.
    int32_t ID(const char* name) const { return PropertyID((m_Prefix + name).c_str()); }
    static PropertySheet& Global() { return *PropertySheet::GetGlobal(); }
    // Returns a reference so that tests can write straight into the current device's slot.
    Vector4f& BuiltinVector(int index) { return m_Device.GetBuiltinParamValues().vectors[index]; }

    std::string m_Prefix;
};

// The lookup order is the device's built-in slot for a built-in id, then the sheet, then the
// global sheet, then a zero default. The source output tells which one answered.
TEST_F(PropertySheetTest, FloatsAndVectorsResolveThroughSheetGlobalAndBuiltins)
{
    PropertySheet sheet;
    const int32_t own = ID("_Own"), shared = ID("_Shared"), both = ID("_Both"), missing = ID("_Missing");
    sheet.SetFloat(own, 1.5f);
    Global().SetFloat(shared, 2.5f);
    sheet.SetFloat(both, 3.5f);
    Global().SetFloat(both, 4.5f);
    sheet.SetVectorComponents(own, 1, 2, 3, 4);
    Global().SetVectorComponents(shared, 5, 6, 7, 8);
    sheet.SetVectorComponents(both, 9, 9, 9, 9);
    Global().SetVectorComponents(both, 0, 0, 0, 1);

    const int32_t lightColor = PropertyID("ovrin_LightColor0");
    // A built-in id carries its table in the flag bits and its slot in the rest; this one belongs
    // to slot 0 of the vectors.
    ASSERT_EQ(lightColor & kBuiltinPropertyFlagMask, kBuiltinVectorPropertyFlag);
    BuiltinVector(0) = Vector4f(0.25f, 0.5f, 0.75f, 1.0f);
    // Stored under a built-in id to show that the sheet is not asked: the lookups below still
    // return 0.25 from the device.
    sheet.SetFloat(lightColor, 99.0f);
    sheet.SetVectorComponents(lightColor, 99, 99, 99, 99);

    struct Case
    {
        int32_t id;
        float floatValue;
        float vectorX;
        int source;
    };
    // An id of -1 and an unknown id both give zero but report different sources. For _Both the
    // sheet's 3.5 hides the global 4.5, and a float read of the built-in vector returns its x.
    const Case cases[] = {
        {-1, 0.0f, 0.0f, kPropertyInvalidID},      {missing, 0.0f, 0.0f, kPropertyNotFound},
        {shared, 2.5f, 5.0f, kPropertyFromGlobalSheet}, {both, 3.5f, 9.0f, kPropertyFromSheet},
        {own, 1.5f, 1.0f, kPropertyFromSheet},       {lightColor, 0.25f, 0.25f, kPropertyBuiltin},
    };
    for (const Case& c : cases)
    {
        // No source has the value -7, so the check proves the lookup wrote one.
        int source = -7;
        EXPECT_EQ(*sheet.LookupFloat(c.id, source), c.floatValue) << c.id;
        EXPECT_EQ(source, c.source) << c.id;
        source = -7;
        EXPECT_EQ(sheet.LookupVector(c.id, source)[0], c.vectorX) << c.id;
        EXPECT_EQ(source, c.source) << c.id;
    }
    int source = 0;
    EXPECT_EQ(sheet.LookupVector(lightColor, source)[3], 1.0f);
    // The slot is chosen by the index whatever the table bits say; past the slots, the default.
    EXPECT_EQ(*sheet.LookupFloat(kBuiltinMatrixPropertyFlag | 0, source), 0.25f);
    EXPECT_EQ(source, kPropertyBuiltin);
    // An index past the end of the slots must not read beyond the table; it gives the zero
    // default.
    EXPECT_EQ(*sheet.LookupFloat(kBuiltinVectorPropertyFlag | 0xFFFFFF, source), 0.0f);
}

TEST_F(PropertySheetTest, MatricesAcceptArraysHoldingEnoughFloats)
{
    PropertySheet sheet;
    const int32_t twelve = ID("_Twelve");
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = static_cast<float>(i + 10);
    // Twelve floats, running from 10 to 21.
    sheet.SetFloatArray(twelve, 12, values);

    int count = 0, source = 0;
    // The stored 12 are fewer than the 16 asked for, so the array is passed over. The caller gets
    // an identity matrix and the count it asked for.
    const float* matrix = sheet.LookupMatrix(twelve, 16, count, source);
    EXPECT_EQ(source, kPropertyNotFound);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(matrix[0], 1.0f);
    EXPECT_EQ(matrix[1], 0.0f);

    matrix = sheet.LookupMatrix(twelve, 12, count, source);
    EXPECT_EQ(source, kPropertyFromSheet);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(matrix[11], 21.0f);

    // The sheet's array is still too short for 16, so the search goes on to the global one instead
    // of stopping at the first match by id.
    Global().SetFloatArray(twelve, 16, values);
    sheet.LookupMatrix(twelve, 16, count, source);
    EXPECT_EQ(source, kPropertyFromGlobalSheet);
    // For requests above 16 the length is not checked, so the sheet's 12 floats win again. Callers
    // must go by the returned count, not by the one they passed.
    sheet.LookupMatrix(twelve, 40, count, source);
    EXPECT_EQ(source, kPropertyFromSheet) << "past 16 any stored array is accepted";
    EXPECT_EQ(count, 12);

    // On an invalid id the count is the requested one.
    sheet.LookupMatrix(-1, 9, count, source);
    EXPECT_EQ(source, kPropertyInvalidID);
    EXPECT_EQ(count, 9);
    m_Device.GetBuiltinParamValues().matrices[2].SetIdentity();
    // A built-in matrix has 16 floats, so the count comes back as 16 although 20 were asked for.
    matrix = sheet.LookupMatrix(kBuiltinMatrixPropertyFlag | 2, 20, count, source);
    EXPECT_EQ(source, kPropertyBuiltin);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(matrix[5], 1.0f);
}

TEST_F(PropertySheetTest, FloatArraysGrowIntoNewSpaceAndShrinkInPlace)
{
    PropertySheet sheet;
    const int32_t id = ID("_Array");
    const float four[4] = {1, 2, 3, 4};
    const float eight[8] = {11, 12, 13, 14, 15, 16, 17, 18};
    const float two[2] = {21, 22};
    sheet.SetFloatArray(id, 4, four);
    // Eight floats don't fit in the space of four, so they are appended: 4 + 8 = 12. The first
    // four slots stay in the storage.
    sheet.SetFloatArray(id, 8, eight);
    EXPECT_EQ(sheet.GetFloatStorageSize(), 12u);
    // Two fit in the present eight, so the array is rewritten in place and only its count drops.
    sheet.SetFloatArray(id, 2, two);
    EXPECT_EQ(sheet.GetFloatStorageSize(), 12u);
    int count = 0;
    const float* stored = sheet.FindFloatArray(id, count);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(stored[0], 21.0f);
    EXPECT_EQ(stored[1], 22.0f);
    // Read past the count on purpose, to show that shrinking neither moves nor clears the old
    // values.
    EXPECT_EQ(stored[2], 13.0f) << "the rest of the 8 stays where it was";
    EXPECT_EQ(sheet.FindFloatArray(ID("_None"), count), nullptr);
}

TEST_F(PropertySheetTest, VectorElementsAndDirectQueries)
{
    PropertySheet sheet;
    const int32_t id = ID("_Vec");
    // The vector did not exist yet, so it is created with zeros around the one element.
    sheet.SetVectorElement(id, 2, 5.0f);
    // Valid elements are 0 to 3; setting element 4 leaves the vector as it was.
    sheet.SetVectorElement(id, 4, 9.0f);
    const float* value = sheet.GetVectorOrDefault(id);
    EXPECT_EQ(value[0], 0.0f);
    EXPECT_EQ(value[2], 5.0f);
    EXPECT_EQ(value[3], 0.0f);
    EXPECT_EQ(sheet.GetVectorOrDefault(ID("_Absent"))[1], 0.0f);
    EXPECT_EQ(sheet.GetFloatOrDefault(ID("_Absent")), 0.0f);
    EXPECT_TRUE(sheet.HasProperty(id));
    // Marking a colour only records a trait of the id and creates no value.
    sheet.MarkColorProperty(ID("_Colour"));
    EXPECT_TRUE(sheet.IsColorProperty(ID("_Colour")));
    EXPECT_FALSE(sheet.HasProperty(ID("_Colour"))) << "the colour set is not asked";
    // The size covers the stored contents as well as the object itself.
    EXPECT_GT(sheet.GetMemorySize(), sizeof(PropertySheet));
}

TEST_F(PropertySheetTest, BuffersResolveOnlyNonZeroHandles)
{
    PropertySheet sheet;
    int source = 0;
    // The result can be read even when nothing was found: it points at a zero handle, and the
    // source says why.
    EXPECT_EQ(*sheet.LookupBufferForDevice(-1, source), 0u);
    EXPECT_EQ(source, kPropertyInvalidID);
    EXPECT_EQ(*sheet.LookupBufferForDevice(ID("_Buffer"), source), 0u);
    EXPECT_EQ(source, kPropertyNotFound);
    EXPECT_EQ(*sheet.LookupBuffer(ID("_Buffer")), 0u);
}

TEST_F(PropertySheetTest, ATextureBringsItsScaleOffsetAndTexelSizeCompanions)
{
    PropertySheet sheet;
    const int32_t mainTex = ID("_MainTex");
    ShaderTestTexture texture(7, kTexDim2D, 64, 32);
    texture.uvScaleX = 0.5f;
    // Setting a texture also fills two vectors named after the property: _ST with scale and
    // offset, and _TexelSize with 1/width, 1/height, width and height.
    sheet.SetTexture(mainTex, &texture);

    // This pointer and texelSize below are kept and read again after later setters, so those
    // setters must write into the same vector storage.
    const float* st = sheet.GetVectorOrDefault(ID("_MainTex_ST"));
    EXPECT_EQ(st[0], 0.5f) << "UV scale times scale";
    EXPECT_EQ(st[1], 1.0f);
    EXPECT_EQ(st[2], 0.0f);
    EXPECT_EQ(st[3], 0.0f);
    const float* texelSize = sheet.GetVectorOrDefault(ID("_MainTex_TexelSize"));
    EXPECT_EQ(texelSize[0], 1.0f / 64);
    EXPECT_EQ(texelSize[1], 1.0f / 32);
    EXPECT_EQ(texelSize[2], 64.0f);
    EXPECT_EQ(texelSize[3], 32.0f);
    EXPECT_EQ(texture.users.Count(), 1);

    // The stored scale is the property's scale times the texture's UV scale: 2 * 0.5 = 1 in x and
    // 3 * 1 = 3 in y.
    sheet.SetTextureScale(mainTex, 2, 3);
    sheet.SetTextureOffset(mainTex, 0.25f, 0.5f);
    EXPECT_EQ(st[0], 1.0f);
    EXPECT_EQ(st[1], 3.0f);
    EXPECT_EQ(st[2], 0.25f);
    // Elements 2 and 3 are the offset, so this replaces the y offset of 0.5.
    sheet.SetTextureScaleOffsetElement(mainTex, 3, 0.75f);
    EXPECT_EQ(st[3], 0.75f);

    // Clearing the texture keeps the entry and sets the texel size back to ones, so shaders don't
    // go on using the size of a texture that is gone.
    sheet.SetTexture(mainTex, nullptr);
    EXPECT_EQ(texelSize[0], 1.0f);
    EXPECT_EQ(texelSize[2], 1.0f);
    EXPECT_FALSE(sheet.GetTexEnv(mainTex)->HasTexture());

    const int32_t fresh = ID("_Fresh");
    // The companion is set before its texture entry exists. Creating the entry must adopt that
    // vector and only make the missing _TexelSize, which starts at one.
    sheet.SetVectorComponents(ID("_Fresh_ST"), 4, 4, 4, 4);
    sheet.GetOrCreateTexEnvEntry(fresh);
    EXPECT_EQ(sheet.GetVectorOrDefault(ID("_Fresh_ST"))[0], 4.0f) << "an existing vector keeps its value";
    EXPECT_EQ(sheet.GetVectorOrDefault(ID("_Fresh_TexelSize"))[3], 1.0f);
}

TEST_F(PropertySheetTest, ARawTextureIdBindsAs2D)
{
    PropertySheet sheet;
    const int32_t target = ID("_Target");
    // There is no texture object to ask here, so the caller supplies the size, the texel size and
    // the UV scale along with the id.
    sheet.SetTextureFromId(target, 42, 128, 64, 1.0f / 128, 1.0f / 64, 0.5f, 0.25f);
    const TexEnv* environment = sheet.GetTexEnv(target);
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(environment->GetTextureID(), 42);
    EXPECT_EQ(environment->GetDimension(), kTexDim2D);
    EXPECT_EQ(sheet.GetVectorOrDefault(ID("_Target_ST"))[1], 0.25f);
    EXPECT_EQ(sheet.GetVectorOrDefault(ID("_Target_TexelSize"))[2], 128.0f);
    int source = 0;
    // An entry holding only an id still counts as bound and satisfies a 2D lookup.
    EXPECT_EQ(sheet.LookupTexEnv(target, kTexDim2D, source), environment);
    EXPECT_EQ(source, kPropertyFromSheet);
}

TEST_F(PropertySheetTest, ACubeMapOnA2DPropertyLogsBothMessagesAndStillBinds)
{
    PropertySheet sheet;
    const int32_t id = ID("_Tex");
    // The declaration fixes the dimension the property expects, which the cube map below doesn't
    // match.
    sheet.SetTexEnvFromDeclaration(id, TextureDeclaration(kTexDim2D));
    ShaderTestTexture cube(9, kTexDimCube);
    // Opened just before the assignment so that it captures that call's messages.
    ovrintest::LogCapture capture;
    sheet.SetTexture(id, &cube);
    EXPECT_TRUE(capture.HasMessageContaining("Error assigning cubemap texture to 2D texture property: Dimensions must match"));
    EXPECT_TRUE(capture.HasMessageContaining("Error assigning cubemap texture to 2D texture property '" + m_Prefix +
                                             "_Tex': Dimensions must match"));
    // The mismatch is logged but not refused: the entry takes the id and dimension of the cube
    // map.
    EXPECT_EQ(sheet.GetTexEnv(id)->GetTextureID(), 9);
    EXPECT_EQ(sheet.GetTexEnv(id)->GetDimension(), kTexDimCube);
}

TEST_F(PropertySheetTest, TextureLookupsFallBackThroughDefaultNameGlobalSheetAndDefaults)
{
    PropertySheet sheet;
    const int32_t id = ID("_Tex");
    ShaderTestTexture cube(9, kTexDimCube);
    ShaderTestTexture flat(11, kTexDim2D);
    ShaderTestTexture fallback(13, kTexDim2D);
    // Declares a default name next to the id. It is a second property to look up when the texture
    // set on this one has the wrong dimension.
    sheet.SetTexEnvFromDeclaration(id, TextureDeclaration(kTexDimAny, (m_Prefix + "_Fallback").c_str()));
    sheet.SetTexture(id, &cube);

    int source = 0;
    // The sheet holds a cube map, and neither the default name nor the global sheet has anything
    // yet, so a 2D lookup ends at the shared default for its dimension.
    const DeviceTexEnv* found = sheet.LookupTexEnv(id, kTexDim2D, source);
    EXPECT_EQ(source, kPropertyNotFound);
    EXPECT_EQ(found, GetDefaultTexEnv(kTexDim2D));
    // Asking for any dimension accepts the cube map that the 2D lookup passed over.
    EXPECT_EQ(sheet.LookupTexEnv(id, kTexDimAny, source)->GetTextureID(), 9);
    EXPECT_EQ(source, kPropertyFromSheet);

    Global().SetTexture(id, &flat);
    EXPECT_EQ(sheet.LookupTexEnv(id, kTexDim2D, source)->GetTextureID(), 11);
    EXPECT_EQ(source, kPropertyFromGlobalSheet);
    // With both set on the global sheet, the default name is tried before the id itself, so 13
    // replaces 11.
    Global().SetTexture(ID("_Fallback"), &fallback);
    EXPECT_EQ(sheet.LookupTexEnv(id, kTexDim2D, source)->GetTextureID(), 13) << "the default name comes first";
    EXPECT_EQ(source, kPropertyFromGlobalSheet);

    // Differs from the float, vector, matrix and buffer lookups, which report an id of -1 as
    // invalid.
    EXPECT_EQ(sheet.LookupTexEnv(-1, kTexDim3D, source), GetDefaultTexEnv(kTexDim3D));
    EXPECT_EQ(source, kPropertyNotFound) << "an unset texture id is one not found";

    BuiltinTexEnv& builtin = m_Device.GetBuiltinParamValues().textures[1];
    builtin.textureID = 77;
    builtin.dimension = kTexDim2D;
    // Returns the device's own slot, not a copy, so the pointers are compared.
    EXPECT_EQ(sheet.LookupTexEnv(kBuiltinTexturePropertyFlag | 1, kTexDim2D, source), &builtin);
    EXPECT_EQ(source, kPropertyBuiltin);

    int dimension = 0, texGen = 0;
    // Takes no requested dimension, so it reports the cube map set on the sheet. An id found
    // nowhere gives -1 for both outputs.
    sheet.LookupTexGenAndDimension(id, dimension, texGen);
    EXPECT_EQ(dimension, kTexDimCube);
    EXPECT_EQ(texGen, 0);
    sheet.LookupTexGenAndDimension(ID("_Nowhere"), dimension, texGen);
    EXPECT_EQ(dimension, -1);
    EXPECT_EQ(texGen, -1);
    // The global sheet outlives these textures, which live on the stack, so its entries must let
    // go of them before the test ends.
    Global().SetTexture(id, nullptr);
    Global().SetTexture(ID("_Fallback"), nullptr);
}

TEST_F(PropertySheetTest, ACopyHasItsOwnEnvironmentsOnTheSameTextures)
{
    PropertySheet source;
    const int32_t id = ID("_Tex"), value = ID("_Value");
    ShaderTestTexture texture(5, kTexDim2D);
    source.SetTexture(id, &texture);
    source.SetTextureScale(id, 2, 2);
    source.SetFloat(value, 1.0f);
    const float array[3] = {1, 2, 3};
    source.SetFloatArray(value, 3, array);

    // Made with new because its last Release destroys it.
    auto* copy = new PropertySheet(source);
    // The copy starts with one reference and no owner, whatever the source has.
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(copy->GetOwner(), nullptr);
    EXPECT_NE(copy->GetTexEnv(id), source.GetTexEnv(id));
    EXPECT_EQ(copy->GetTexEnv(id)->GetTexture(), &texture);
    // Each environment registers with the texture it shows, so a copied sheet adds a second user.
    EXPECT_EQ(texture.users.Count(), 2);
    EXPECT_EQ(copy->GetVectorOrDefault(ID("_Tex_ST"))[0], 2.0f);
    // Its texture's companions are its own vectors, not the source's.
    const PropertySheet::TexEnvEntry& copied = copy->GetTexEnvs().at(id);
    // Entries point into the vectors of their sheet. A plain copy of those pointers would leave
    // the new entry writing to the source's scale and texel size, so they have to be set up again.
    EXPECT_EQ(copied.scaleOffset, copy->GetVectors().at(ID("_Tex_ST")).values);
    EXPECT_EQ(copied.texelSize, copy->GetVectors().at(ID("_Tex_TexelSize")).values);
    EXPECT_NE(copied.texelSize, source.GetTexEnvs().at(id).texelSize);

    // Changes on the copy must not reach the source, neither through the companion vector nor
    // through the float.
    copy->SetTextureScale(id, 4, 4);
    copy->SetFloat(value, 2.0f);
    EXPECT_EQ(source.GetVectorOrDefault(ID("_Tex_ST"))[0], 2.0f);
    EXPECT_EQ(source.GetFloatOrDefault(value), 1.0f);
    EXPECT_EQ(copy->GetVectorOrDefault(ID("_Tex_ST"))[0], 4.0f);
    int count = 0;
    EXPECT_EQ(copy->FindFloatArray(value, count)[2], 3.0f);

    // The count goes 1, 2, 1, 0, so the second Release is the one that destroys the copy.
    copy->AddRef();
    copy->Release();
    copy->Release(); // the last reference destroys it and detaches its environment
    EXPECT_EQ(texture.users.Count(), 1);
}

TEST_F(PropertySheetTest, LookupsOfEverySourceAllocateNothing)
{
    if (__sanitizer_install_malloc_and_free_hooks == nullptr)
        GTEST_SKIP() << "needs the sanitizer's allocation hooks";
    PropertySheet sheet;
    const int32_t own = ID("_Own"), shared = ID("_Shared"), missing = ID("_Missing");
    const float sixteen[16] = {};
    ShaderTestTexture texture(3, kTexDim2D);
    sheet.SetFloat(own, 1);
    sheet.SetVectorComponents(own, 1, 1, 1, 1);
    sheet.SetFloatArray(own, 16, sixteen);
    sheet.SetTexture(own, &texture);
    Global().SetFloat(shared, 1);
    Global().SetVectorComponents(shared, 1, 1, 1, 1);
    Global().SetFloatArray(shared, 16, sixteen);
    Global().SetTexture(shared, &texture);
    // One id for each source: sheet, global sheet, built-in slot, invalid and not found. The
    // texture list differs only in the table of its built-in id.
    const int32_t ids[] = {own, shared, kBuiltinVectorPropertyFlag | 3, -1, missing};
    const int32_t textureIds[] = {own, shared, kBuiltinTexturePropertyFlag | 3, -1, missing};

    // Static, so the hooks are installed once even if the test runs again in the same process.
    static bool installed = __sanitizer_install_malloc_and_free_hooks(&CountAllocation, &IgnoreFree) != 0;
    ASSERT_TRUE(installed);
    s_Allocations = 0;
    // Switched on only after all setup is done. No expectation runs until it is off again, since
    // the test framework may allocate and spoil the count.
    s_CountingAllocations = true;
    int sources = 0;
    for (int i = 0; i < 5; ++i)
    {
        int source = 0, count = 0, dimension = 0, texGen = 0;
        sheet.LookupFloat(ids[i], source);
        // Collects one bit per source seen; with all five the mask is 1 + 2 + 4 + 8 + 16 = 0x1F.
        sources |= 1 << source;
        sheet.LookupVector(ids[i], source);
        sheet.LookupMatrix(ids[i], 16, count, source);
        sheet.LookupBufferForDevice(ids[i], source);
        sheet.LookupTexEnv(textureIds[i], kTexDim2D, source);
        sheet.LookupTexGenAndDimension(textureIds[i], dimension, texGen);
    }
    s_CountingAllocations = false;
    EXPECT_EQ(s_Allocations.load(), 0);
    EXPECT_EQ(sources, 0x1F) << "every source 0 to 4 was asked";
    // The texture is local to this test, so the global sheet has to drop it here.
    Global().SetTexture(shared, nullptr);
}

TEST_F(PropertySheetTest, GlobalsAreMadeOnce)
{
    PropertySheet* global = PropertySheet::GetGlobal();
    ASSERT_NE(global, nullptr);
    // A repeated call must keep the existing sheet, because other code may already hold its
    // pointer.
    InitializeGlobals();
    EXPECT_EQ(PropertySheet::GetGlobal(), global);
    // The device-side accessor has to return the same object through its base class, not a second
    // sheet.
    EXPECT_EQ(&GlobalDevicePropertySheet(), static_cast<const DevicePropertySheet*>(global));
    // Starts at the largest int, so no shader level of detail is cut off by default.
    EXPECT_EQ(GetGlobalMaximumShaderLOD(), INT_MAX);
    // There is a default environment for every dimension up to and including kTexDimAny, each
    // without a texture; 6 lies past them and gives null.
    for (int dimension = 0; dimension <= kTexDimAny; ++dimension)
    {
        ASSERT_NE(GetDefaultTexEnv(dimension), nullptr);
        EXPECT_EQ(GetDefaultTexEnv(dimension)->GetDeclaredDimension(), dimension);
        EXPECT_FALSE(GetDefaultTexEnv(dimension)->HasTexture());
    }
    EXPECT_EQ(GetDefaultTexEnv(6), nullptr);
}
}

TEST_F(PropertySheetTest, CompanionsInADevicesBuiltinSlotsGoWithTheDevice)
{
    // The release hook is the shaders area's registration; "lightmap_TexelSize" is a built-in slot.
    ovrintest::StartEngineForTests();
    const int32_t lightmap = PropertyID("lightmap");
    int slot = -1;
    // The texel size companion of this texture is a built-in vector, so it is stored in the
    // current device's slot and not on the sheet. The slot number is needed to read it back.
    ASSERT_TRUE(BuiltinShaderParams::FindVectorParam("lightmap_TexelSize", slot));
    ShaderTestTexture first(7, kTexDim2D, 64, 32);
    ShaderTestTexture second(8, kTexDim2D, 16, 8);
    {
        auto gone = std::make_unique<NullGfxDevice>();
        SetCurrentGfxDevice(gone.get());
        // Both the global sheet and a local one now have a companion that lives inside the
        // temporary device.
        Global().SetTexture(lightmap, &first);
        PropertySheet own;
        own.SetTexture(lightmap, &first);
        EXPECT_EQ(gone->GetBuiltinParamValues().vectors[slot].x, 1.0f / 64);
        // Another device becomes current before the old one is destroyed, so the current device is
        // never a deleted one.
        SetCurrentGfxDevice(&m_Device);
        // Destroying the device must make the sheets forget their pointers into its slots, or the
        // next SetTexture would write to freed memory.
        gone.reset();
        // A sheet that outlives the device finds the companion on the current one.
        own.SetTexture(lightmap, &second);
        // The second texture is 16 by 8, so 1/16 shows the write reached the slot of the device
        // that is current now.
        EXPECT_EQ(BuiltinVector(slot).x, 1.0f / 16);
    }
    // The global sheet outlives every device: its companions wrote into the gone one before.
    BuiltinVector(slot) = Vector4f(0, 0, 0, 0);
    Global().SetTexture(lightmap, &second);
    EXPECT_EQ(BuiltinVector(slot).x, 1.0f / 16);
    // The w component is the texture's height.
    EXPECT_EQ(BuiltinVector(slot).w, 8.0f);
    Global().SetTexture(lightmap, nullptr);
}
