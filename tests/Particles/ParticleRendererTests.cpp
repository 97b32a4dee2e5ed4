// The particle system renderer on the recording device: the quads of each mode against the corners built here
// from the same arrays, the sheet frames, the size limit, the sort modes and the chunks.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "tests/Particles/ParticleTestSupport.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
class ParticleRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        m_Previous = CurrentGfxDevice();
        SetCurrentGfxDevice(&m_Device);
        RenderManagerInstance().SetWindowRect(Rectf(0.0f, 0.0f, 200.0f, 100.0f));
        // 200 wide at aspect 2: no particle here reaches the limit.
        particletest::DrawnEffect effect = particletest::MakeDrawnEffect(m_Scene, 50.0f);
        m_Camera = effect.camera;
        m_Camera->SetFar(100.0f);
        m_System = effect.system;
        m_Renderer = effect.renderer;
        // The view: 10 in front of the camera.
        m_View.SetTranslate(Vector3f(0.0f, 0.0f, -10.0f));
        m_Device.SetViewMatrix(m_View.GetPtr());
    }
    void TearDown() override
    {
        m_System->GetParticles().Resize(0);
        RenderManagerInstance().SetCurrentCamera(nullptr);
        SetCurrentGfxDevice(m_Previous);
    }

    // Particles i = 0..count-1 at (i, 0, 0) with size 1 + i, rotation 0.1 i, colour (i, 2i, 3i, 255).
    void MakeParticles(uint32_t count)
    {
        ParticleSystemParticles& ps = m_System->GetParticles();
        ASSERT_TRUE(ps.Resize(count));
        for (uint32_t i = 0; i < count; ++i)
        {
            ps.position[i] = Vector3f(float(i), 0.0f, 0.0f);
            ps.velocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
            ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
            ps.size[i] = 1.0f + float(i % 7);
            ps.rotation[i] = 0.1f * float(i % 5);
            ps.color[i] = ColorRGBA32(uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 255);
            ps.startLifetime[i] = 5.0f;
            ps.lifetime[i] = 5.0f - 0.01f * float(i % 400);
            ps.randomSeed[i] = i;
        }
    }

    const ParticleQuadVertex* Vertices() const
    {
        return reinterpret_cast<const ParticleQuadVertex*>(m_Device.dynamicVBO.vertices.data());
    }

    void Draw() { m_Renderer->Render(0, VertexChannelAssigns()); }

    ovrintest::FakeGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    ovrintest::TestScene m_Scene;
    Camera* m_Camera = nullptr;
    Matrix4x4f m_View;
    ParticleSystem* m_System = nullptr;
    ParticleSystemRenderer* m_Renderer = nullptr;
};

void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
} // namespace

TEST_F(ParticleRendererTest, BillboardsAreTurnedSquaresInViewSpace)
{
    MakeParticles(3);
    Draw();
    ASSERT_EQ(12u, m_Device.dynamicVBO.releasedVertices);
    const ParticleSystemParticles& ps = m_System->GetParticles();
    const ParticleQuadVertex* v = Vertices();
    const float dx[4] = {-1, 1, 1, -1}, dy[4] = {1, 1, -1, -1};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {1, 1, 0, 0};
    for (uint32_t i = 0; i < 3; ++i)
    {
        const Vector3f centre = m_View.MultiplyPoint3(ps.position[i]);
        const float h = ps.size[i] * 0.5f, r = ps.rotation[i];
        for (int k = 0; k < 4; ++k)
        {
            const ParticleQuadVertex& vertex = v[4 * i + uint32_t(k)];
            const Vector3f corner(dx[k] * std::cos(r) + dy[k] * std::sin(r), -dx[k] * std::sin(r) + dy[k] * std::cos(r), 0);
            ExpectVectorNear(centre + corner * h, vertex.position, 1e-5f);
            EXPECT_EQ(ps.color[i], vertex.color);
            EXPECT_EQ(us[k], vertex.u);
            EXPECT_EQ(vs[k], vertex.v);
            // Without a sheet the next frame repeats the frame, with no blend.
            EXPECT_EQ(us[k], vertex.nextU);
            EXPECT_EQ(vs[k], vertex.nextV);
            EXPECT_EQ(0.0f, vertex.blend);
            // Normal direction 1: every normal is the view's +z in world space.
            ExpectVectorNear(Vector3f(0, 0, 1), vertex.normal, 1e-5f);
        }
    }
    // The vertices are in view space: the view is identity for the draw, and restored after it.
    std::vector<std::string> calls;
    for (const std::string& entry : m_Device.log)
        if (entry.rfind("DynamicVBO::", 0) == 0 || entry == "SetViewMatrix")
            calls.push_back(entry.substr(0, entry.find(' ', 12)));
    EXPECT_EQ((std::vector<std::string>{"DynamicVBO::GetChunk", "DynamicVBO::ReleaseChunk", "SetViewMatrix",
                                        "DynamicVBO::DrawChunk", "SetViewMatrix"}),
              std::vector<std::string>(calls.end() - 5, calls.end()));
    EXPECT_EQ(0, std::memcmp(m_View.GetPtr(), m_Device.view.GetPtr(), sizeof(float) * 16));
}

TEST_F(ParticleRendererTest, StretchedHorizontalAndVerticalQuads)
{
    MakeParticles(2);
    ParticleSystemParticles& ps = m_System->GetParticles();
    // At rest a stretched particle is a line across view x, as long as its size times the length scale.
    m_Renderer->m_RenderMode = kParticleRenderStretched;
    m_Renderer->m_LengthScale = 2.0f;
    Draw();
    const ParticleQuadVertex* v = Vertices();
    const Vector3f centre = m_View.MultiplyPoint3(ps.position[0]);
    ExpectVectorNear(centre + Vector3f(0.5f, 0, 0), v[0].position, 1e-6f);
    ExpectVectorNear(v[0].position, v[1].position, 1e-6f);
    ExpectVectorNear(centre - Vector3f(0.5f, 0, 0), v[2].position, 1e-6f);
    ExpectVectorNear(v[2].position, v[3].position, 1e-6f);

    // Moving along +y: the tail reaches back by size x length scale + speed x velocity scale.
    m_Renderer->m_VelocityScale = 0.5f;
    ps.velocity[1] = Vector3f(0, 4, 0);
    Draw();
    v = Vertices();
    const Vector3f head = m_View.MultiplyPoint3(ps.position[1]);
    const float length = ps.size[1] * 2.0f + 4.0f * 0.5f;
    EXPECT_NEAR(head.y - length, v[4 + 1].position.y, 1e-5);
    EXPECT_NEAR(ps.size[1], Magnitude(v[4 + 0].position - v[4 + 3].position), 1e-5);

    // Horizontal: the corners lie at half the size from the centre, in the world's horizontal plane.
    m_Renderer->m_RenderMode = kParticleRenderHorizontal;
    Draw();
    v = Vertices();
    for (uint32_t i = 0; i < 2; ++i)
        for (int k = 0; k < 4; ++k)
        {
            const Vector3f c = m_View.MultiplyPoint3(ps.position[i]);
            EXPECT_NEAR(ps.size[i] * 0.5f, Magnitude(v[4 * i + uint32_t(k)].position - c), 1e-5);
            EXPECT_NEAR(c.y, v[4 * i + uint32_t(k)].position.y, 1e-5); // view y is world y here
        }
    // Vertical: upright, facing the view.
    m_Renderer->m_RenderMode = kParticleRenderVertical;
    Draw();
    v = Vertices();
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(m_View.MultiplyPoint3(ps.position[0]).z, v[k].position.z, 1e-5);
}

TEST_F(ParticleRendererTest, TheSheetFrameAndTheNextWithTheirBlend)
{
    MakeParticles(2);
    UVModule& sheet = m_System->GetUVModule();
    sheet.enabled = true;
    sheet.tilesX = 4;
    sheet.tilesY = 2;
    sheet.frameOverTime.scalar = 0.3f; // frame 2 of 8, 0.4 of the way to frame 3
    Draw();
    const ParticleQuadVertex* v = Vertices();
    EXPECT_FLOAT_EQ(0.5f, v[0].u);
    EXPECT_FLOAT_EQ(1.0f, v[0].v);
    EXPECT_FLOAT_EQ(0.75f, v[2].u);
    EXPECT_FLOAT_EQ(0.5f, v[2].v);
    EXPECT_FLOAT_EQ(0.75f, v[0].nextU);
    EXPECT_FLOAT_EQ(1.0f, v[0].nextV);
    EXPECT_NEAR(0.4f, v[0].blend, 1e-5);

    // The last frame's next lies below the sheet.
    sheet.frameOverTime.scalar = 0.99f;
    Draw();
    v = Vertices();
    EXPECT_FLOAT_EQ(0.75f, v[0].u);
    EXPECT_FLOAT_EQ(0.5f, v[0].v);
    EXPECT_FLOAT_EQ(0.0f, v[0].nextU);
    EXPECT_FLOAT_EQ(0.0f, v[0].nextV);
    EXPECT_FLOAT_EQ(-0.5f, v[2].nextV);

    // A file's curve that evaluates to NaN draws frame 0.
    sheet.frameOverTime.minMaxState = kMMCCurve;
    for (KeyframeTpl<float>& key : sheet.frameOverTime.maxCurve.m_Curve)
        key.value = std::numeric_limits<float>::quiet_NaN();
    sheet.frameOverTime.isOptimizedCurve = sheet.frameOverTime.BuildOptimized();
    Draw();
    v = Vertices();
    EXPECT_EQ(0.0f, v[0].u);
    EXPECT_EQ(1.0f, v[0].v);
}

TEST_F(ParticleRendererTest, TheLargestSizeIsAShareOfTheViewWidth)
{
    MakeParticles(1);
    m_System->GetParticles().size[0] = 500.0f;
    m_Renderer->m_MaxParticleSize = 0.25f;
    // Orthographic: 200 wide at every depth, so at most 50.
    Draw();
    const ParticleQuadVertex* v = Vertices();
    EXPECT_NEAR(50.0f, v[1].position.x - v[0].position.x, 1e-3);

    // Perspective: the share of the width at the particle's depth.
    m_Camera->SetOrthographic(false);
    Draw();
    v = Vertices();
    const float farWidth = Magnitude(m_Camera->ScreenToWorldPoint(Vector3f(200, 50, 100)) -
                                     m_Camera->ScreenToWorldPoint(Vector3f(0, 50, 100)));
    EXPECT_NEAR(farWidth * 0.25f * 10.0f / 100.0f, v[1].position.x - v[0].position.x, 1e-2);
}

TEST_F(ParticleRendererTest, SortModesOrderTheSystemsOwnParticles)
{
    MakeParticles(6);
    ParticleSystemParticles& ps = m_System->GetParticles();
    const float depths[6] = {3, -5, 0, 8, -1, 2};
    const float ages[6] = {0.5f, 2.0f, 1.0f, 0.1f, 3.0f, 1.5f};
    for (uint32_t i = 0; i < 6; ++i)
    {
        ps.position[i].z = depths[i];
        ps.lifetime[i] = ps.startLifetime[i] - ages[i];
    }
    m_Renderer->m_SortMode = kParticleSortByViewDepth;
    Draw();
    // Farthest first: ascending view z.
    for (uint32_t i = 1; i < 6; ++i)
        EXPECT_LE(m_View.MultiplyPoint3(ps.position[i - 1]).z, m_View.MultiplyPoint3(ps.position[i]).z);
    m_Renderer->m_SortMode = kParticleSortOldestOnTop;
    Draw();
    for (uint32_t i = 1; i < 6; ++i)
        EXPECT_LE(ps.startLifetime[i - 1] - ps.lifetime[i - 1], ps.startLifetime[i] - ps.lifetime[i]);
    m_Renderer->m_SortMode = kParticleSortYoungestOnTop;
    Draw();
    for (uint32_t i = 1; i < 6; ++i)
        EXPECT_GE(ps.startLifetime[i - 1] - ps.lifetime[i - 1], ps.startLifetime[i] - ps.lifetime[i]);
    // The particles moved with their whole records.
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(ColorRGBA32(uint8_t(ps.randomSeed[i]), uint8_t(2 * ps.randomSeed[i]),
                              uint8_t(3 * ps.randomSeed[i]), 255),
                  ps.color[i]);
    // NaN and huge depths sort without an undefined conversion.
    ps.position[0].z = std::numeric_limits<float>::quiet_NaN();
    ps.position[1].z = 1e30f;
    m_Renderer->m_SortMode = kParticleSortByViewDepth;
    Draw();
}

TEST_F(ParticleRendererTest, ParticlesGoInChunksOf5333)
{
    MakeParticles(5334);
    m_Device.log.clear();
    Draw();
    std::vector<std::string> chunks;
    for (const std::string& entry : m_Device.log)
        if (entry.rfind("DynamicVBO::GetChunk", 0) == 0 || entry.rfind("DynamicVBO::DrawChunk", 0) == 0)
            chunks.push_back(entry);
    // Quads of 4 vertices, no indices, the position, normal, colour, uv and tangent channels.
    EXPECT_EQ((std::vector<std::string>{"DynamicVBO::GetChunk 47 21332 0 2", "DynamicVBO::DrawChunk",
                                        "DynamicVBO::GetChunk 47 4 0 2", "DynamicVBO::DrawChunk"}),
              chunks);
    // The last chunk holds the last particle.
    const Vector3f centre = m_View.MultiplyPoint3(m_System->GetParticles().position[5333]);
    EXPECT_NEAR(centre.x, (Vertices()[0].position.x + Vertices()[2].position.x) * 0.5f, 1e-3);

    // No chunk to be had: nothing drawn, nothing reported.
    m_Device.dynamicVBO.chunkSucceeds = false;
    m_Device.log.clear();
    Draw();
    for (const std::string& entry : m_Device.log)
        EXPECT_EQ(std::string::npos, entry.find("DrawChunk"));
}

TEST_F(ParticleRendererTest, TheSystemsBoundsBecomeTheRenderersAndStretchingReachesBack)
{
    MakeParticles(2);
    m_System->GetState().proceduralBlocked = true;
    m_Renderer->m_RenderMode = kParticleRenderStretched;
    m_System->CacheRendererSettings();
    ParticleSystemParticles& ps = m_System->GetParticles();
    ps.velocity[1] = Vector3f(0, 10, 0);
    m_System->UpdateBounds(ps);
    // The tail of particle 1: back by velocityScale + lengthScale x size / speed of its velocity.
    const float reach = 0.0f + 2.0f * ps.size[1] / 10.0f;
    const float margin = 0.71f * m_System->GetInitialModule().startSize.GetScalarRange().second;
    EXPECT_NEAR(-10.0f * reach - margin, m_System->GetState().boundsMin.y, 1e-4);
    m_System->FinalizeUpdate();
    const AABB& local = m_Renderer->GetLocalAABB();
    EXPECT_NEAR(m_System->GetState().boundsMin.y, local.GetMin().y, 1e-4);
    EXPECT_NEAR(m_System->GetState().boundsMax.x, local.GetMax().x, 1e-4);
    // Stretched systems never use the closed form.
    m_System->GetState().proceduralBlocked = false;
    EXPECT_FALSE(m_System->CanUseProcedural());
}

namespace
{
// A triangle with normals and colours: (0, 0, 0), (1, 0, 0), (0, 1, 0).
Mesh* MakeTriangleMesh(ColorRGBA32 color)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Vector3f normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const ColorRGBA32 colors[3] = {color, color, color};
    mesh->SetVertices(positions, 3);
    mesh->SetNormals(normals, 3);
    mesh->SetColors32(colors, 3);
    const uint32_t triangle[3] = {0, 1, 2};
    mesh->SetTriangles(triangle, 3, 0, kPrimitiveTriangles);
    return mesh;
}
} // namespace

TEST_F(ParticleRendererTest, MeshModeDrawsATurnedScaledCopyOfTheMeshPerParticle)
{
    Mesh* mesh = MakeTriangleMesh(ColorRGBA32(255, 255, 255, 128));
    // The first reference empty: the second's mesh takes slot 0.
    m_Renderer->m_Meshes[1] = mesh;
    m_Renderer->m_RenderMode = kParticleRenderMesh;
    m_Renderer->UpdateCachedMeshes();
    ASSERT_EQ(mesh, m_Renderer->GetCachedMesh(0));
    MakeParticles(2);
    ParticleSystemParticles& ps = m_System->GetParticles();
    ps.rotation[1] = 1.5707964f; // a quarter turn about its axis
    m_Device.log.clear();
    VertexChannelAssigns channels;
    channels.sourceMask = 0x02; // the pass reads normals
    m_Renderer->Render(0, channels);
    // Positions, normals, colours and uvs: 36 bytes a vertex, three vertices and three indices a particle.
    EXPECT_NE(std::find(m_Device.log.begin(), m_Device.log.end(), "DynamicVBO::GetChunk 15 6 6 0"), m_Device.log.end());
    ASSERT_TRUE(ps.usesAxisOfRotation);
    const uint8_t* bytes = m_Device.dynamicVBO.vertices.data();
    auto vertex = [&](int i, Vector3f& position, Vector3f& normal, ColorRGBA32& color) {
        std::memcpy(&position, bytes + 36 * i, 12);
        std::memcpy(&normal, bytes + 36 * i + 12, 12);
        std::memcpy(&color, bytes + 36 * i + 24, 4);
    };
    Vector3f position, normal;
    ColorRGBA32 color;
    // Particle 0: size 1, no turn, at the origin; the mesh colour's alpha halves the particle's.
    vertex(1, position, normal, color);
    ExpectVectorNear(Vector3f(1, 0, 0), position, 1e-6f);
    ExpectVectorNear(Vector3f(0, 0, 1), normal, 1e-6f);
    EXPECT_EQ(ColorRGBA32(0, 0, 0, uint8_t((129 * 255) >> 8)), color);
    // Particle 1: size 2 at (1, 0, 0), turned a quarter about its axis (0, 1, 0): local x goes to -z.
    vertex(4, position, normal, color);
    ExpectVectorNear(Vector3f(1, 0, -2), position, 1e-5f);
    ExpectVectorNear(Vector3f(1, 0, 0), normal, 1e-5f);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3, 4, 5}), std::vector<uint16_t>(m_Device.dynamicVBO.indices.begin(),
                                                                             m_Device.dynamicVBO.indices.begin() + 6));

    // A deleted mesh leaves its slot, and mode Mesh draws nothing.
    Object::DeleteObject(mesh);
    EXPECT_EQ(nullptr, m_Renderer->GetCachedMesh(0));
    m_Device.log.clear();
    m_Renderer->Render(0, channels);
    for (const std::string& entry : m_Device.log)
        EXPECT_EQ(std::string::npos, entry.find("DrawChunk"));
}

TEST(ParticleRendererMeshes, ASeedPicksItsMeshEvenly)
{
    std::vector<int> counts(3, 0);
    for (uint32_t seed = 0; seed < 3000; ++seed)
    {
        EXPECT_EQ(0, ParticleSystemRenderer::ChooseMesh(seed, 1));
        ++counts[size_t(ParticleSystemRenderer::ChooseMesh(seed * 2654435761u, 3))];
    }
    for (int count : counts)
        EXPECT_NEAR(1000, count, 150);
}

TEST_F(ParticleRendererTest, ChildrenWithoutARendererAreDrawnInTheParentsPassInWorldSpace)
{
    MakeParticles(2);
    // A child system moved by (0, 5, 0) that simulates in its own space, and a grandchild with a renderer of
    // its own, which draws itself.
    GameObject& child = m_Scene.MakeActive("child", &m_System->GetGameObject());
    child.FindTransform()->SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    ParticleSystem& childSystem = m_Scene.AddComponent<ParticleSystem>(child);
    childSystem.GetReadOnlyState().moveWithTransform = true;
    GameObject& grandchild = m_Scene.MakeActive("grandchild", &child);
    ParticleSystem& grandchildSystem = m_Scene.AddComponent<ParticleSystem>(grandchild);
    m_Scene.AddComponent<ParticleSystemRenderer>(grandchild);
    for (ParticleSystem* system : {&childSystem, &grandchildSystem})
    {
        ParticleSystemParticles& ps = system->GetParticles();
        ASSERT_TRUE(ps.Resize(3));
        for (uint32_t i = 0; i < 3; ++i)
        {
            ps.position[i] = Vector3f(float(i), 0.0f, 0.0f);
            ps.velocity[i] = ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
            ps.size[i] = 1.0f;
            ps.rotation[i] = 0.0f;
            ps.color[i] = ColorRGBA32(9, 9, 9, 9);
            ps.startLifetime[i] = ps.lifetime[i] = 1.0f;
            ps.randomSeed[i] = 100 + i;
        }
    }
    EXPECT_EQ(5u, ParticleSystemRenderer::CountRenderableParticles(*m_System));
    Draw();
    ASSERT_EQ(20u, m_Device.dynamicVBO.releasedVertices);
    const ParticleQuadVertex* v = Vertices();
    // The child's particles follow the parent's, moved into world space by the child's transform.
    for (uint32_t i = 0; i < 3; ++i)
    {
        const Vector3f centre = m_View.MultiplyPoint3(Vector3f(float(i), 5.0f, 0.0f));
        const ParticleQuadVertex* quad = v + 4 * (2 + i);
        ExpectVectorNear(centre, (quad[0].position + quad[2].position) * 0.5f, 1e-5f);
        EXPECT_EQ(ColorRGBA32(9, 9, 9, 9), quad[0].color);
    }
    childSystem.GetParticles().Resize(0);
    grandchildSystem.GetParticles().Resize(0);
}

TEST_F(ParticleRendererTest, BatchesDrawRunsOfUpTo5333ParticlesInOneChunk)
{
    // Three renderers of 3000, 3000 and 100 particles: the first alone, then the other two together.
    std::vector<ParticleSystemRenderer*> renderers;
    const uint32_t counts[3] = {3000, 3000, 100};
    for (int r = 0; r < 3; ++r)
    {
        ParticleSystem* system = m_System;
        ParticleSystemRenderer* renderer = m_Renderer;
        if (r > 0)
        {
            GameObject& gameObject = m_Scene.MakeActive("batched");
            system = &m_Scene.AddComponent<ParticleSystem>(gameObject);
            system->GetReadOnlyState().moveWithTransform = false;
            renderer = &m_Scene.AddComponent<ParticleSystemRenderer>(gameObject);
        }
        ParticleSystem* previous = m_System;
        m_System = system;
        MakeParticles(counts[r]);
        m_System = previous;
        renderers.push_back(renderer);
    }
    m_Device.log.clear();
    const GfxDeviceStatsData before = m_Device.GetFrameStats();
    ParticleSystemRenderer::RenderBatch(renderers.data(), 3, VertexChannelAssigns());
    // The run of two counts as one batch of both renderers.
    EXPECT_EQ(before.batchedVertices + 12400, m_Device.GetFrameStats().batchedVertices);
    EXPECT_EQ(before.batchedPrimitives + 6200, m_Device.GetFrameStats().batchedPrimitives);
    std::vector<std::string> chunks;
    for (const std::string& entry : m_Device.log)
        if (entry.rfind("DynamicVBO::", 0) == 0)
            chunks.push_back(entry);
    EXPECT_EQ((std::vector<std::string>{"DynamicVBO::GetChunk 47 12000 0 2", "DynamicVBO::ReleaseChunk 12000 0",
                                        "DynamicVBO::DrawChunk", "DynamicVBO::GetChunk 47 12400 0 2",
                                        "DynamicVBO::ReleaseChunk 12400 0", "DynamicVBO::DrawChunk"}),
              chunks);
    // The second run's last quads are the third system's particles, after the second's.
    const Vector3f last = m_View.MultiplyPoint3(Vector3f(99.0f, 0.0f, 0.0f));
    const ParticleQuadVertex* quad = Vertices() + 4 * 3099;
    ExpectVectorNear(last, (quad[0].position + quad[2].position) * 0.5f, 1e-4f);
    for (ParticleSystemRenderer* renderer : renderers)
        renderer->GetGameObject().QueryComponent<ParticleSystem>()->GetParticles().Resize(0);
}

TEST_F(ParticleRendererTest, TheRendererJoinsTheSceneOnlyBesideASystem)
{
    EXPECT_EQ(kRendererTypeParticleSystem, m_Renderer->GetRendererType());
    m_Renderer->UpdateSceneMembership();
    EXPECT_TRUE(m_Renderer->GetSceneVisibleFlag());
    GameObject& lone = m_Scene.MakeActive("lone");
    ParticleSystemRenderer& alone = m_Scene.AddComponent<ParticleSystemRenderer>(lone);
    alone.UpdateSceneMembership();
    EXPECT_FALSE(alone.GetSceneVisibleFlag());
    EXPECT_FALSE(alone.IsInScene());
    EXPECT_FALSE(alone.IsInUpdateList());
}

TEST_F(ParticleRendererTest, TheBoundsTakeInTheDescendantsItDraws)
{
    m_System->GetState().boundsMin = Vector3f(-1, -1, -1);
    m_System->GetState().boundsMax = Vector3f(1, 1, 1);
    GameObject& child = m_Scene.MakeActive("child", &m_System->GetGameObject());
    child.FindTransform()->SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    ParticleSystem& childSystem = m_Scene.AddComponent<ParticleSystem>(child);
    childSystem.GetReadOnlyState().moveWithTransform = true;
    childSystem.GetState().boundsMin = Vector3f(0, 0, 0);
    childSystem.GetState().boundsMax = Vector3f(2, 3, 1);
    MinMaxAABB box;
    m_Renderer->ComputeParticleSystemBounds(*m_System, box);
    ExpectVectorNear(Vector3f(-1, -1, -1), box.GetMin(), 1e-5f);
    ExpectVectorNear(Vector3f(12, 3, 1), box.GetMax(), 1e-5f);
}
