#pragma once
// What the terrain tests share: a fixture on the recording device (which takes passes without
// programs), and shader texts of texture properties and subshader tags whose passes draw nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"

namespace terraintest
{
class FakeDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        device.makesCombiners = true;
        SetCurrentGfxDevice(&device);
        Fragmora::InitializeGlobals();
    }
    void TearDown() override { SetCurrentGfxDevice(nullptr); }

    ovrintest::FakeGfxDevice device;
};

// A script mapper in its slot for the lifetime of the object, with the shaders a test adds to it
// by their names; the shaders and the mapper go with it.
class TestShaderMapper
{
public:
    TestShaderMapper() : m_Mapper(CreateObjectFromCode<ScriptMapper>()) { SetGameManagerSlot(kScriptMapperSlot, m_Mapper); }
    ~TestShaderMapper()
    {
        for (Shader* shader : m_Shaders)
            Object::DeleteObject(shader);
        SetGameManagerSlot(kScriptMapperSlot, nullptr);
        Object::DeleteObject(m_Mapper);
    }
    TestShaderMapper(const TestShaderMapper&) = delete;
    TestShaderMapper& operator=(const TestShaderMapper&) = delete;

    Shader* Add(const std::string& text)
    {
        Shader* shader = CreateObjectFromCode<Shader>();
        m_Shaders.push_back(shader);
        EXPECT_TRUE(shader->SetScript(text)) << text;
        m_Mapper->AddShader(shader, shader->GetName());
        return shader;
    }
    ScriptMapper& Get() { return *m_Mapper; }

private:
    ScriptMapper* m_Mapper;
    std::vector<Shader*> m_Shaders;
};

inline std::string ShaderText(const std::string& name, const std::vector<std::string>& textures,
                              const std::string& tags, const std::string& tail = "")
{
    std::string text = "Shader \"" + name + "\" { Properties {";
    for (const std::string& texture : textures)
        text += " " + texture + " (\"t\", 2D) = \"white\" {}";
    text += " } SubShader { Tags { " + tags + " } Pass { } } " + tail + " }";
    return text;
}

// Every texture a splat pass binds.
inline const std::vector<std::string> kSplatTextures = {"_Control", "_Splat0",  "_Splat1",  "_Splat2",
                                                        "_Splat3",  "_Normal0", "_Normal1", "_Normal2",
                                                        "_Normal3", "_MainTex"};
} // namespace terraintest
