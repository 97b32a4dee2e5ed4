// Particle quads drawn through the OpenGL ES 3.0 device on Mesa read back as the same quads drawn with raw GL.

#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/Particles/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class ParticlePixelTest : public ovrintest::GLES30SceneTest
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        GLES30SceneTest::SetUp();
        // No particle here reaches the size limit.
        particletest::DrawnEffect effect = particletest::MakeDrawnEffect(m_Scene, 100.0f);
        m_System = effect.system;
        m_Renderer = effect.renderer;
    }
    void TearDown() override
    {
        m_System->GetParticles().Resize(0);
        RenderManagerInstance().SetCurrentCamera(nullptr);
        GLES30SceneTest::TearDown();
    }

    static void ExpectFramesNear(const std::vector<uint8_t>& drawn, const std::vector<uint8_t>& raw, const char* what)
    {
        for (int y = 0; y < ovrintest::kSceneSize; ++y)
            for (int x = 0; x < ovrintest::kSceneSize; ++x)
                ovrintest::ExpectNear(At(drawn, x, y), At(raw, x, y),
                                      (std::string(what) + " at " + std::to_string(x) + "," + std::to_string(y)).c_str());
    }

    ovrintest::TestScene m_Scene;
    ParticleSystem* m_System = nullptr;
    ParticleSystemRenderer* m_Renderer = nullptr;
};

// Positions and colours, as the fixed-function pass reads them.
VertexChannelAssigns PositionAndColor()
{
    VertexChannelAssigns channels;
    channels.Bind(0, 1);
    channels.Bind(2, 2);
    return channels;
}
} // namespace

TEST_F(ParticlePixelTest, BillboardAndSpannedQuadsReadBackAsTheRawQuads)
{
    UseNoTextureStages();
    // Two particles of size 2, the view's full height, each covering one half of the frame: the quads in clip
    // space are [-1, 0] and [0, 1] across, whatever their quarter turns.
    ParticleSystemParticles& ps = m_System->GetParticles();
    particletest::PlaceParticle(ps, Vector3f(-1.0f, 0.0f, -0.5f), Vector3f(0, 0, 0), 1.0f, 1.0f);
    particletest::PlaceParticle(ps, Vector3f(1.0f, 0.0f, -0.5f), Vector3f(0, 0, 0), 1.0f, 1.0f);
    ps.size[0] = ps.size[1] = 2.0f;
    ps.rotation[1] = 1.5707964f;
    ps.color[0] = ColorRGBA32(255, 128, 0, 255);
    ps.color[1] = ColorRGBA32(0, 128, 128, 255);
    const ovrintest::RawQuad quads[2] = {{-1.0f, 0.0f, {1.0f, 128.0f / 255.0f, 0.0f, 1.0f}},
                                         {0.0f, 1.0f, {0.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f}}};
    const std::vector<uint8_t> raw = ovrintest::RawQuadsFrame(quads, 2);

    struct Case
    {
        const char* what;
        int mode;
    };
    // A vertical quad facing this view is upright like the billboard; its corners lie at half the size from
    // the centre, so the same square takes the size times the square root of two.
    const Case cases[] = {{"billboard", kParticleRenderBillboard}, {"vertical", kParticleRenderVertical}};
    for (const Case& c : cases)
    {
        m_Renderer->m_RenderMode = c.mode;
        ps.size[0] = ps.size[1] = c.mode == kParticleRenderVertical ? 2.0f * 1.4142135f : 2.0f;
        m_Device->InvalidateState();
        m_Device->SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        ClearTo(0.0f, 0.0f, 0.0f);
        m_Renderer->Render(0, PositionAndColor());
        ExpectFramesNear(ReadFrame(), raw, c.what);
    }
}

TEST_F(ParticlePixelTest, MeshParticlesReadBackAsTheRawQuad)
{
    UseNoTextureStages();
    // A square mesh of side 1 around its origin, white: a particle of size 2 at x = 0.5 covers [-0.5, 1.5]
    // across and the whole height.
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    const Vector3f positions[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    const ColorRGBA32 white[4] = {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255),
                                  ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255)};
    mesh->SetVertices(positions, 4);
    mesh->SetColors32(white, 4);
    const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(mesh->SetTriangles(triangles, 6, 0, kPrimitiveTriangles));
    m_Renderer->m_Meshes[0] = mesh;
    m_Renderer->m_RenderMode = kParticleRenderMesh;
    m_Renderer->UpdateCachedMeshes();
    ParticleSystemParticles& ps = m_System->GetParticles();
    particletest::PlaceParticle(ps, Vector3f(0.5f, 0.0f, -0.5f), Vector3f(0, 0, 0), 1.0f, 1.0f);
    ps.size[0] = 2.0f;
    ps.color[0] = ColorRGBA32(255, 128, 0, 255);
    const ovrintest::RawQuad quad = {-0.5f, 1.0f, {1.0f, 128.0f / 255.0f, 0.0f, 1.0f}};
    m_Device->InvalidateState();
    m_Device->SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    ClearTo(0.0f, 0.0f, 0.0f);
    m_Renderer->Render(0, PositionAndColor());
    ExpectFramesNear(ReadFrame(), ovrintest::RawQuadsFrame(&quad, 1), "mesh");
    Object::DeleteObject(mesh);
}
