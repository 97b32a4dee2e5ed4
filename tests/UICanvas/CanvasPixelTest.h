#pragma once
// Overlay canvases drawn through the OpenGL ES 3.0 device on Mesa with the content folder's
// "UI/Default", and frames compared with a raw GL scene as PNG files: each file is clean under
// pngcheck, and ImageMagick's compare finds no pixel that differs by more than 1%.

#include "Runtime/MeshTexture/BuiltinTextures.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/UICanvas/CanvasTestSupport.h"
#include "tools/ContentWriter/ContentShaders.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace canvastest
{
using ovrintest::kSceneSize;
using ovrintest::RawQuad;

class CanvasPixelTest : public ovrintest::GLES30SceneTest
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        GLES30SceneTest::SetUp();
        Fragmora::InitializeGlobals();
        // "UI/Default" samples the white texture where an element names none.
        CreateBuiltinTextures();
        AssignBuiltinTexturesToDevice();
        // The screen is the back buffer: the small square unless the test set m_Frame before.
        s_ScreenSize = m_Frame;
        GetCanvasScreenHooks() = {[] { return s_ScreenSize.width; }, [] { return s_ScreenSize.height; }};
        RenderManagerInstance().SetWindowRect(Rectf(0, 0, float(m_Frame.width), float(m_Frame.height)));
        m_Tree = std::make_unique<canvastest::CanvasTreeBuilder>();
        m_Shader = CreateObjectFromCode<Shader>();
        m_Tree->scene.Track(*m_Shader);
        ASSERT_TRUE(m_Shader->SetScript(FindContentShaderText("UI-Default.shader")));
    }
    void TearDown() override
    {
        // The scene's meshes free their buffers on the device, which goes with the context.
        m_Tree.reset();
        DestroyBuiltinTextures();
        GetCanvasScreenHooks() = {};
        RenderManagerInstance().SetWindowRect(Rectf(0, 0, 128, 128));
        GLES30SceneTest::TearDown();
    }

    // A "UI/Default" material testing the stencil: reference, comparison and read mask.
    Material& UIMaterial(float stencil = 0, float comparison = 8, float readMask = 255)
    {
        Material* material = Material::CreateMaterialForShader(m_Shader, 0);
        m_Tree->scene.Track(*material);
        material->SetFloat(Fragmora::PropertyID("_Stencil"), stencil);
        material->SetFloat(Fragmora::PropertyID("_StencilComp"), comparison);
        material->SetFloat(Fragmora::PropertyID("_StencilReadMask"), readMask);
        return *material;
    }

    std::vector<uint8_t> DrawOverlays()
    {
        ClearTo(0, 0, 0);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        m_Device->InvalidateState();
        CanvasManager& manager = *GetCanvasManager();
        manager.UpdateCanvasRectTransforms();
        manager.RenderOverlays();
        return ReadFrame(m_Frame);
    }

    // Both frames as PNG, checked with pngcheck, with no differing pixel.
    void ExpectFrameMatches(const std::vector<uint8_t>& drawn, const std::vector<RawQuad>& raw, const char* name)
    {
        ovrintest::ExpectSceneMatches(drawn, ovrintest::RawQuadsFrame(raw.data(), int(raw.size())), m_Folder, name);
        EXPECT_EQ(GLErrorCount(), 0) << name;
    }
    // The same for a PNG file written elsewhere (the engine's screenshot), checked first.
    void ExpectFileMatches(const std::string& drawnPath, const std::vector<RawQuad>& raw, const char* name)
    {
        ovrintest::ExpectCleanPNG(drawnPath);
        const std::string rawPath = ovrintest::WriteScenePNG(m_Folder.File(std::string(name) + "-raw.png"),
                                                             ovrintest::RawQuadsFrame(raw.data(), int(raw.size())));
        EXPECT_EQ(ovrintest::DifferingPixels(drawnPath, rawPath), "0") << name;
        EXPECT_EQ(GLErrorCount(), 0) << name;
    }

    // Changes the screen the canvases see (the back buffer stays m_Frame's).
    static void SetScreenSize(ovrintest::FrameSize size) { s_ScreenSize = size; }

    std::unique_ptr<canvastest::CanvasTreeBuilder> m_Tree;
    Shader* m_Shader = nullptr;
    static inline ovrintest::FrameSize s_ScreenSize;
    ovrintest::TemporaryFolder m_Folder;
};
}
