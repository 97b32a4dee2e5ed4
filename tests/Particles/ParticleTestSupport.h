#pragma once
// Fixtures the particle tests share.

#include "Runtime/ObjectModel/Math/Gradient.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace particletest
{
// A gradient from one colour (alpha included) at time 0 to another at the end.
inline Gradient TwoKeyGradient(ColorRGBA32 from, ColorRGBA32 to)
{
    Gradient gradient;
    ColorRGBA32 colors[2] = {from, to};
    uint16_t times[2] = {0, 65535};
    uint8_t alphas[2] = {from.a, to.a};
    gradient.SetColorKeys(colors, times, 2);
    gradient.SetAlphaKeys(alphas, times, 2);
    return gradient;
}

inline void SetConstant(MinMaxCurve& curve, float value)
{
    curve.minMaxState = kMMCScalar;
    curve.scalar = value;
    curve.isOptimizedCurve = curve.BuildOptimized();
}

// A random blend per particle between two constants.
inline void SetTwoScalars(MinMaxCurve& curve, float lo, float hi)
{
    curve.minMaxState = kMMCTwoScalars;
    curve.scalar = 1.0f;
    curve.minCurve.m_Curve[0].value = lo;
    curve.maxCurve.m_Curve[0].value = hi;
    curve.isOptimizedCurve = curve.BuildOptimized();
}

// Appends one white particle of size 1 at position moving with velocity, with the life it has left.
inline void PlaceParticle(ParticleSystemParticles& ps, const Vector3f& position, const Vector3f& velocity,
                          float startLifetime, float lifetime)
{
    ASSERT_TRUE(ps.Resize(ps.Size() + 1));
    uint32_t i = ps.Size() - 1;
    ps.position[i] = position;
    ps.velocity[i] = velocity;
    ps.animatedVelocity[i] = Vector3f(0, 0, 0);
    ps.rotation[i] = 0.0f;
    ps.size[i] = 1.0f;
    ps.color[i] = ColorRGBA32(255, 255, 255, 255);
    ps.randomSeed[i] = 77u + i;
    ps.startLifetime[i] = startLifetime;
    ps.lifetime[i] = lifetime;
    for (int a = 0; a < ps.numEmitAccumulators; ++a)
        ps.emitAccumulator[a][i] = 0.0f;
}

// What a draw needs: the current camera, orthographic, and a world-space system with its renderer.
struct DrawnEffect
{
    Camera* camera;
    ParticleSystem* system;
    ParticleSystemRenderer* renderer;
};

inline DrawnEffect MakeDrawnEffect(ovrintest::TestScene& scene, float orthographicSize)
{
    GameObject& eye = scene.MakeActive("camera");
    Camera& camera = scene.AddComponent<Camera>(eye);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(orthographicSize);
    RenderManagerInstance().SetCurrentCamera(&camera);
    GameObject& effect = scene.MakeActive("effect");
    ParticleSystem& system = scene.AddComponent<ParticleSystem>(effect);
    system.GetReadOnlyState().moveWithTransform = false;
    return {&camera, &system, &scene.AddComponent<ParticleSystemRenderer>(effect)};
}

// A scene of particle systems, each stopped and emptied when the test ends.
class ParticleSceneTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
    void TearDown() override
    {
        for (ParticleSystem* system : m_Systems)
        {
            system->Stop();
            system->Clear(false);
        }
    }

    // A stopped, empty system on an active game object of its own.
    ParticleSystem& AddStoppedSystem(const char* name)
    {
        GameObject& gameObject = m_Scene.MakeActive(name);
        ParticleSystem& system = m_Scene.AddComponent<ParticleSystem>(gameObject);
        system.Stop();
        system.Clear(false);
        m_Systems.push_back(&system);
        return system;
    }

    ovrintest::TestScene m_Scene;
    std::vector<ParticleSystem*> m_Systems;
};
} // namespace particletest
