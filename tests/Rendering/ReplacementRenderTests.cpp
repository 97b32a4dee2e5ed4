// Replacement-shader rendering: slots chosen by the "RenderType" value of the material's shader,
// every slot with subshader 0 without a tag, one draw per replacement pass, and the draw order by
// sorting layer, order, subshader and distance, front to back; the camera's depth textures by its
// depth texture mode.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/CameraRender.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/ReplacementRender.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/TexEnv.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Rendering/RenderingTestClasses.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Collects visible nodes by hand and draws them through a fake device whose log is then counted.
// No camera culling takes part unless a test runs it itself.
class ReplacementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        m_Device.makesCombiners = true;
        m_Previous = CurrentGfxDevice();
        SetCurrentGfxDevice(&m_Device);
        Fragmora::InitializeGlobals();
        // The camera must exist and be current before a test draws, because
        // RenderNodesWithReplacement gets no camera argument.
        m_Camera = &m_Scene.AddComponent<Camera>(m_Scene.MakeActive("camera"));
        RenderManagerInstance().SetCurrentCamera(m_Camera);
    }
    void TearDown() override
    {
        // The fixture's members are destroyed after TearDown, so the current camera and the device
        // are taken out of the global state while both still exist.
        RenderManagerInstance().SetCurrentCamera(nullptr);
        SetCurrentGfxDevice(m_Previous);
    }

    Shader& MakeShader(const std::string& text)
    {
        Shader& shader = m_Scene.MakeDetached<Shader>();
        shader.SetScript(text);
        return shader;
    }

    // A visible node of a renderer at z with one material of the shader.
    VisibleNode& AddNode(Shader& shader, float z)
    {
        GameObject& object = m_Scene.MakeActive("object");
        object.FindTransform()->SetPosition(Vector3f(0, 0, z));
        TestRenderer& renderer = m_Scene.AddComponent<TestRenderer>(object);
        Material* material = Material::CreateMaterialForShader(&shader, 0);
        m_Scene.Track(*material);
        renderer.SetMaterialCount(1);
        renderer.SetMaterialAtIndex(PPtr<Material>(material), 0);
        VisibleNode node;
        node.renderer = &renderer;
        node.transform = renderer.GetUpdatedTransformInfo();
        m_Nodes.push_back(node);
        // The reference is valid until the vector grows; a test that keeps it has to reserve room
        // first.
        return m_Nodes.back();
    }

    // Clears the log first, so the count covers this call alone. Nodes are not cleared: they add
    // up over a test, and later counts include the earlier objects.
    int Draws(Shader& replacement, const std::string& tag)
    {
        m_Device.log.clear();
        RenderNodesWithReplacement(m_Nodes, replacement, tag);
        return int(std::count(m_Device.log.begin(), m_Device.log.end(), std::string("SetWorldMatrix")));
    }

    ovrintest::FakeGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    ovrintest::TestScene m_Scene;
    Camera* m_Camera = nullptr;
    std::vector<VisibleNode> m_Nodes;
};

const char* const kOpaque =
    "Shader \"Test/Opaque\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } } }";
const char* const kUntagged = "Shader \"Test/Plain\" { SubShader { Pass { } } }";
const char* const kCutout =
    "Shader \"Test/Cutout\" { SubShader { Tags { \"RenderType\" = \"Cutout\" } Pass { } } }";
// The subshaders differ in their number of passes, so the count tells which one was used: an
// "Opaque" object draws twice, a "Transparent" one once. "Cutout" matches neither.
const char* const kReplacement = "Shader \"Test/Depth\" { "
                                 "SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } Pass { } } "
                                 "SubShader { Tags { \"RenderType\" = \"Transparent\" } Pass { } } }";
}

TEST_F(ReplacementTest, SlotsByTagAndOneDrawPerReplacementPass)
{
    m_Nodes.reserve(8);
    Shader& replacement = MakeShader(kReplacement);
    Shader& opaque = MakeShader(kOpaque);
    Shader& untagged = MakeShader(kUntagged);
    Shader& cutout = MakeShader(kCutout);
    AddNode(untagged, 5.0f);
    EXPECT_EQ(Draws(replacement, "RenderType"), 0) << "a shader without the tag draws nothing";
    AddNode(cutout, 6.0f);
    EXPECT_EQ(Draws(replacement, "RenderType"), 0) << "no replacement subshader of the value";
    AddNode(opaque, 7.0f);
    EXPECT_EQ(Draws(replacement, "RenderType"), 2) << "two passes draw the object twice";
    // The three nodes each take the two passes of subshader 0, 3 * 2 = 6, whatever tags their own
    // shaders have.
    EXPECT_EQ(Draws(replacement, ""), 6) << "without a tag every slot draws subshader 0";
}

TEST(ReplacementOrder, SortingLayerOrderSubshaderThenFrontToBack)
{
    const auto item = [](int16_t layer, int16_t order, int sub, float distance, int16_t distanceOrder, int id)
    {
        ReplacementItem made{};
        // The layer sits in the low 16 bits and the order in the high 16. Going through uint16_t
        // keeps a negative layer from spreading into the order: layer -1 with order 5 packs to
        // 0x0005FFFF. Comparing the packed integers directly would be wrong, as layer 1 packs to 1
        // and order 1 to 65536, yet the layer has to decide first.
        made.sortingKey = int32_t(uint32_t(uint16_t(layer)) | uint32_t(uint16_t(order)) << 16);
        made.subShaderIndex = sub;
        made.distance = distance;
        made.distanceSortOrder = distanceOrder;
        made.materialIndex = id;
        return made;
    };
    // The last argument is the expected rank, counted from -1. Layer -1 comes first in spite of
    // its higher order, subshader and distance. Distances are negative, so -2 is nearer than -5
    // and sorts before it; of the two items at -2, the one with distance order 3 goes ahead of the
    // one with 0.
    std::vector<ReplacementItem> items = {
        item(1, 0, 0, -1.0f, 0, 6), item(0, 1, 0, -1.0f, 0, 5),    item(0, 0, 1, -1.0f, 0, 4),
        item(0, 0, 0, -9.0f, 0, 3), item(0, 0, 0, -2.0f, 0, 1),    item(0, 0, 0, -2.0f, 3, 0),
        item(0, 0, 0, -5.0f, 0, 2), item(-1, 5, 3, -50.0f, 0, -1),
    };
    std::sort(items.begin(), items.end(), CompareReplacementItems);
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].materialIndex, int(i) - 1) << i;
}

TEST_F(ReplacementTest, TheCameraDrawsTheDepthTexturesItsModeAsksForAndReleasesThem)
{
    m_Device.makesSurfaces = true;
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are one global object changed in place through the reference, so a full
    // copy is kept and written back at the end.
    const GraphicsCaps saved = caps;
    caps.hasRenderToTexture = true;
    caps.shaderCapsLevel = 30;
    caps.npotRenderTextures = 2;
    caps.hasNativeDepthTexture = true;
    for (int format : {kRTFormatARGB32, kRTFormatDepth})
        caps.supportsRenderTextureFormat[format] = true;
    ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
    SetGameManagerSlot(kScriptMapperSlot, mapper);
    RenderManagerInstance().SetWindowRect(Rectf(0.0f, 0.0f, 64.0f, 48.0f));
    Shader& opaque = MakeShader(kOpaque);
    AddNode(opaque, 5.0f);
    const int32_t depthID = Fragmora::PropertyID("_CameraDepthTexture");
    const int32_t normalsID = Fragmora::PropertyID("_CameraDepthNormalsTexture");
    struct Case
    {
        uint32_t mode;
        bool shaders;
        size_t textures;
    };
    // The case without shaders has to run first, since shaders added to the mapper stay for the
    // later ones. Mode 1 asks for the depth texture, and mode 3 for depth and normals, hence two
    // textures.
    for (const Case& c : {Case{1, false, 0}, Case{0, true, 0}, Case{1, true, 1}, Case{3, true, 2}})
    {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.shaders);
        if (c.shaders && mapper->FindShader("Hidden/Camera-DepthTexture") == nullptr)
        {
            mapper->AddShader(&MakeShader(kReplacement), "Hidden/Camera-DepthTexture");
            mapper->AddShader(&MakeShader(kReplacement), "Hidden/Camera-DepthNormalTexture");
        }
        // Global properties outlive an iteration; without the reset, a texture set by the previous
        // case would count as set by this one.
        Fragmora::PropertySheet::GetGlobal()->SetTexture(depthID, nullptr);
        Fragmora::PropertySheet::GetGlobal()->SetTexture(normalsID, nullptr);
        // Emptying the pool makes the free count below equal to the number of buffers this render
        // took and gave back.
        RenderBufferManager::Get().Cleanup();
        m_Camera->SetDepthTextureMode(c.mode);
        CameraCullResults results;
        CameraCull(*m_Camera, CullFlagsForCamera(*m_Camera), results);
        CameraRender(*m_Camera, results, kRenderFlagSetTarget);
        // Nothing taken and c.textures free means that the buffers were both made and returned.
        // Either count alone would miss a leak or a texture that was not made.
        EXPECT_EQ(RenderBufferManager::Get().GetTakenCount(), 0u);
        EXPECT_EQ(RenderBufferManager::Get().GetFreeCount(), c.textures);
        const auto& textures = Fragmora::PropertySheet::GetGlobal()->GetTexEnvs();
        // Finding the ID is not enough: the reset above assigned null textures, so an entry may
        // exist without holding one.
        const auto set = [&](int32_t id)
        {
            const auto found = textures.find(id);
            return found != textures.end() && found->second.environment != nullptr &&
                   found->second.environment->HasTexture();
        };
        EXPECT_EQ(set(depthID), c.textures >= 1);
        EXPECT_EQ(set(normalsID), c.textures == 2);
        EXPECT_EQ(m_Camera->DepthTextureSlot(0).Get(), nullptr) << "released at the end of the render";
        RenderTexture::SetActive(nullptr);
    }
    RenderBufferManager::Get().Cleanup();
    // The slot is emptied before the mapper is deleted, so the manager table does not keep a
    // pointer to a destroyed object.
    SetGameManagerSlot(kScriptMapperSlot, nullptr);
    Object::DeleteObject(mapper);
    RenderManagerInstance().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
    caps = saved;
}
