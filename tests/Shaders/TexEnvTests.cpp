// Texture environments: scale and offset, dimension checks, device bindings and matrices, and the
// texture's user list carrying UV scale and mip bias to every environment.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Fragmora/ParserProperty.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "tests/Shaders/ShaderDeviceTest.h"
#include "tests/Shaders/ShaderTestTexture.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
using namespace Fragmora;

// Adds the dimension it is asked for to 1000, so a bound id tells which default was requested:
// 1004 is the cube's.
TextureID DefaultTextureOfDimension(int dimension)
{
    return 1000 + dimension;
}

// The default texture hook is global, so it is set for each test and cleared again before the
// device goes.
class TexEnvTest : public ShaderDeviceTest<NullGfxDevice>
{
protected:
    void SetUp() override
    {
        ShaderDeviceTest::SetUp();
        SetDefaultTextureIDHook(&DefaultTextureOfDimension);
    }
    void TearDown() override
    {
        SetDefaultTextureIDHook(nullptr);
        ShaderDeviceTest::TearDown();
    }

    // Returns what the environment would hand to the device for the stage "_Stage". A
    // matrixProperty of -1 names no matrix; any other is looked up in m_Sheet.
    TextureBinding Bind(const TexEnv& environment, int32_t matrixProperty = -1)
    {
        TextureBinding binding;
        environment.PrepareForDevice(PropertyID("_Stage"), matrixProperty, m_Sheet, binding);
        return binding;
    }

    PropertySheet m_Sheet;
};

// Elements 0 and 1 are the scale and 2 and 3 the offset. In the matrix they sit at 0, 5, 12 and
// 13.
TEST_F(TexEnvTest, ScaleNearOneIsExactlyOneAndAChangeClearsIdentityForGood)
{
    TexEnv environment;
    // Both values are off by about 0.0000005 and are stored as exactly 1, which keeps the identity
    // flag.
    environment.SetScale(1.0000005f, 0.9999995f);
    EXPECT_EQ(environment.GetScaleOffsetElement(0), 1.0f);
    EXPECT_EQ(environment.GetScaleOffsetElement(1), 1.0f);
    EXPECT_TRUE(environment.IsIdentity());
    environment.SetOffset(0.0000001f, 0.0f);
    EXPECT_EQ(environment.GetScaleOffsetElement(2), 0.0f);
    EXPECT_TRUE(environment.IsIdentity());

    environment.SetScale(2, 1);
    EXPECT_FALSE(environment.IsIdentity());
    EXPECT_EQ(environment.GetMatrix()[0], 2.0f);
    environment.SetScale(1, 1);
    // Scale and offset are back at their defaults, yet the flag stays cleared. A false IsIdentity
    // therefore does not prove that the matrix differs from the identity.
    EXPECT_FALSE(environment.IsIdentity());
    environment.SetOffset(0.5f, 0.25f);
    EXPECT_EQ(environment.GetMatrix()[12], 0.5f);
    EXPECT_EQ(environment.GetMatrix()[13], 0.25f);
    environment.SetScaleOffsetElement(1, 3.0f);
    EXPECT_EQ(environment.GetMatrix()[5], 3.0f);
}

// A mismatch is reported but not refused: the environment takes the texture and its dimension
// either way.
TEST_F(TexEnvTest, DeclaredDimensionsCheckAssignedTextures)
{
    struct Case
    {
        int declared;
        int textureDimension;
        const char* message; // null: silent
    };
    const Case cases[] = {
        {kTexDimAny, kTexDim3D, nullptr},
        {kTexDim2D, kTexDim2D, nullptr},
        {kTexDim2D, kTexDimCube, "Error assigning cubemap texture to 2D texture property: Dimensions must match"},
        {kTexDim3D, kTexDim2D, "Error assigning 2D texture to 3D texture property: Dimensions must match"},
    };
    for (const Case& c : cases)
    {
        TexEnv environment(TextureDeclaration(c.declared));
        // Declared after the environment and so destroyed first; its destructor detaches the
        // environment that still shows it.
        ShaderTestTexture texture(4, c.textureDimension);
        // A new capture for each case, so the entry count belongs to this one assignment.
        ovrintest::LogCapture capture;
        environment.SetTexture(texture.id, texture.dimension, &texture, nullptr);
        EXPECT_EQ(capture.EntryCount(), c.message != nullptr ? 1u : 0u) << c.declared << " " << c.textureDimension;
        if (c.message != nullptr)
        {
            EXPECT_TRUE(capture.HasMessageContaining(c.message));
        }
        EXPECT_EQ(environment.GetTextureID(), 4) << "the assignment stands";
        EXPECT_EQ(environment.GetDimension(), c.textureDimension);
    }
}

TEST_F(TexEnvTest, AnEnvironmentWithoutTextureBindsTheDefaultOfItsDeclaredDimension)
{
    struct Case
    {
        int declared;
        TextureID id;
        int flagsDimension;
    };
    // The default is requested by the declared dimension, so a property of any dimension asks for
    // 1005, yet its binding is flagged as 2D.
    const Case cases[] = {{kTexDimCube, 1004, kTexDimCube}, {kTexDimAny, 1005, kTexDim2D}, {kTexDim3D, 1003, kTexDim3D}};
    for (const Case& c : cases)
    {
        TexEnv environment(TextureDeclaration(c.declared));
        environment.SetTexGen(3);
        const TextureBinding binding = Bind(environment);
        EXPECT_EQ(binding.textureID, c.id);
        // The low four bits of the flags hold the dimension and the next four the texgen mode, 3
        // here. Bit 0x100 says that the matrix is the identity.
        EXPECT_EQ(binding.flags & 0xFu, static_cast<uint32_t>(c.flagsDimension));
        EXPECT_EQ((binding.flags >> 4) & 0xFu, 3u);
        EXPECT_EQ(binding.extra, PropertyID("_Stage"));
        EXPECT_NE(binding.flags & 0x100u, 0u);
        EXPECT_FALSE(environment.HasTexture()) << "the default does not count as assigned";
    }
}

// The identity bit may be set only if the device can skip the matrix, so a UV scale or a declared
// matrix property must clear it.
TEST_F(TexEnvTest, DeviceMatricesTakeUVScaleAndMatrixProperties)
{
    TexEnv environment;
    ShaderTestTexture texture(6, kTexDim2D);
    texture.uvScaleX = 0.5f;
    // The UV scale is set on the texture before this call, because the environment reads it on
    // assignment.
    environment.SetTexture(texture.id, texture.dimension, &texture, nullptr);
    TextureBinding binding = Bind(environment);
    EXPECT_EQ(binding.flags & 0x100u, 0u) << "the UV scale makes it no identity";
    // The environment's scale of 1 times the texture's 0.5; the untouched Y axis stays at 1.
    EXPECT_EQ(binding.matrix[0], 0.5f);
    EXPECT_EQ(binding.matrix[5], 1.0f);
    EXPECT_EQ(binding.matrix[12], 0.0f);

    // The matrix name is not in the sheet, so identity values are bound. The bit is cleared all
    // the same, because a matrix was declared.
    TexEnv withMatrix(TextureDeclaration(kTexDim2D, "", "_NotInTheSheet"));
    binding = Bind(withMatrix);
    EXPECT_EQ(binding.flags & 0x100u, 0u);
    EXPECT_EQ(binding.matrix[0], 1.0f);
    EXPECT_EQ(binding.matrix[1], 0.0f);

    float matrix[16] = {};
    for (int i = 0; i < 16; ++i)
        matrix[i] = static_cast<float>(i);
    m_Sheet.SetFloatArray(PropertyID("_TexMatrixOverride"), 16, matrix);
    binding = Bind(withMatrix, PropertyID("_TexMatrixOverride"));
    // Scale and offset never write element 7, so this value can only come from the sheet's array.
    EXPECT_EQ(binding.matrix[7], 7.0f);
}

// Three environments show one texture: one in a sheet owned by a material, one in a copy of that
// sheet, and one on its own.
TEST_F(TexEnvTest, ATexturesUVScaleAndMipBiasReachEveryEnvironmentAndMarkTheMaterial)
{
    ShaderTestTexture texture(8, kTexDim2D);
    ovrintest::StartEngineForTests();
    ovrintest::ObjectSweeper sweeper;
    auto* material = static_cast<Material*>(sweeper.Keep(
        Object::CreateByClassID(Object::ClassNameToID("Material"), 0, kMemBaseObject, kCreateObjectDefault)));
    ASSERT_NE(material, nullptr);
    PropertySheet sheet;
    sheet.SetOwner(material);
    const int32_t id = PropertyID("_UsersTex");
    sheet.SetTexture(id, &texture);
    // Copying a sheet must enter the copy's environment in the texture's user list too, or later
    // changes would miss it.
    PropertySheet copy(sheet);
    TexEnv loose;
    loose.SetTexture(texture.id, texture.dimension, &texture, nullptr);
    ASSERT_EQ(texture.users.Count(), 3);

    // Goes through the user list alone; the texture's own uvScaleX stays 1, so the values read
    // below were pushed.
    texture.users.SetUVScale(0.5f, 0.25f);
    texture.users.SetMipBias(-1.0f);
    for (const TexEnv* environment : {sheet.GetTexEnv(id), copy.GetTexEnv(id), &loose})
    {
        EXPECT_EQ(environment->GetUVScaleX(), 0.5f);
        EXPECT_EQ(environment->GetUVScaleY(), 0.25f);
        EXPECT_EQ(environment->GetMipBias(), -1.0f);
    }
    // The sheet keeps scale and offset a second time as a vector under the _ST name. Element 1 is
    // the Y scale, 1 times 0.25, and must follow the push.
    EXPECT_EQ(sheet.GetVectorOrDefault(PropertyID("_UsersTex_ST"))[1], 0.25f);
    EXPECT_EQ(copy.GetVectorOrDefault(PropertyID("_UsersTex_ST"))[1], 0.25f) << "the copy's companion, not the source's";
    // Nothing touched the material directly; the change reached it as the owner of the sheet.
    EXPECT_TRUE(material->ArePropertiesChanged());

    // Showing a bare id takes the environment off the list, so it no longer follows the texture.
    loose.SetRawTexture(99, 1, 1);
    EXPECT_EQ(texture.users.Count(), 2);
    EXPECT_EQ(loose.GetTexture(), nullptr);
    texture.users.DetachAll();
    EXPECT_EQ(sheet.GetTexEnv(id)->GetTexture(), nullptr);
}
}
