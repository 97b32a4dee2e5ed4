#pragma once
// What the terrain tests share: a fixture on the recording device (which takes passes without
// programs), and shader texts of texture properties and subshader tags whose passes draw nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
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
