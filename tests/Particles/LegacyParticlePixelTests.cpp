// Legacy particle quads drawn through the OpenGL ES 3.0 device on Mesa read back as the same quads drawn with
// raw GL: billboards (sorted or not, turned a quarter) and flat quads seen from above.

#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class LegacyParticlePixelTest : public ovrintest::GLES30SceneTest
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        GLES30SceneTest::SetUp();
        Camera& camera = m_Scene.AddComponent<Camera>(m_Scene.MakeActive("camera"));
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(100.0f); // no particle here reaches the size limit
        RenderManagerInstance().SetCurrentCamera(&camera);
        GameObject& effect = m_Scene.MakeActive("effect");
        m_Emitter = &m_Scene.AddComponent<EllipsoidParticleEmitter>(effect);
        m_Emitter->m_Emit = false;
        m_Renderer = &m_Scene.AddComponent<ParticleRenderer>(effect);
    }
    void TearDown() override
    {
        m_Emitter->ClearParticles();
        RenderManagerInstance().SetCurrentCamera(nullptr);
        GLES30SceneTest::TearDown();
    }

    void AddParticle(const Vector3f& position, float size, float rotation, ColorRGBA32 color)
    {
        Particle particle{};
        particle.position = position;
        particle.size = size;
        particle.rotation = rotation;
        particle.energy = particle.startEnergy = 1.0f;
        particle.color = color;
        m_Emitter->GetParticles().PushBack(particle);
    }

    void ExpectDrawnAs(const ovrintest::RawQuad* quads, int count, const char* what)
    {
        VertexChannelAssigns channels; // positions and colours, as the fixed-function pass reads them
        channels.Bind(0, 1);
        channels.Bind(2, 2);
        m_Device->InvalidateState();
        m_Device->SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        m_Device->SetViewMatrix(Matrix4x4f::identity.GetPtr());
        ClearTo(0.0f, 0.0f, 0.0f);
        m_Renderer->Render(0, channels);
        const std::vector<uint8_t> drawn = ReadFrame(), raw = ovrintest::RawQuadsFrame(quads, count);
        for (int y = 0; y < ovrintest::kSceneSize; ++y)
            for (int x = 0; x < ovrintest::kSceneSize; ++x)
                ovrintest::ExpectNear(
                    At(drawn, x, y), At(raw, x, y),
                    (std::string(what) + " at " + std::to_string(x) + "," + std::to_string(y)).c_str());
    }

    ovrintest::TestScene m_Scene;
    EllipsoidParticleEmitter* m_Emitter = nullptr;
    ParticleRenderer* m_Renderer = nullptr;
};
} // namespace

TEST_F(LegacyParticlePixelTest, BillboardsReadBackAsTheRawQuadsWhateverTheirOrderAndQuarterTurns)
{
    UseNoTextureStages();
    // Two particles of the view's full height, each covering one half of the frame.
    const ovrintest::RawQuad quads[2] = {{-1.0f, 0.0f, {1.0f, 128.0f / 255.0f, 0.0f, 1.0f}},
                                         {0.0f, 1.0f, {0.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f}}};
    for (int mode : {kLegacyParticleBillboard, kLegacyParticleSortedBillboard})
    {
        m_Emitter->ClearParticles();
        AddParticle(Vector3f(1.0f, 0.0f, -0.3f), 2.0f, 1.5707964f, ColorRGBA32(0, 128, 128, 255));
        AddParticle(Vector3f(-1.0f, 0.0f, -0.6f), 2.0f, 0.0f, ColorRGBA32(255, 128, 0, 255));
        m_Renderer->m_StretchParticles = mode;
        ExpectDrawnAs(quads, 2, mode == kLegacyParticleBillboard ? "billboard" : "sorted");
    }
    // Sorted back to front: the farther particle comes first.
    EXPECT_EQ(-0.6f, m_Emitter->GetParticles()[0].position.z);
}

TEST_F(LegacyParticlePixelTest, HorizontalQuadsLieInTheXZPlane)
{
    UseNoTextureStages();
    // Seen with the view's y as the simulation's -z: a horizontal quad of size 2 at x = 0.5 spans [-0.5, 1.5]
    // across and the whole height.
    m_Renderer->m_StretchParticles = kLegacyParticleHorizontal;
    AddParticle(Vector3f(0.5f, 0.0f, 0.0f), 2.0f, 0.0f, ColorRGBA32(255, 128, 0, 255));
    // The camera's view turns the XZ plane to face it: the quad's w axis (z) becomes the view's y.
    Matrix4x4f view;
    view.SetIdentity();
    view[5] = 0.0f, view[6] = 1.0f, view[9] = 1.0f, view[10] = 0.0f, view[14] = -0.5f; // y <- z, z <- y - 0.5
    VertexChannelAssigns channels;
    channels.Bind(0, 1);
    channels.Bind(2, 2);
    m_Device->InvalidateState();
    m_Device->SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    m_Device->SetViewMatrix(view.GetPtr());
    ClearTo(0.0f, 0.0f, 0.0f);
    m_Renderer->Render(0, channels);
    const ovrintest::RawQuad quad = {-0.5f, 1.0f, {1.0f, 128.0f / 255.0f, 0.0f, 1.0f}};
    const std::vector<uint8_t> drawn = ReadFrame(), raw = ovrintest::RawQuadsFrame(&quad, 1);
    for (int y = 0; y < ovrintest::kSceneSize; ++y)
        for (int x = 0; x < ovrintest::kSceneSize; ++x)
            ovrintest::ExpectNear(At(drawn, x, y), At(raw, x, y),
                                  ("horizontal at " + std::to_string(x)).c_str());
}
