// A particle system's sorting fudge among a camera's transparent objects: the loop's distance key less the
// fudge, which can move the effect behind a mesh that was behind it; the replacement path sorts by depth
// alone.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/ReplacementRender.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Particles/ParticleTestSupport.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
const char* const kTransparentShader = "Shader \"Test/Transparent\" { SubShader { Tags { \"Queue\" = "
                                       "\"Transparent\" } Pass { Color (1, 1, 1, 1) } } }";

struct FudgeCase
{
    bool orthographic;
    float fudge;
    float particleKey, meshKey; // larger is nearer
    bool particlesFirst;        // transparent objects draw farthest first
};

// A camera at the origin looking down +z; an effect of one particle 5 ahead and a quad mesh 8 ahead, both
// transparent.
class ParticleSortingFudgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        Fragmora::InitializeGlobals();
        m_Previous = CurrentGfxDevice();
        device.makesCombiners = true;
        SetCurrentGfxDevice(&device);
        GameObject& eye = scene.MakeActive("camera");
        camera = &scene.AddComponent<Camera>(eye);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetCullingMask(~0u);
        camera->SetOrthographicSize(10.0f);

        GameObject& effect = scene.MakeActive("effect");
        effect.FindTransform()->SetPosition(Vector3f(0, 0, 5));
        system = &scene.AddComponent<ParticleSystem>(effect);
        system->Stop();
        system->Clear(false);
        system->GetReadOnlyState().moveWithTransform = true;
        particletest::PlaceParticle(system->GetParticles(), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 5.0f, 5.0f);
        particles = &scene.AddComponent<ParticleSystemRenderer>(effect);
        particles->SetLocalAABB(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
        particleMaterial = MakeMaterial();
        particles->SetMaterialCount(1);
        particles->SetMaterialAtIndex(PPtr<Material>(particleMaterial), 0);

        GameObject& object = scene.MakeActive("mesh");
        object.FindTransform()->SetPosition(Vector3f(0, 0, 8));
        m_Quad = &scene.MakeDetached<Mesh>();
        const Vector3f positions[4] = {
            {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        m_Quad->SetVertices(positions, 4);
        const uint32_t triangles[6] = {0, 3, 2, 0, 2, 1};
        EXPECT_TRUE(m_Quad->SetTriangles(triangles, 6, 0, kPrimitiveTriangles));
        scene.AddComponent<MeshFilter>(object).SetSharedMesh(PPtr<Mesh>(m_Quad));
        MeshRenderer& mesh = scene.AddComponent<MeshRenderer>(object);
        meshMaterial = MakeMaterial();
        mesh.SetMaterialCount(1);
        mesh.SetMaterialAtIndex(PPtr<Material>(meshMaterial), 0);
    }
    void TearDown() override
    {
        system->GetParticles().Resize(0);
        // Its buffer goes back to the recording device.
        Object::DeleteObject(m_Quad);
        RenderManagerInstance().SetCurrentCamera(nullptr);
        SetCurrentGfxDevice(m_Previous);
    }

    // The camera's projection and the effect's fudge of the case, the renderers' bounds brought up to date.
    std::string Arrange(const FudgeCase& c)
    {
        camera->SetOrthographic(c.orthographic);
        particles->m_SortingFudge = c.fudge;
        UpdateAllRenderers();
        return (c.orthographic ? "orthographic, fudge " : "perspective, fudge ") + std::to_string(c.fudge);
    }

    Material* MakeMaterial()
    {
        Shader& shader = scene.MakeDetached<Shader>();
        EXPECT_TRUE(shader.SetScript(kTransparentShader));
        Material* material = Material::CreateMaterialForShader(&shader, 0);
        scene.Track(*material);
        return material;
    }

    // The particles draw through the dynamic buffer, the mesh through its own buffer.
    bool ParticlesDrawnFirst() const
    {
        const auto first = [&](const std::string& call)
        {
            return std::find_if(device.log.begin(), device.log.end(),
                                [&](const std::string& entry) { return entry.rfind(call, 0) == 0; }) -
                   device.log.begin();
        };
        const auto particleDraw = first("DynamicVBO::DrawChunk"), meshDraw = first("VBO::DrawVBO");
        EXPECT_LT(particleDraw, std::ssize(device.log)) << ::testing::PrintToString(device.log);
        EXPECT_LT(meshDraw, std::ssize(device.log)) << ::testing::PrintToString(device.log);
        return particleDraw < meshDraw;
    }

    ovrintest::FakeGfxDevice device;
    ovrintest::TestScene scene;
    Camera* camera = nullptr;
    ParticleSystem* system = nullptr;
    ParticleSystemRenderer* particles = nullptr;
    Material* particleMaterial = nullptr;
    Material* meshMaterial = nullptr;

private:
    GfxDevice* m_Previous = nullptr;
    Mesh* m_Quad = nullptr;
};

// The keys: minus the squared distance in perspective, camera-space z (the camera looks down its -z) when
// orthographic, the fudge subtracted from either.
const FudgeCase kFudgeCases[] = {
    {false, 0.0f, -25.0f, -64.0f, false},
    {false, 50.0f, -75.0f, -64.0f, true},
    {true, 0.0f, -5.0f, -8.0f, false},
    {true, 5.0f, -10.0f, -8.0f, true},
};
} // namespace

TEST_F(ParticleSortingFudgeTest, TheLoopsKeyIsTheDistanceKeyLessTheFudgeWhichCanMoveTheEffectBehindAMesh)
{
    for (const FudgeCase& c : kFudgeCases)
    {
        SCOPED_TRACE(Arrange(c));
        device.log.clear();
        RenderManagerInstance().RenderCameras();
        const RenderObjectList& entries = camera->GetRenderLoop().GetTransparentObjects();
        ASSERT_EQ(entries.Size(), 2u);
        for (const RenderObjectEntry& entry : entries)
            EXPECT_EQ(entry.sortDistance, entry.material == particleMaterial ? c.particleKey : c.meshKey);
        EXPECT_EQ(ParticlesDrawnFirst(), c.particlesFirst);
    }
}

// Replacement draws nearest first by camera-space depth, the fudge left out: the effect stays in front.
TEST_F(ParticleSortingFudgeTest, ReplacementDrawsIgnoreTheFudge)
{
    Shader& replacement = scene.MakeDetached<Shader>();
    ASSERT_TRUE(
        replacement.SetScript("Shader \"Test/Replacement\" { SubShader { Pass { Color (1, 1, 1, 1) } } }"));
    RenderManagerInstance().SetCurrentCamera(camera);
    for (const FudgeCase& c : kFudgeCases)
    {
        SCOPED_TRACE(Arrange(c));
        CameraCullResults results;
        CameraCull(*camera, CullFlagsForCamera(*camera), results);
        ASSERT_EQ(results.nodes.size(), 2u);
        device.log.clear();
        RenderNodesWithReplacement(results.nodes, replacement, "");
        EXPECT_TRUE(ParticlesDrawnFirst());
    }
}
