// The collision module against planes and against a scripted physics world, the raycast budget shared by the
// systems, the voxel cache, and the collision messages to both game objects.

#include "Runtime/ObjectModel/BaseClasses/IRaycast.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "tests/Particles/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The physics world as a script: a ground at y = 0 that every segment crossing it hits, with the collider
// and body IDs the test chose. It records the segments it was asked about.
class ScriptedWorld : public IRaycast
{
public:
    int BatchRaycast(const BatchedRaycast* segments, int count, BatchedRaycastHit* hits, uint32_t layerMask,
                     bool usesCache) override
    {
        lastMask = layerMask;
        lastUsedCache = usesCache;
        ++batches;
        int written = 0;
        for (int i = 0; i < count; ++i)
        {
            asked.push_back(segments[i]);
            const Vector3f& a = segments[i].from;
            const Vector3f& b = segments[i].to;
            if (!(a.y > 0.0f && b.y <= 0.0f))
                continue;
            float t = a.y / (a.y - b.y);
            hits[written++] = {i, a + (b - a) * t, Vector3f(0, 1, 0), colliderID, hitID};
        }
        return written;
    }

    std::vector<BatchedRaycast> asked;
    int batches = 0;
    uint32_t lastMask = 0;
    bool lastUsedCache = false;
    int32_t colliderID = 11;
    int32_t hitID = 12;
};

class ParticleCollisionTest : public particletest::ParticleSceneTest
{
protected:
    void SetUp() override
    {
        ParticleSceneTest::SetUp();
        SetIRaycast(&m_World);
    }
    void TearDown() override
    {
        ParticleSceneTest::TearDown();
        SetIRaycast(nullptr);
        GetParticleSystemHooks().particleRaycastBudget = nullptr;
    }

    // A world-space system that emits nothing by itself, its collision module on.
    ParticleSystem& MakeSystem(const char* name, int type)
    {
        ParticleSystem& system = AddStoppedSystem(name);
        system.GetReadOnlyState().moveWithTransform = false;
        system.GetEmissionModule().enabled = false;
        CollisionModule& collision = system.GetCollisionModule();
        collision.enabled = true;
        collision.type = type;
        return system;
    }

    // A ground plane for a Planes system: a transform at the origin, its up axis +y.
    void AddGround(ParticleSystem& system)
    {
        GameObject& ground = m_Scene.MakeActive("ground");
        system.GetCollisionModule().planes[0] = ground.FindTransform();
    }

    static void PlaceParticle(ParticleSystemParticles& ps, const Vector3f& position, const Vector3f& velocity,
                              float startLifetime = 2.0f, float lifetime = 1.0f)
    {
        particletest::PlaceParticle(ps, position, velocity, startLifetime, lifetime);
    }

    // One collision step of dt for the system's particles.
    static void Collide(ParticleSystem& system, float dt)
    {
        system.GetCollisionModule().Update(system, system.GetReadOnlyState(), system.GetState(),
                                           system.GetParticles(), 0, dt);
    }

    ScriptedWorld m_World;
};

void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

Vector3f Reflect(const Vector3f& x, const Vector3f& n)
{
    return x - n * (2.0f * Dot(x, n));
}
} // namespace

TEST_F(ParticleCollisionTest, PlaneBouncesAreTheReflectionScaledByBounceAndDampen)
{
    struct Case
    {
        float bounce, dampen;
        Vector3f expectedVelocity;
    };
    const Case cases[] = {{1.0f, 0.0f, Vector3f(2, 3, 0)},
                          {0.0f, 0.0f, Vector3f(2, 0, 0)},
                          {1.0f, 0.5f, Vector3f(1, 1.5f, 0)},
                          {2.0f, 0.0f, Vector3f(2, 6, 0)}};
    for (const Case& c : cases)
    {
        ParticleSystem& system = MakeSystem("planes", kCollisionPlanes);
        AddGround(system);
        CollisionModule& collision = system.GetCollisionModule();
        collision.bounce = c.bounce;
        collision.dampen = c.dampen;
        collision.AllocateAndCache(system.GetReadOnlyState(), system.GetState());
        ParticleSystemParticles& ps = system.GetParticles();
        const Vector3f position(1, -0.02f, 0), velocity(2, -3, 0);
        PlaceParticle(ps, position, velocity);
        Collide(system, 0.02f);
        ASSERT_EQ(1u, ps.Size());
        ExpectVectorNear(c.expectedVelocity, ps.velocity[0], 1e-5f);
        // The position as the response reflects it about the hit point, the radius above the plane.
        const Vector3f n(0, 1, 0);
        const float r = collision.particleRadius;
        const Vector3f hit = position + velocity * ((r - position.y) / velocity.y);
        Vector3f e = Reflect(position - hit, n) * (1.0f - c.dampen);
        ExpectVectorNear(hit + e - n * ((1.0f - c.bounce) * Dot(e, n)), ps.position[0], 1e-5f);
        // Plane hits carry no collider and never become events.
        collision.collisionMessages = true;
        ps.position[0] = position;
        ps.velocity[0] = velocity;
        Collide(system, 0.02f);
        EXPECT_EQ(0u, ps.collisionEvents.GetCurrent().Size());
        ps.Resize(0);
        CollisionModule::FreeCache(system.GetState());
    }
}

TEST_F(ParticleCollisionTest, CollisionsDrainLifeAndKillTheSlow)
{
    ParticleSystem& system = MakeSystem("planes", kCollisionPlanes);
    AddGround(system);
    CollisionModule& collision = system.GetCollisionModule();
    collision.AllocateAndCache(system.GetReadOnlyState(), system.GetState());
    ParticleSystemParticles& ps = system.GetParticles();
    // Faster than the kill speed after the bounce survives; slower dies; one that has aged at all dies when a
    // collision takes its whole start lifetime; one above the plane is untouched.
    collision.minKillSpeed = 2.5f;
    PlaceParticle(ps, Vector3f(0, -0.01f, 0), Vector3f(0, -3, 0));
    PlaceParticle(ps, Vector3f(1, -0.01f, 0), Vector3f(0, -2, 0));
    PlaceParticle(ps, Vector3f(2, 5, 0), Vector3f(0, -1, 0));
    Collide(system, 0.02f);
    ASSERT_EQ(2u, ps.Size());
    EXPECT_NEAR(3.0f, ps.velocity[0].y, 1e-5);
    EXPECT_EQ(Vector3f(2, 5, 0), ps.position[1]);

    collision.minKillSpeed = 0.0f;
    collision.energyLossOnCollision = 1.0f;
    ps.Resize(0);
    PlaceParticle(ps, Vector3f(0, -0.01f, 0), Vector3f(0, -3, 0), 2.0f, 1.999f);
    Collide(system, 0.02f);
    EXPECT_EQ(0u, ps.Size());
    CollisionModule::FreeCache(system.GetState());
}

TEST_F(ParticleCollisionTest, ConsistencyKeepsTheSettingsUsable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float bounce, dampen, radius, voxelSize;
        int32_t type, quality;
        float expectBounce, expectDampen, expectRadius, expectVoxel;
        int32_t expectType, expectQuality;
    };
    const Case cases[] = {
        {3.0f, -1.0f, 0.0f, 0.0f, 5, 7, 2.0f, 0.0f, 0.01f, 0.0001f, 1, 2},
        {nan, nan, nan, nan, -1, -2, 0.0f, 0.0f, 0.01f, 0.0001f, 0, 0},
        {0.5f, 0.25f, 0.3f, 2.0f, 1, 1, 0.5f, 0.25f, 0.3f, 2.0f, 1, 1},
        {1.0f, 2.0f, -4.0f, -0.5f, 0, 0, 1.0f, 1.0f, 0.01f, 0.0001f, 0, 0},
    };
    for (const Case& c : cases)
    {
        CollisionModule collision;
        collision.bounce = c.bounce;
        collision.dampen = c.dampen;
        collision.particleRadius = c.radius;
        collision.voxelSize = c.voxelSize;
        collision.type = c.type;
        collision.quality = c.quality;
        collision.CheckConsistency();
        EXPECT_EQ(c.expectBounce, collision.bounce);
        EXPECT_EQ(c.expectDampen, collision.dampen);
        EXPECT_EQ(c.expectRadius, collision.particleRadius);
        EXPECT_EQ(c.expectVoxel, collision.voxelSize);
        EXPECT_EQ(c.expectType, collision.type);
        EXPECT_EQ(c.expectQuality, collision.quality);
    }
}

TEST_F(ParticleCollisionTest, WorldHitsFollowTheScriptedRays)
{
    ParticleSystem& system = MakeSystem("world", kCollisionWorld);
    CollisionModule& collision = system.GetCollisionModule();
    collision.collidesWith.m_Bits = 0x5u;
    collision.collisionMessages = true;
    ParticleSystemParticles& ps = system.GetParticles();
    // Moved through the ground in the last step, and one still above it.
    PlaceParticle(ps, Vector3f(0, -0.05f, 0), Vector3f(1, -5, 0));
    PlaceParticle(ps, Vector3f(3, 2, 0), Vector3f(0, -5, 0));
    system.GetState().collisionQueryBudget = 2;
    Collide(system, 0.02f);
    // High quality: every particle asks about the segment it travelled, with the module's layers.
    ASSERT_EQ(2u, m_World.asked.size());
    ExpectVectorNear(Vector3f(-0.02f, 0.05f, 0), m_World.asked[0].from, 1e-6f);
    ExpectVectorNear(Vector3f(0, -0.05f, 0), m_World.asked[0].to, 1e-6f);
    EXPECT_EQ(0x5u, m_World.lastMask);
    EXPECT_FALSE(m_World.lastUsedCache);
    // Bounced off the ground: the reflection, just above the hit point.
    ExpectVectorNear(Vector3f(1, 5, 0), ps.velocity[0], 1e-5f);
    EXPECT_GT(ps.position[0].y, 0.0f);
    EXPECT_EQ(Vector3f(0, -5, 0), ps.velocity[1]);
    // A hit on a collider is an event, in world space, with the velocity before the bounce.
    ASSERT_EQ(1u, ps.collisionEvents.GetCurrent().Size());
    const ParticleCollisionEvent& event = ps.collisionEvents.GetCurrent()[0];
    EXPECT_EQ(11, event.colliderInstanceID);
    EXPECT_EQ(12, event.hitID);
    ExpectVectorNear(Vector3f(1, -5, 0), event.velocity, 1e-6f);
    // The budget is spent by the raycasts and the window moves on.
    EXPECT_EQ(0, system.GetState().collisionQueryBudget);
    EXPECT_EQ(2, system.GetState().nextCollisionQuery);

    // Without a physics layer the world lets everything through.
    SetIRaycast(nullptr);
    ps.position[1] = Vector3f(3, -0.05f, 0);
    Collide(system, 0.02f);
    EXPECT_EQ(Vector3f(0, -5, 0), ps.velocity[1]);
}

TEST_F(ParticleCollisionTest, TheCacheAnswersParticlesOutsideTheRaycastWindowFromTheirCell)
{
    ParticleSystem& system = MakeSystem("cached", kCollisionWorld);
    CollisionModule& collision = system.GetCollisionModule();
    collision.quality = kCollisionQualityMedium;
    collision.voxelSize = 0.5f;
    ParticleSystemParticles& ps = system.GetParticles();
    // Both falling in the same cell (x and z in [0, 0.5), y in one band 2.0 tall), just above the ground.
    PlaceParticle(ps, Vector3f(0.1f, 0.01f, 0.1f), Vector3f(0, -1, 0));
    PlaceParticle(ps, Vector3f(0.3f, 0.02f, 0.2f), Vector3f(0, -1, 0));
    // A third in the same cell moving along +x: another direction, another entry.
    PlaceParticle(ps, Vector3f(0.2f, 0.01f, 0.3f), Vector3f(1, -0.1f, 0));
    system.GetState().collisionQueryBudget = 1;
    system.GetState().nextCollisionQuery = 0;
    Collide(system, 0.02f);
    // One raycast, reaching 4 voxel sizes along the travel so that it finds the ground below.
    ASSERT_EQ(1u, m_World.asked.size());
    EXPECT_TRUE(m_World.lastUsedCache);
    EXPECT_NEAR(2.0f, Magnitude(m_World.asked[0].to - m_World.asked[0].from), 1e-5);
    EXPECT_EQ(1u, collision.GetVoxelCache().Size());
    // Neither particle has reached the ground in this step: a cache plane is taken only within the step.
    EXPECT_EQ(Vector3f(0, -1, 0), ps.velocity[0]);

    // Later, the second particle crosses the ground outside the window and bounces on the cached plane;
    // the third, heading along +x, finds no entry for its direction.
    ps.position[1] = Vector3f(0.3f, -0.005f, 0.2f);
    ps.position[2] = Vector3f(0.2f, -0.001f, 0.3f);
    system.GetState().collisionQueryBudget = 0;
    m_World.asked.clear();
    Collide(system, 0.02f);
    EXPECT_TRUE(m_World.asked.empty());
    ExpectVectorNear(Vector3f(0, 1, 0), ps.velocity[1], 1e-5f);
    ExpectVectorNear(Vector3f(1, -0.1f, 0), ps.velocity[2], 1e-6f);
}

TEST_F(ParticleCollisionTest, TheBudgetIsSharedAndLowQualityQueriesOneFrameInFive)
{
    GetParticleSystemHooks().particleRaycastBudget = [] { return 256; };
    ParticleSystem& large = MakeSystem("large", kCollisionWorld);
    ParticleSystem& small = MakeSystem("small", kCollisionWorld);
    ParticleSystem& high = MakeSystem("high", kCollisionWorld);
    large.GetCollisionModule().quality = kCollisionQualityMedium;
    small.GetCollisionModule().quality = kCollisionQualityMedium;
    for (int i = 0; i < 300; ++i)
        PlaceParticle(large.GetParticles(), Vector3f(0, 5, 0), Vector3f(0, 0, 0));
    for (int i = 0; i < 50; ++i)
        PlaceParticle(small.GetParticles(), Vector3f(0, 5, 0), Vector3f(0, 0, 0));
    for (int i = 0; i < 70; ++i)
        PlaceParticle(high.GetParticles(), Vector3f(0, 5, 0), Vector3f(0, 0, 0));
    for (ParticleSystem* system : m_Systems)
        system->Play(false);
    ParticleSystem::DistributeCollisionBudget();
    // Shares of 128 each; 300 takes 128 and 50 its 50, then 300 the 78 left. High takes all of its own.
    EXPECT_EQ(206, large.GetCollisionQueryBudget());
    EXPECT_EQ(50, small.GetCollisionQueryBudget());
    EXPECT_EQ(70, high.GetCollisionQueryBudget());

    // Low quality: one frame in five, starting four frames after the change.
    small.GetCollisionModule().quality = kCollisionQualityLow;
    std::vector<int> queried;
    for (int frame = 1; frame <= 10; ++frame)
    {
        ParticleSystem::DistributeCollisionBudget();
        if (small.GetCollisionQueryBudget() > 0)
            queried.push_back(frame);
        // The other limited system then has the level's whole budget to itself.
        EXPECT_EQ(small.GetCollisionQueryBudget() > 0 ? 206 : 256, large.GetCollisionQueryBudget()) << frame;
    }
    EXPECT_EQ((std::vector<int>{5, 10}), queried);
}

TEST_F(ParticleCollisionTest, OnParticleCollisionReachesBothGameObjectsOncePerBody)
{
    ParticleSystem& system = MakeSystem("effect", kCollisionWorld);
    system.GetCollisionModule().collisionMessages = true;
    m_Scene.AddComponent<SceneProbe>(system.GetGameObject());
    GameObject& wall = m_Scene.MakeActive("wall");
    SceneProbe& body = m_Scene.AddComponent<SceneProbe>(wall);
    m_World.hitID = body.GetInstanceID();
    // Two particles hit colliders of the same body in one frame.
    PlaceParticle(system.GetParticles(), Vector3f(0, 0.01f, 0), Vector3f(0, -5, 0));
    PlaceParticle(system.GetParticles(), Vector3f(1, 0.01f, 0), Vector3f(0, -5, 0));
    system.Play(false);
    ovrintest::SceneEvents().clear();
    ParticleSystem::BeginUpdateAll(0.02f);
    ParticleSystem::EndUpdateAll(0.02f);
    std::vector<std::string> messages;
    for (const std::string& event : ovrintest::SceneEvents())
        if (event.find("OnParticleCollision") != std::string::npos)
            messages.push_back(event);
    EXPECT_EQ((std::vector<std::string>{"effect.OnParticleCollision:wall", "wall.OnParticleCollision:effect"}),
              messages);

    // A body no longer loaded gets no message.
    m_World.hitID = 987654;
    system.GetParticles().position[0] = Vector3f(0, 0.01f, 0);
    system.GetParticles().velocity[0] = Vector3f(0, -5, 0);
    ovrintest::SceneEvents().clear();
    ParticleSystem::BeginUpdateAll(0.02f);
    ParticleSystem::EndUpdateAll(0.02f);
    for (const std::string& event : ovrintest::SceneEvents())
        EXPECT_EQ(std::string::npos, event.find("OnParticleCollision")) << event;
}
