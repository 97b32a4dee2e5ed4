// Grass drawn through the OpenGL ES 3.0 device on Mesa: a detail renderer's one-frame draws of a
// flat meadow's waving-grass patches, with the content's detail shader, seen from the side show
// the grass texture's green up to the blades' height and nothing above them.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/IntermediateRenderer.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"
#include "tools/ContentWriter/ContentShaders.h"

namespace
{
constexpr int kDetailFrame = 64;

class DetailPixelGL : public ovrintest::GLES30SceneTest
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        m_Frame.width = m_Frame.height = kDetailFrame;
        GLES30SceneTest::SetUp();
        Fragmora::InitializeGlobals();
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        SetGameManagerSlot(kScriptMapperSlot, m_Mapper);
        for (const char* file : {"TerrainEngine-DetailWavingDoublePass.shader", "TerrainEngine-DetailVertexlit.shader",
                                 "TerrainEngine-DetailBillboardWavingDoublePass.shader"})
        {
            Shader* shader = Track(CreateObjectFromCode<Shader>());
            ASSERT_TRUE(shader->SetScript(FindContentShaderText(file))) << file;
            m_Mapper->AddShader(shader, shader->GetName());
        }
        m_Scene = std::make_unique<ovrintest::TestScene>();
    }
    void TearDown() override
    {
        m_Renderer.reset();
        Object::DeleteObject(m_Data);
        m_Scene.reset();
        for (Object* object : m_Objects)
            Object::DeleteObject(object);
        SetGameManagerSlot(kScriptMapperSlot, nullptr);
        Object::DeleteObject(m_Mapper);
        GLES30SceneTest::TearDown();
    }
    template <class T> T* Track(T* object)
    {
        m_Objects.push_back(object);
        return object;
    }

    ScriptMapper* m_Mapper = nullptr;
    std::unique_ptr<ovrintest::TestScene> m_Scene;
    TerrainData* m_Data = nullptr;
    std::unique_ptr<DetailRenderer> m_Renderer;
    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(DetailPixelGL, WavingGrassShowsItsTextureUpToTheBladesHeight)
{
    // A flat terrain 64 units across, four patches a side of grass 4 high.
    m_Data = CreateObjectFromCode<TerrainData>();
    m_Data->GetHeightmap().SetScale(Vector3f(1.0f, 20.0f, 1.0f));
    m_Data->GetHeightmap().SetHeights(2, std::vector<int16_t>(65 * 65, 0));
    Texture2D* green = Track(NewTexture2DObject(0, kMemTexture));
    green->Resize(4, 4, kTexFormatRGBA32, false);
    for (int i = 0; i < 16; ++i)
    {
        const uint8_t texel[4] = {0, 255, 0, 255};
        std::memcpy(green->GetRawImageData() + i * 4, texel, 4);
    }
    green->UpdateImageDataKeepMips();
    DetailDatabase& details = m_Data->GetDetailDatabase();
    DetailPrototype grass;
    grass.prototypeTexture = PPtr<Texture2D>(green);
    grass.minHeight = grass.maxHeight = 4.0f;
    grass.minWidth = grass.maxWidth = 2.0f;
    grass.healthyColor = grass.dryColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    details.GetDetailPrototypes() = {grass};
    details.SetPatchCount(4);
    DetailPatch patch;
    patch.layerIndices = {0};
    patch.numberOfObjects.assign(64, 6);
    details.GetPatches().assign(16, patch);
    details.SetWavingGrassAmount(0.0f);

    GameObject& cameraObject = m_Scene->MakeActive("camera");
    cameraObject.FindTransform()->SetPosition(Vector3f(32.0f, 2.0f, -20.0f));
    Camera& camera = m_Scene->AddComponent<Camera>(cameraObject);
    camera.SetFar(1000.0f);
    camera.SetCullingMask(0xFFFFFFFFu);
    m_Renderer = std::make_unique<DetailRenderer>(PPtr<TerrainData>(m_Data), Vector3f(0.0f, 0.0f, 0.0f), 255);
    m_Renderer->Render(camera, 200.0f, 0, 1.0f, false);
    IntermediateRenderers& list = camera.GetIntermediateRenderers();
    ASSERT_GT(list.Count(), 0u);

    // From the side: terrain x to screen x, height 0 to 8 bottom to top, z into depth.
    ovrintest::PrepareUnlitOpaqueFrame(*m_Device);
    m_Device->SetViewport(0, 0, kDetailFrame, kDetailFrame);
    Matrix4x4f view;
    view.SetIdentity();
    view.Get(0, 0) = 1.0f / 32.0f;
    view.Get(0, 3) = -1.0f;
    view.Get(1, 1) = 1.0f / 4.0f;
    view.Get(1, 3) = -1.0f;
    view.Get(2, 2) = 0.01f;
    m_Device->SetViewMatrix(view.GetPtr());
    m_Device->SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    for (size_t i = 0; i < list.Count(); ++i)
    {
        auto* renderer = static_cast<IntermediateRenderer*>(list.GetNodes()[i].renderer);
        Material* material = renderer->GetMaterial(0).Resolve();
        ASSERT_NE(material, nullptr);
        const VertexChannelAssigns* channels = material->SetPass(0);
        ASSERT_NE(channels, nullptr);
        renderer->Render(0, *channels);
    }
    list.Clear();
    const std::vector<uint8_t> frame = ReadFrame(m_Frame);
    ovrintest::WriteScenePNG(m_Home.File("grass.png"), frame, kDetailFrame, kDetailFrame);
    int greenLow = 0, lowPixels = 0, drawnHigh = 0;
    for (int y = 0; y < kDetailFrame; ++y)
        for (int x = 4; x < kDetailFrame - 4; ++x)
        {
            const uint8_t* p = &frame[(size_t(y) * kDetailFrame + size_t(x)) * 4];
            const bool isGreen = p[1] > 60 && p[1] > 2 * p[0] && p[1] > 2 * p[2];
            // Rows are read bottom first: y below a quarter of the frame is under 2 units.
            if (y < kDetailFrame / 4)
            {
                ++lowPixels;
                greenLow += isGreen;
            }
            if (y > kDetailFrame * 3 / 4)
                drawnHigh += p[0] + p[1] + p[2] > 30;
        }
    EXPECT_GT(greenLow, lowPixels * 3 / 4);
    EXPECT_EQ(drawnHigh, 0);
    EXPECT_EQ(GLErrorCount(), 0);
}
