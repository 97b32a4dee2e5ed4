#pragma once
// Canvas trees for the tests: UI game objects with rect transforms, canvases and renderers that
// draw one quad each, and the shader of the default UI material from the content folder.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureCombiners.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/CanvasManager.h"
#include "Runtime/UICanvas/CanvasRenderer.h"
#include "Runtime/UICanvas/RectTransform.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace canvastest
{
// A UI quad in the toolkit's vertex order: (xMin, yMin), (xMin, yMax), (xMax, yMax), (xMax, yMin).
inline std::vector<UIVertex> Quad(float xMin, float yMin, float xMax, float yMax,
                                  ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255))
{
    std::vector<UIVertex> quad(4);
    const Vector2f corners[4] = {{xMin, yMin}, {xMin, yMax}, {xMax, yMax}, {xMax, yMin}};
    for (int i = 0; i < 4; ++i)
    {
        quad[size_t(i)].position = Vector3f(corners[i].x, corners[i].y, 0);
        quad[size_t(i)].normal = Vector3f(0, 0, -1);
        quad[size_t(i)].color = color;
        quad[size_t(i)].uv0 = Vector2f(float(i & 1), float(i >> 1));
        quad[size_t(i)].uv1 = Vector2f(0, 0);
        quad[size_t(i)].tangent = Vector4f(1, 0, 0, -1);
    }
    return quad;
}

// Fixed-function passes are valid here: their combiners are made and dropped.
class CombinerDevice : public ovrintest::FakeGfxDevice
{
public:
    TextureCombinersHandle* CreateTextureCombiners(int count, const Fragmora::TexEnvDescription* environments,
                                                   const Fragmora::DevicePropertySheet*, bool, bool) override
    {
        return NewTextureCombiners(count, environments);
    }
    void DeleteTextureCombiners(TextureCombinersHandle*& combiners) override { FreeTextureCombiners(combiners); }
};

// Makes canvas trees in a test scene.
class CanvasTreeBuilder
{
public:
    // An active UI game object with a rect transform under parent (null for a root).
    GameObject& MakeUI(const char* name, GameObject* parent = nullptr)
    {
        GameObject& gameObject = scene.MakeGameObject(name, false);
        RectTransform& rect = scene.AddComponent<RectTransform>(gameObject);
        if (parent != nullptr)
            rect.SetParent(parent->QueryComponent<Transform>(), kLocalPositionStays);
        gameObject.Activate();
        return gameObject;
    }
    Canvas& MakeCanvas(const char* name, GameObject* parent = nullptr, RenderMode mode = kRenderModeScreenSpaceOverlay)
    {
        GameObject& gameObject = MakeUI(name, parent);
        Canvas& canvas = scene.AddComponent<Canvas>(gameObject);
        canvas.SetRenderMode(mode);
        canvas.AfterLoad(0);
        return canvas;
    }
    // A renderer with one quad in its own space and a material.
    CanvasRenderer& MakeQuad(const char* name, GameObject& parent, Material* material, float xMin, float yMin,
                             float xMax, float yMax, ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255))
    {
        GameObject& gameObject = MakeUI(name, &parent);
        CanvasRenderer& renderer = scene.AddComponent<CanvasRenderer>(gameObject);
        renderer.AfterLoad(0);
        const std::vector<UIVertex> quad = Quad(xMin, yMin, xMax, yMax, color);
        renderer.SetVertices(quad.data(), 4);
        renderer.SetMaterial(material, nullptr);
        return renderer;
    }
    Material& MakeMaterial()
    {
        Material* material = Material::NewInstance();
        scene.Track(*material);
        return *material;
    }
    // A material whose shader has the stencil properties of the UI shaders (and draws nothing
    // of its own, so that it runs on any device).
    Material& MakeStencilMaterial()
    {
        if (m_StencilShader == nullptr)
        {
            m_StencilShader = CreateObjectFromCode<Shader>();
            scene.Track(*m_StencilShader);
            EXPECT_TRUE(m_StencilShader->SetScript(
                "Shader \"Test/Stencil\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} "
                "_Stencil (\"Stencil ID\", Float) = 0 _StencilOp (\"Stencil Operation\", Float) = 0 "
                "_StencilReadMask (\"Read\", Float) = 255 _StencilWriteMask (\"Write\", Float) = 255 "
                "_ColorMask (\"Color Mask\", Float) = 15 } SubShader { Pass { ZTest [_ZT] } } }"));
        }
        Material* material = Material::CreateMaterialForShader(m_StencilShader, 0);
        scene.Track(*material);
        return *material;
    }

    ovrintest::TestScene scene;

private:
    Shader* m_StencilShader = nullptr;
};

// The device the canvas tests draw on (recording, fixed-function passes valid), current while
// the test's scene lives: the scene's meshes free their buffers on it.
class CombinerDeviceScope
{
public:
    CombinerDeviceScope() : m_Previous(CurrentGfxDevice()) { SetCurrentGfxDevice(&device); }
    ~CombinerDeviceScope() { SetCurrentGfxDevice(m_Previous); }
    CombinerDeviceScope(const CombinerDeviceScope&) = delete;
    CombinerDeviceScope& operator=(const CombinerDeviceScope&) = delete;

    CombinerDevice device;

private:
    GfxDevice* m_Previous;
};

// Bases go in reverse order: the scene before the device.
class CanvasTest : public ::testing::Test, protected CombinerDeviceScope, protected CanvasTreeBuilder
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        Fragmora::InitializeGlobals();
        ASSERT_NE(GetCanvasManager(), nullptr) << "the canvas class made the manager";
    }

    // The submesh count of every batched mesh of a canvas.
    static size_t SubMeshCount(Canvas& canvas)
    {
        size_t count = 0;
        for (const auto& [index, record] : canvas.GetBatches())
            count += record.GetSubMeshCount();
        return count;
    }
};
}
