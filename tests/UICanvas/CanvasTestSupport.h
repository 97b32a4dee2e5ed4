#pragma once
// Canvas trees for the tests: UI game objects with rect transforms, canvases and renderers that
// draw one quad each, and the shader of the default UI material from the content folder.

#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/CanvasManager.h"
#include "Runtime/UICanvas/CanvasRenderer.h"
#include "Runtime/UICanvas/RectTransform.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"
#include "tools/ContentWriter/ContentShaders.h"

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

class CanvasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        ASSERT_NE(GetCanvasManager(), nullptr) << "the canvas class made the manager";
    }

    // An active UI game object with a rect transform under parent (null for a root).
    GameObject& MakeUI(const char* name, GameObject* parent = nullptr)
    {
        GameObject& gameObject = scene.MakeGameObject(name, false);
        RectTransform& rect = scene.AddComponent<RectTransform>(gameObject);
        if (parent != nullptr)
            rect.SetParent(parent->QueryComponent<Transform>());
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
    // A material of the content folder's "UI/Default".
    Material& MakeUIMaterial()
    {
        if (m_UIShader == nullptr)
        {
            m_UIShader = CreateObjectFromCode<Shader>();
            scene.Track(*m_UIShader);
            EXPECT_TRUE(m_UIShader->SetScript(FindContentShaderText("UI-Default.shader")));
        }
        Material* material = Material::CreateMaterialForShader(m_UIShader, 0);
        scene.Track(*material);
        return *material;
    }
    // The submesh count of every batched mesh of a canvas.
    static size_t SubMeshCount(Canvas& canvas)
    {
        size_t count = 0;
        for (const auto& [index, record] : canvas.GetBatches())
            count += record.GetSubMeshCount();
        return count;
    }

    ovrintest::TestScene scene;
    Shader* m_UIShader = nullptr;
};
}
