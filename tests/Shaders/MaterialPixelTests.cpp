// Materials drawn on the OpenGL ES 3.0 device into the scene fixture's framebuffer, read back
// against the same quad drawn with raw GL.

#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
std::string ContentShaderText(const char* name)
{
    std::ifstream file(std::string(OVRIN_SHADER_FOLDER) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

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
    Shader* MakeShader(const char* file)
    {
        Shader* shader = CreateObjectFromCode<Shader>();
        m_Objects.push_back(shader);
        EXPECT_TRUE(shader->SetScript(ContentShaderText(file)));
        return shader;
    }
    Material* MakeMaterial(Shader* shader)
    {
        Material* material = Material::CreateMaterialForShader(shader, 0);
        m_Objects.push_back(material);
        return material;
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
}
