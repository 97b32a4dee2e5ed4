// Materials drawn on the OpenGL ES 3.0 device into the scene fixture's framebuffer, read back
// against the same quad drawn with raw GL.

#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/Shaders/MaterialDrawSupport.h"
#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using ovrintest::ContentShaderText;
using ovrintest::UnlitColorWithState;

class MaterialPixelTest : public ovrintest::GLES30SceneTest
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        GLES30SceneTest::SetUp();
        Fragmora::InitializeGlobals();
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DeleteObject(object);
        GLES30SceneTest::TearDown();
    }
    Shader* MakeShader(const char* file) { return MakeShaderFromText(ContentShaderText(file)); }
    Shader* MakeShaderFromText(const std::string& text)
    {
        Shader* shader = CreateObjectFromCode<Shader>();
        m_Objects.push_back(shader);
        EXPECT_TRUE(shader->SetScript(text));
        return shader;
    }
    Material* MakeMaterial(Shader* shader)
    {
        Material* material = Material::CreateMaterialForShader(shader, 0);
        m_Objects.push_back(material);
        return material;
    }
    // A quad over the whole frame with positions only, drawn through the device's VBO.
    void DrawMeshQuad(const VertexChannelAssigns& channels)
    {
        VBO* mesh = ovrintest::MakeFrameQuadMesh(*m_Device);
        mesh->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
        m_Device->DeleteVBO(mesh);
    }

    std::vector<Object*> m_Objects;
};

TEST_F(MaterialPixelTest, AnUnlitColourMaterialDrawsItsColour)
{
    Material* material = MakeMaterial(MakeShader("Unlit-Color.shader"));
    material->SetColor(Fragmora::PropertyID("_Color"), ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    ASSERT_NE(material->SetPass(0, 0), nullptr);
    const float white[4] = {1, 1, 1, 1};
    ImmediateQuad(-1.0f, 1.0f, 0.0f, white);
    const float expected[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    EXPECT_EQ(ReadFrame(), ovrintest::RawQuadFrame(-1.0f, 1.0f, expected));
    ClearTo(0, 0, 0);
    ASSERT_NE(material->SetPass(0, 0), nullptr);
    ImmediateQuad(-1.0f, 1.0f, 0.0f, white);
    EXPECT_EQ(ReadFrame(), ovrintest::RawQuadFrame(-1.0f, 1.0f, expected));
}

// The fixture counts GL errors: the default shader draws without one.
TEST_F(MaterialPixelTest, ABrokenShaderDrawsWithTheDefaultShader)
{
    Shader* shader = CreateObjectFromCode<Shader>();
    m_Objects.push_back(shader);
    EXPECT_FALSE(shader->SetScript("Shader \"Broken\" { SubShader { Pass { Program \"vp\" { } } } }"));
    Material* material = MakeMaterial(shader);
    const VertexChannelAssigns* channels = material->SetPass(0, 0);
    const float white[4] = {1, 1, 1, 1};
    if (channels != nullptr)
        ImmediateQuad(-1.0f, 1.0f, 0.0f, white);
    ReadFrame();
}

// Each material's quad over black against the raw quad of the colour its state leaves.
TEST_F(MaterialPixelTest, MaterialStatesReadBackAsTheRawQuad)
{
    struct Case
    {
        const char* what;
        const char* state;
        float color[4];
        float expected[4];
    };
    const Case cases[] = {
        {"opaque", "", {0.2f, 0.4f, 0.6f, 1.0f}, {0.2f, 0.4f, 0.6f, 1.0f}},
        {"alpha blend",
         "Blend SrcAlpha OneMinusSrcAlpha",
         {1.0f, 0.5f, 0.0f, 0.5f},
         {0.5f, 0.25f, 0.0f, 0.75f}},
        {"additive", "Blend One One", {0.25f, 0.5f, 0.75f, 1.0f}, {0.25f, 0.5f, 0.75f, 1.0f}},
        {"colour mask", "ColorMask RG", {0.75f, 0.25f, 1.0f, 0.5f}, {0.75f, 0.25f, 0.0f, 1.0f}},
        {"depth test fails behind the cleared depth",
         "ZTest Greater",
         {1.0f, 1.0f, 1.0f, 1.0f},
         {0, 0, 0, 1}},
    };
    const float white[4] = {1, 1, 1, 1};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Material* material = MakeMaterial(MakeShaderFromText(UnlitColorWithState(c.state)));
        material->SetColor(Fragmora::PropertyID("_Color"),
                           ColorRGBAf(c.color[0], c.color[1], c.color[2], c.color[3]));
        ClearTo(0, 0, 0);
        ASSERT_NE(material->SetPass(0, 0), nullptr);
        ImmediateQuad(-1.0f, 1.0f, 0.0f, white);
        const std::vector<uint8_t> frame = ReadFrame();
        const std::vector<uint8_t> raw = ovrintest::RawQuadFrame(-1.0f, 1.0f, c.expected);
        for (int y : {1, 8, 14})
            for (int x : {1, 8, 14})
                ovrintest::ExpectNear(At(frame, x, y), At(raw, x, y), c.what);
    }
}

// A mesh drawn with a material: the program's uniform and a fixed-function pass's colour bound to
// the same property, each following it at every SetPass.
TEST_F(MaterialPixelTest, AMeshDrawnWithAMaterialFollowsItsColourProperty)
{
    const std::string texts[] = {
        UnlitColorWithState(""),
        "Shader \"Bound\" { Properties { _Color (\"c\", Color) = (1, 1, 1, 1) } SubShader { Pass { Color "
        "[_Color] } } }",
    };
    const int32_t color = Fragmora::PropertyID("_Color");
    for (const std::string& text : texts)
    {
        Material* material = MakeMaterial(MakeShaderFromText(text));
        UseNoTextureStages();
        for (float shade : {0.0f, 0.5f, 1.0f})
        {
            material->SetColor(color, ColorRGBAf(shade, 1.0f - shade, 0.25f, 1.0f));
            ClearTo(0, 0, 0);
            const VertexChannelAssigns* channels = material->SetPass(0, 0);
            ASSERT_NE(channels, nullptr);
            DrawMeshQuad(*channels);
            const float expected[4] = {shade, 1.0f - shade, 0.25f, 1.0f};
            const std::vector<uint8_t> frame = ReadFrame();
            const std::vector<uint8_t> raw = ovrintest::RawQuadFrame(-1.0f, 1.0f, expected);
            ovrintest::ExpectNear(At(frame, 8, 8), At(raw, 8, 8), text.c_str());
        }
    }
}
}
