// The component-based legacy particles: emission timing, the two emitters' spawn rules, the animator, the
// world collider against a scripted floor, and the renderer's quads and bounds.

#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/BaseClasses/IRaycast.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/MeshParticleEmitter.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/WorldParticleCollider.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Compares component by component, so a failure names the axis that is off. A tolerance of 0
// demands exact equality, which the tests use where a value must come through untouched.
void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// A floor at y = 0 facing up, hit by rays going down; it counts the rays.
class FloorWorld : public IRaycast
{
public:
    // Solves origin.y + direction.y * t = 0 for t and reports that point. With origin y 0.05 and
    // direction (0, -1, 0), t is 0.05. As t counts in lengths of direction, it is a true distance
    // to compare with maxDistance only when direction has unit length.
    bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, uint32_t,
                 RayHit& hit) override
    {
        // Counted before any rejection, so a ray that misses still shows up. The check that a
        // resting particle casts no ray depends on this.
        ++rays;
        // Rejecting level and rising rays here also keeps the division below from dividing by
        // zero. An origin exactly on the floor passes and hits at distance 0.
        if (direction.y >= 0.0f || origin.y < 0.0f)
            return false;
        const float distance = -origin.y / direction.y;
        if (distance > maxDistance)
            return false;
        hit.point = origin + direction * distance;
        hit.normal = Vector3f(0.0f, 1.0f, 0.0f);
        hit.colliderInstanceID = colliderID;
        return true;
    }

    int rays = 0;
    // Reported with each hit as the collider's instance ID. It stays 0 unless a test points it at
    // a real component, as the collision message test does.
    int32_t colliderID = 0;
};

// Gives each test its own time manager, delayed call queue and scripted floor in place of the
// engine-wide ones, then puts the earlier managers back, so that time and pending calls do not
// leak from one test into the next.
class LegacyParticleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        m_Time = CreateObjectFromCode<TimeManager>();
        // The old manager has to be read before the slot is overwritten, or TearDown would have
        // nothing to restore. The delayed call manager below follows the same order.
        m_PreviousTime = GetGameManagerBySlot(kTimeManagerSlot);
        SetGameManagerSlot(kTimeManagerSlot, m_Time);
        m_Delayed = CreateObjectFromCode<DelayedCallManager>();
        m_PreviousDelayed = GetGameManagerBySlot(kDelayedCallManagerSlot);
        SetGameManagerSlot(kDelayedCallManagerSlot, m_Delayed);
        SetIRaycast(&m_World);
    }
    void TearDown() override
    {
        // The raycast service and the scene handler are global, while the floor dies with the
        // fixture and a handler may hold IDs from a finished test. Both are cleared before
        // anything else is torn down.
        SetIRaycast(nullptr);
        ovrintest::SceneHandler() = nullptr;
        // Each slot gets its previous manager back before the test's own is deleted, so a slot
        // never points at a destroyed object.
        SetGameManagerSlot(kDelayedCallManagerSlot, m_PreviousDelayed);
        Object::DeleteObject(m_Delayed);
        SetGameManagerSlot(kTimeManagerSlot, m_PreviousTime);
        Object::DeleteObject(m_Time);
    }

    // An emitter on an active game object of its own, spawning at its centre with no random spread.
    template <class Emitter = EllipsoidParticleEmitter> Emitter& MakeEmitter(const char* name)
    {
        GameObject& gameObject = m_Scene.MakeActive(name);
        Emitter& emitter = m_Scene.AddComponent<Emitter>(gameObject);
        // Only the ellipsoid emitter has this field. The compile-time branch drops the assignment
        // for other emitter types, which lets one helper build them all.
        if constexpr (std::is_same_v<Emitter, EllipsoidParticleEmitter>)
            emitter.m_Ellipsoid = Vector3f(0.0f, 0.0f, 0.0f);
        return emitter;
    }

    // A live particle at position moving with velocity.
    static Particle MakeParticle(const Vector3f& position, const Vector3f& velocity, float energy = 10.0f)
    {
        // Value-initialisation zeroes the fields that are not set below, so no particle starts
        // with stray rotation or other leftovers.
        Particle particle{};
        particle.position = position;
        particle.velocity = velocity;
        particle.size = 1.0f;
        particle.energy = energy;
        // Starting energy equals current energy, so the particle counts as newborn. Tests that
        // want an aged one lower energy afterwards and leave startEnergy alone.
        particle.startEnergy = energy;
        particle.color = ColorRGBA32(255, 255, 255, 255);
        return particle;
    }

    // Members are destroyed in reverse order, so the scene goes last, after TearDown has detached
    // the floor and restored the managers. Code that runs while its objects are destroyed
    // therefore meets the previous managers, not deleted ones.
    ovrintest::TestScene m_Scene;
    FloorWorld m_World;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
    GameManager* m_PreviousTime = nullptr;
    GameManager* m_PreviousDelayed = nullptr;
};
} // namespace

// --- Emission ---

TEST_F(LegacyParticleTest, FramesBelowTheDeltaFloorDoNothingAndTheCarryKeepsTheFraction)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter("effect");
    ASSERT_TRUE(emitter.IsInEmitterList());
    // Equal minimum and maximum take the randomness out of the rate, so exact counts can be
    // expected. The other tests use the same device for rates, lives and speeds.
    emitter.m_MinEmission = emitter.m_MaxEmission = 10.0f;
    // A step of 0.00009 s is dropped whole: its 0.0009 of a particle is not even added to the
    // carry. The next call, at 0.0001 s, is accepted and leaves 10 * 0.0001 = 0.001.
    ParticleEmitter::UpdateAllEmitters(0.00009f);
    EXPECT_EQ(0.0f, emitter.GetEmissionCarry());
    ParticleEmitter::UpdateAllEmitters(0.0001f);
    EXPECT_NEAR(0.001f, emitter.GetEmissionCarry(), 1e-7f);

    // 10 per second at 16 ms: nothing until the carry passes one, in the seventh frame.
    emitter.ClearParticles();
    std::vector<uint32_t> sizes;
    for (int frame = 0; frame < 8; ++frame)
    {
        emitter.TimedEmit(0.016f);
        sizes.push_back(emitter.GetParticles().Size());
    }
    // Each frame adds 0.16 to the 0.001 already carried. After six frames the carry is 0.961,
    // still short of one; the seventh makes it 1.121, which emits one particle and leaves 0.121.
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 1, 1}), sizes);
    // The leading 0.001 comes from the earlier update, so clearing the particles must not reset
    // the carry. The expected value is 0.001 + 1.28 - 1 = 0.281.
    EXPECT_NEAR(0.001f + 8 * 0.16f - 1.0f, emitter.GetEmissionCarry(), 1e-5f);
}

TEST_F(LegacyParticleTest, OneShotBurstsOnlyWhenEmptyAndTheCapHolds)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter("burst");
    emitter.m_OneShot = true;
    // For a one-shot emitter the emission value is a number of particles, not a rate: a step of
    // 0.02 s yields all 20, where a rate of 20 per second would give 0.4.
    emitter.m_MinEmission = emitter.m_MaxEmission = 20.0f;
    emitter.TimedEmit(0.02f);
    EXPECT_EQ(20u, emitter.GetParticles().Size());
    // The array still holds the first burst, so this call must add nothing. Only after the clear
    // below does the emitter fire again.
    emitter.TimedEmit(0.02f);
    EXPECT_EQ(20u, emitter.GetParticles().Size());
    emitter.ClearParticles();
    emitter.TimedEmit(0.02f);
    EXPECT_EQ(20u, emitter.GetParticles().Size());

    // 20,000 particles of life 1 reserve 16,251 and never keep more than 16,250.
    EllipsoidParticleEmitter& stream = MakeEmitter("stream");
    stream.m_MinEmission = stream.m_MaxEmission = 20000.0f;
    stream.m_MinEnergy = stream.m_MaxEnergy = 1.0f;
    // 20,000 per second over 10 s makes 200,000 particles due in one call, so the cap has to cut
    // the request itself. The second call then starts from a full array and must add none.
    stream.TimedEmit(10.0f);
    EXPECT_EQ(kMaxLegacyParticles, stream.GetParticles().Size());
    EXPECT_EQ(16251u, stream.GetParticles().Capacity());
    stream.TimedEmit(10.0f);
    EXPECT_EQ(kMaxLegacyParticles, stream.GetParticles().Size());
}

// Feeds NaN, negative and infinite settings through TimedEmit. Exact counts are left open; what
// must hold is that lives are not negative or NaN, that the cap stands and that the carry stays
// finite.
TEST_F(LegacyParticleTest, DamagedRatesAndLivesEmitNothingOrLiveNoTime)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float emission;
        float energy;
        bool oneShot;
    };
    for (const Case& c :
         {Case{nan, 3.0f, false}, Case{-5.0f, 3.0f, false}, Case{50.0f, -1.0f, false},
          Case{50.0f, nan, false}, Case{nan, 3.0f, true}, Case{-20.0f, 3.0f, true}, Case{inf, 3.0f, false}})
    {
        // A new emitter for each case, so that a carry or particles left by one bad setting cannot
        // hide or cause a failure in the next.
        EllipsoidParticleEmitter& emitter = MakeEmitter("damaged");
        emitter.m_MinEmission = emitter.m_MaxEmission = c.emission;
        emitter.m_MinEnergy = emitter.m_MaxEnergy = c.energy;
        emitter.m_OneShot = c.oneShot;
        emitter.TimedEmit(0.5f);
        for (const Particle& particle : emitter.GetParticles())
        {
            // This form also fails for a NaN startEnergy, because any comparison with NaN is
            // false. A test written as a negated less-than would let it through.
            EXPECT_LE(0.0f, particle.startEnergy);
            EXPECT_FALSE(std::isnan(particle.energy));
        }
        EXPECT_LE(emitter.GetParticles().Size(), kMaxLegacyParticles);
        // A NaN or infinite carry would persist, since adding to it never makes it finite again,
        // and it would spoil later frames even after the settings were corrected.
        EXPECT_TRUE(std::isfinite(emitter.GetEmissionCarry()));
    }
}

TEST_F(LegacyParticleTest, EmitVelocityFollowsTheEmitterInWorldSpaceAndItsAxesInLocalSpace)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter("moving");
    emitter.m_MinEmission = emitter.m_MaxEmission = 100.0f;
    // The first update leaves the emitter's position on record at the origin, so the move below
    // has something to be measured against. At 100 per second, 0.02 s gives two particles.
    emitter.UpdateParticleSystem(0.02f);
    const uint32_t first = emitter.GetParticles().Size();
    ASSERT_EQ(2u, first);
    // The move of 1 unit in 0.02 s is a speed of 50, and 50 * 0.05 = 2.5. Only particles from
    // index first on are checked, as the earlier two were born while the emitter stood still.
    emitter.GetGameObject().FindTransform()->SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    emitter.UpdateParticleSystem(0.02f);
    ASSERT_EQ(4u, emitter.GetParticles().Size());
    // 1 unit in 0.02 s at a share of 0.05.
    for (uint32_t i = first; i < 4; ++i)
        ExpectVectorNear(Vector3f(2.5f, 0.0f, 0.0f), emitter.GetParticles()[i].velocity, 1e-4f);

    EllipsoidParticleEmitter& local = MakeEmitter("local");
    local.m_UseWorldSpace = false;
    local.m_WorldVelocity = Vector3f(0.0f, 1.0f, 0.0f);
    // A quarter turn about z carries the emitter's own x axis onto world y. The world velocity (0,
    // 1, 0), expressed in the emitter's axes, is therefore (1, 0, 0).
    local.GetGameObject().FindTransform()->SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f));
    Vector3f velocity;
    Matrix3x3f rotation;
    local.ComputeEmitVelocityAndRotation(velocity, rotation, 50.0f);
    ExpectVectorNear(Vector3f(1.0f, 0.0f, 0.0f), velocity, 1e-5f);
}

TEST_F(LegacyParticleTest, TheEmitterLeavesTheListWhenDeactivatedAndTheWalkSurvivesDestruction)
{
    EllipsoidParticleEmitter& a = MakeEmitter("a");
    EllipsoidParticleEmitter& b = MakeEmitter("b");
    a.m_MinEmission = a.m_MaxEmission = b.m_MinEmission = b.m_MaxEmission = 100.0f;
    // Deactivating must take the emitter off the global list at once, and activating must put it
    // back, or UpdateAllEmitters would go on stepping a hidden effect or skip a visible one.
    a.GetGameObject().Deactivate(0);
    EXPECT_FALSE(a.IsInEmitterList());
    a.GetGameObject().Activate();
    EXPECT_TRUE(a.IsInEmitterList());
    // An emitter whose update destroys the next one in the list.
    const int32_t bID = b.GetInstanceID();
    ParticleAnimator& animator = m_Scene.AddComponent<ParticleAnimator>(a.GetGameObject());
    (void)animator;
    m_Scene.AddComponent<SceneProbe>(a.GetGameObject());
    ParticleEmitter::UpdateAllEmitters(0.02f);
    // The second emitter is destroyed between two walks of the list, so the next walk must find it
    // already unlinked. The ID was taken beforehand because the reference is dead from here on.
    DestroyObjectImmediate(&b.GetGameObject());
    EXPECT_EQ(nullptr, Object::FindByInstanceIDUnlocked(bID));
    ParticleEmitter::UpdateAllEmitters(0.02f);
    // 100 per second over 0.02 s is two particles per walk, and two walks give four. This also
    // shows that the first emitter kept its place in the list when its neighbour went.
    EXPECT_EQ(4u, a.GetParticles().Size());
}

// --- Ellipsoid and mesh emitters ---

TEST_F(LegacyParticleTest, EllipsoidOffsetsLieInTheirShellAndTangentVelocityPointsOutward)
{
    EllipsoidParticleEmitter& shell = MakeEmitter("shell");
    shell.m_Ellipsoid = Vector3f(1.0f, 1.0f, 1.0f);
    // An inner range of 1 shrinks the shell to the surface itself, so with unit radii each offset
    // has length 1.
    shell.m_MinEmitterRange = 1.0f;
    shell.Emit(200, 1.0f);
    for (const Particle& particle : shell.GetParticles())
        EXPECT_NEAR(1.0f, Magnitude(particle.position), 1e-4f);

    EllipsoidParticleEmitter& line = MakeEmitter("line");
    // Two radii of zero flatten the ellipsoid to a segment on x. The y and z offsets must be
    // exactly 0, not merely small, hence the strict comparison.
    line.m_Ellipsoid = Vector3f(2.0f, 0.0f, 0.0f);
    line.Emit(200, 1.0f);
    for (const Particle& particle : line.GetParticles())
    {
        EXPECT_EQ(0.0f, particle.position.y);
        EXPECT_EQ(0.0f, particle.position.z);
        EXPECT_LE(std::fabs(particle.position.x), 2.0f);
    }

    EllipsoidParticleEmitter& outward = MakeEmitter("outward");
    outward.m_Ellipsoid = Vector3f(1.0f, 1.0f, 1.0f);
    outward.m_MinEmitterRange = 0.5f;
    // The z part of the tangent velocity is the part along the outward direction. Its length must
    // be 5, and Dot(v, p) equals 5 * |p| only when v and p point the same way, so the two checks
    // together prove the direction.
    outward.m_TangentVelocity = Vector3f(0.0f, 0.0f, 5.0f);
    outward.Emit(100, 1.0f);
    for (const Particle& particle : outward.GetParticles())
    {
        EXPECT_NEAR(5.0f, Magnitude(particle.velocity), 1e-4f);
        EXPECT_NEAR(5.0f * Magnitude(particle.position), Dot(particle.velocity, particle.position), 1e-3f);
    }
}

TEST_F(LegacyParticleTest, MeshEmittersWalkVerticesSkipDegenerateStripsAndFollowTheScale)
{
    Mesh& mesh = m_Scene.MakeDetached<Mesh>();
    const Vector3f positions[5] = {{0, 0, 10}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}};
    const Vector3f normals[5] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.SetVertices(positions, 4);
    mesh.SetNormals(normals, 4);
    // Vertex 0 is left out of the triangles on purpose. The systematic walk must visit it all the
    // same, because it steps through vertices and not through indices.
    const uint32_t triangles[3] = {1, 2, 3};
    ASSERT_TRUE(mesh.SetTriangles(triangles, 3, 0, kPrimitiveTriangles));

    // Systematic: vertices in order across frames.
    MeshParticleEmitter& walker = MakeEmitter<MeshParticleEmitter>("walker");
    walker.m_Mesh = PPtr<Mesh>(&mesh);
    // Six spawns over two calls must give 0, 1, 2, 3 and then 0, 1: the position in the walk is
    // kept between calls and wraps after the last vertex.
    walker.m_Systematic = true;
    walker.Emit(4, 1.0f);
    walker.Emit(2, 1.0f);
    std::vector<int> visited;
    for (const Particle& particle : walker.GetParticles())
        for (int v = 0; v < 4; ++v)
            if (SqrMagnitude(particle.position - positions[v]) < 1e-8f)
                visited.push_back(v);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 0, 1}), visited);

    // A strip whose first two triangles are degenerate never spawns on vertex 0 (the only one at z 10).
    const uint32_t strip[5] = {0, 1, 1, 2, 3};
    // The strip's triangles are (0, 1, 1), (1, 1, 2) and (1, 2, 3). The first two repeat an index
    // and have no area; the third lies at z = 0, so any spawn with another z came from a skipped
    // triangle.
    ASSERT_TRUE(mesh.SetTriangles(strip, 5, 0, kPrimitiveTriangleStripDeprecated));
    MeshParticleEmitter& stripped = MakeEmitter<MeshParticleEmitter>("strip");
    stripped.m_Mesh = PPtr<Mesh>(&mesh);
    stripped.m_InterpolateTriangles = true;
    stripped.Emit(300, 1.0f);
    for (const Particle& particle : stripped.GetParticles())
        EXPECT_NEAR(0.0f, particle.position.z, 1e-5f);

    // A strip of degenerate triangles only ends its search at the emitter.
    const uint32_t flat[4] = {2, 2, 2, 2};
    // With all four indices equal there is no usable triangle to settle on, so the search for one
    // has to end by itself instead of running on.
    ASSERT_TRUE(mesh.SetTriangles(flat, 4, 0, kPrimitiveTriangleStripDeprecated));
    stripped.ClearParticles();
    stripped.Emit(5, 1.0f);
    for (const Particle& particle : stripped.GetParticles())
        ExpectVectorNear(Vector3f(0, 0, 0), particle.position, 1e-6f);
    // Sub-meshes of one or two indices hold no triangle: they spawn at the emitter too.
    const uint32_t shortList[2] = {2, 3};
    for (uint32_t count : {1u, 2u})
    {
        ASSERT_TRUE(mesh.SetTriangles(shortList, count, 0, kPrimitiveTriangleStripDeprecated)) << count;
        stripped.ClearParticles();
        stripped.Emit(5, 1.0f);
        // The count is asserted first because the position loop below would pass without checking
        // anything if no particle had been spawned.
        ASSERT_EQ(5u, stripped.GetParticles().Size()) << count;
        for (const Particle& particle : stripped.GetParticles())
            ExpectVectorNear(Vector3f(0, 0, 0), particle.position, 1e-6f);
    }

    // Scale (2, 2, 2): offsets double, normals stay unit length.
    MeshParticleEmitter& scaled = MakeEmitter<MeshParticleEmitter>("scaled");
    // This emitter spawns on vertices, so the two-index list left by the loop above does not
    // affect it.
    scaled.m_Mesh = PPtr<Mesh>(&mesh);
    scaled.m_MinNormalVelocity = scaled.m_MaxNormalVelocity = 1.0f;
    scaled.GetGameObject().FindTransform()->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    scaled.Emit(50, 1.0f);
    for (const Particle& particle : scaled.GetParticles())
    {
        // The normal speed is 1 and so must be the resulting speed. Normals carried through the
        // scale of 2 without being normalised again would give 2.
        EXPECT_NEAR(1.0f, Magnitude(particle.velocity), 1e-5f);
        bool onAVertex = false;
        for (int v = 0; v < 4; ++v)
            onAVertex |= SqrMagnitude(particle.position - positions[v] * 2.0f) < 1e-8f;
        EXPECT_TRUE(onAVertex);
    }
}

// With no mesh assigned, emission must still go on at its normal rate: 100 per second over 0.02 s
// gives two particles, both at the emitter's world position.
TEST_F(LegacyParticleTest, AMeshEmitterWithoutAUsableMeshSpawnsAtTheEmitter)
{
    MeshParticleEmitter& emitter = MakeEmitter<MeshParticleEmitter>("bare");
    emitter.GetGameObject().FindTransform()->SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    emitter.m_MinEmission = emitter.m_MaxEmission = 100.0f;
    emitter.UpdateParticleSystem(0.02f);
    ASSERT_EQ(2u, emitter.GetParticles().Size());
    for (const Particle& particle : emitter.GetParticles())
        ExpectVectorNear(Vector3f(3.0f, 0.0f, 0.0f), particle.position, 1e-5f);
}

// --- Animator ---

TEST_F(LegacyParticleTest, TheAnimatorDampsGrowsAndColoursOverLife)
{
    // The animator is driven directly with a hand-made array and info block, so emission cannot
    // disturb the numbers.
    ParticleAnimator& animator = m_Scene.AddComponent<ParticleAnimator>(m_Scene.MakeActive("animated"));
    animator.m_Damping = 0.5f;
    animator.m_SizeGrow = -0.5f;
    ParticleArray particles;
    particles.PushBack(MakeParticle(Vector3f(0, 0, 0), Vector3f(4, 0, 0), 100.0f));
    PrivateParticleInfo info;
    info.maxEmitterParticleSize = info.maxParticleSize = 0.1f; // as the emitter starts each frame
    info.maxEnergy = 3.0f;
    // A hundred steps of 0.01 s make one second. Damping 0.5 is the share of velocity kept per
    // second, so 4 becomes 2 however the second is divided; each step keeps 0.5 to the power 0.01.
    // The size goes from 1 to 0.5 in the same time.
    for (int frame = 0; frame < 100; ++frame)
        animator.Update(particles, info, 0.01f);
    EXPECT_NEAR(2.0f, particles[0].velocity.x, 1e-3f);
    EXPECT_NEAR(0.5f, particles[0].size, 1e-4f);
    EXPECT_EQ(0.1f, info.maxParticleSize); // shrinking leaves the emitter's size as the largest
    EXPECT_NEAR(particles[0].position.x, info.aabb.GetMax().x, 1e-6f);

    // Alpha at half the life is the middle key's; a little later, between the middle and the fourth.
    const float tiny = 1e-6f;
    particles[0] = MakeParticle(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 4.0f);
    // The extra tiny amount is what the update takes off again, so the colour is evaluated with
    // energy at 2 of 4, exactly half the life.
    particles[0].energy = 2.0f + tiny;
    animator.Update(particles, info, tiny);
    EXPECT_EQ(255, particles[0].color.a);
    // After the update 2.5 of 4 is left, so 37.5% of the life is gone and the alpha is a blend.
    // Both bounds are strict, so landing on either key would fail.
    particles[0].energy = 2.5f + tiny;
    animator.Update(particles, info, tiny);
    EXPECT_GT(particles[0].color.a, 180);
    EXPECT_LT(particles[0].color.a, 255);
    // A life of no start shows the birth colour rather than an undefined key.
    particles[0].startEnergy = 0.0f;
    animator.Update(particles, info, tiny);
    EXPECT_NEAR(10, particles[0].color.a, 1);

    // Frozen: nothing moves and the bounds stay.
    animator.m_StopSimulation = true;
    const Particle before = particles[0];
    // A box far larger than the one particle could produce. If the stopped animator recomputed the
    // bounds, the -7 corner would be lost.
    info.aabb = MinMaxAABB(Vector3f(-7, -7, -7), Vector3f(7, 7, 7));
    animator.Update(particles, info, 0.5f);
    EXPECT_EQ(before.energy, particles[0].energy);
    EXPECT_EQ(-7.0f, info.aabb.GetMin().x);
}

TEST_F(LegacyParticleTest, DeadParticlesAreReplacedByTheLastAndMixingWorksPerChannel)
{
    ParticleAnimator& animator = m_Scene.AddComponent<ParticleAnimator>(m_Scene.MakeActive("ageing"));
    ParticleArray particles;
    // Position x repeats the starting energy as a label, since energy itself changes with ageing.
    // In slot 0 the particle of 0.005 dies and the last, 6, takes its place; then 0.001, now at
    // the end, dies too, leaving 6 and 5. The moved particle has to be aged in its new slot as
    // well.
    for (float energy : {0.005f, 5.0f, 0.001f, 6.0f})
        particles.PushBack(MakeParticle(Vector3f(energy, 0, 0), Vector3f(0, 0, 0), energy));
    PrivateParticleInfo info;
    animator.Update(particles, info, 0.01f);
    ASSERT_EQ(2u, particles.Size());
    EXPECT_EQ(6.0f, particles[0].position.x);
    EXPECT_EQ(5.0f, particles[1].position.x);

    EXPECT_EQ(0x0A0B0C0Du, MixPackedColors(0x0A0B0C0Du, 0xFFFFFFFFu, 0));
    // The weight counts in 256ths: 255 * 128 / 256 = 127.5, cut to 127, which is 0x7F in each of
    // the four channels. A carry or borrow between channels would show up as unequal bytes.
    EXPECT_EQ(0x7F7F7F7Fu, MixPackedColors(0x00000000u, 0xFFFFFFFFu, 128));
    EXPECT_EQ(0x7F7F7F7Fu, MixPackedColors(0xFFFFFFFFu, 0x00000000u, 128)); // a falling channel rounds down
    // Mixing a colour with itself must return it for any weight, so rounding may not wear the
    // value down.
    EXPECT_EQ(0x123456F0u, MixPackedColors(0x123456F0u, 0x123456F0u, 200));
}

TEST_F(LegacyParticleTest, ASpentOneShotEffectDestroysItsGameObjectWithoutFiringAgain)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter("spent");
    emitter.m_OneShot = true;
    emitter.m_MinEmission = emitter.m_MaxEmission = 3.0f;
    emitter.m_MinEnergy = emitter.m_MaxEnergy = 0.01f;
    ParticleAnimator& animator = m_Scene.AddComponent<ParticleAnimator>(emitter.GetGameObject());
    animator.SetAutodestruct(true);
    // The ID is kept because the object is gone by the end of the test; from then on only a lookup
    // by ID is valid.
    const int32_t objectID = emitter.GetGameObject().GetInstanceID();
    m_Time->SetTime(1.0);
    emitter.UpdateParticleSystem(0.02f); // the burst, aged by its own frame
    EXPECT_EQ(3u, emitter.GetParticles().Size());
    emitter.UpdateParticleSystem(0.02f); // all die
    EXPECT_EQ(0u, emitter.GetParticles().Size());
    emitter.UpdateParticleSystem(0.02f); // no new burst: the object is due for destruction
    EXPECT_EQ(0u, emitter.GetParticles().Size());
    EXPECT_NE(nullptr, Object::FindByInstanceIDUnlocked(objectID));
    // The three updates only schedule the destruction, which is why the object is still found just
    // above. It goes when the delayed call queue runs, not in the middle of the emitter's own
    // update.
    m_Delayed->Update(kRunDynamicFrameRate);
    EXPECT_EQ(nullptr, Object::FindByInstanceIDUnlocked(objectID));
}

// --- World collider ---

TEST_F(LegacyParticleTest, ParticlesBounceOffTheFloorLoseLifeAndDieSlow)
{
    WorldParticleCollider& collider =
        m_Scene.AddComponent<WorldParticleCollider>(m_Scene.MakeActive("bouncer"));
    // The numbers below rest on these defaults: a bounce of 0.5 turns a fall of 10 into a rise of
    // 5, and the full layer mask lets the floor be hit.
    EXPECT_EQ(0.5f, collider.m_BounceFactor);
    EXPECT_EQ(~0u, collider.m_CollidesWith.m_Bits);
    ParticleArray particles;
    PrivateParticleInfo info;
    particles.PushBack(MakeParticle(Vector3f(0, 0.05f, 0), Vector3f(0, -10, 0)));
    collider.Update(particles, info, 0.02f);
    ASSERT_EQ(1u, particles.Size());
    ExpectVectorNear(Vector3f(0, 5, 0), particles[0].velocity, 1e-5f);
    // The particle is lifted clear of the floor, above the 0.05 it started from, and the bounds
    // checked next must take in this corrected position.
    ExpectVectorNear(Vector3f(0, 0.51f, 0), particles[0].position, 1e-5f);
    EXPECT_TRUE(info.aabb.GetMax().y >= 0.51f);

    struct Case
    {
        float energyLoss, bounce, minKill;
        uint32_t survivors;
    };
    // A loss of 20 exceeds the energy of 10, so the first dies. A bounce of 0.2 leaves a speed of
    // 2, below the kill speed of 3, so the second dies. A bounce of 0.5 leaves 5, so the third
    // lives.
    for (const Case& c : {Case{20.0f, 0.5f, 0.0f, 0}, Case{0.0f, 0.2f, 3.0f, 0}, Case{0.0f, 0.5f, 3.0f, 1}})
    {
        collider.m_CollisionEnergyLoss = c.energyLoss;
        collider.m_BounceFactor = c.bounce;
        collider.m_MinKillVelocity = c.minKill;
        // The array is refilled for each case, because a survivor has already been moved and
        // slowed by its bounce.
        particles.Resize(0);
        particles.PushBack(MakeParticle(Vector3f(0, 0.05f, 0), Vector3f(0, -10, 0)));
        collider.Update(particles, info, 0.02f);
        EXPECT_EQ(c.survivors, particles.Size()) << c.energyLoss << " " << c.bounce << " " << c.minKill;
    }

    // A particle at rest casts no ray; without a raycast service nothing changes.
    m_World.rays = 0;
    particles.Resize(0);
    particles.PushBack(MakeParticle(Vector3f(0, 0.05f, 0), Vector3f(0, 0, 0)));
    collider.Update(particles, info, 0.02f);
    EXPECT_EQ(0, m_World.rays);
    SetIRaycast(nullptr);
    // The particle gets a velocity that would bounce if the floor were still attached, so the
    // unchanged value below is due to the absent service alone.
    particles[0].velocity = Vector3f(0, -10, 0);
    collider.Update(particles, info, 0.02f);
    ExpectVectorNear(Vector3f(0, -10, 0), particles[0].velocity, 0.0f);
}

TEST_F(LegacyParticleTest, CollisionMessagesReachBothSidesAndAReceiverMayDestroyTheEffect)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter("effect");
    // With emission off, the two particles placed by hand are the only ones that can collide,
    // which makes the message list exact.
    emitter.m_Emit = false;
    m_Scene.AddComponent<SceneProbe>(emitter.GetGameObject());
    WorldParticleCollider& collider = m_Scene.AddComponent<WorldParticleCollider>(emitter.GetGameObject());
    collider.m_SendCollisionMessage = true;
    GameObject& floor = m_Scene.MakeActive("floor");
    // A hit carries an instance ID, not a pointer. Giving the ID of a component on the floor
    // object lets the collider find that object and name it in the message.
    m_World.colliderID = m_Scene.AddComponent<SceneProbe>(floor).GetInstanceID();
    for (int i = 0; i < 2; ++i)
        emitter.GetParticles().PushBack(MakeParticle(Vector3f(float(i), 0.05f, 0), Vector3f(0, -10, 0)));
    // Drops events recorded during setup, so the list holds only what this update sends.
    ovrintest::SceneEvents().clear();
    emitter.UpdateParticleSystem(0.02f);
    std::vector<std::string> messages;
    for (const std::string& event : ovrintest::SceneEvents())
        if (event.find("OnParticleCollision") != std::string::npos)
            messages.push_back(event);
    // Each of the two particles sends its own pair, the effect's side first and then the floor's.
    // Hits on the same collider are not merged into one message.
    EXPECT_EQ(
        (std::vector<std::string>{"effect.OnParticleCollision:floor", "floor.OnParticleCollision:effect",
                                  "effect.OnParticleCollision:floor", "floor.OnParticleCollision:effect"}),
        messages);

    // The floor's handler destroys the effect at its first message: the walk stops there.
    for (Particle& particle : emitter.GetParticles())
        particle = MakeParticle(Vector3f(particle.position.x, 0.05f, 0), Vector3f(0, -10, 0));
    const int32_t effectID = emitter.GetGameObject().GetInstanceID();
    // The handler captures the ID and looks the object up, so it holds no reference that could
    // dangle. Testing the receiver's name makes the floor's message the trigger and not the
    // effect's, which arrives first.
    ovrintest::SceneHandler() = [effectID](Component& receiver, const std::string& message)
    {
        if (message == "OnParticleCollision" && receiver.GetGameObject().GetName() == std::string("floor"))
            DestroyObjectImmediate(Object::FindByInstanceIDUnlocked(effectID));
    };
    // The emitter is destroyed while its own update is still running. After this call the emitter
    // and collider references are invalid, so the check goes through the ID.
    emitter.UpdateParticleSystem(0.02f);
    EXPECT_EQ(nullptr, Object::FindByInstanceIDUnlocked(effectID));
}

// --- Renderer ---

TEST_F(LegacyParticleTest, SheetFramesAndTheTextureRectangleOverLife)
{
    ParticleRenderer& renderer = m_Scene.AddComponent<ParticleRenderer>(m_Scene.MakeActive("sheet"));
    // Four columns, two rows, one cycle: eight cells, each 0.25 wide and 0.5 high. Texture v grows
    // upward, so the top row starts at v = 0.5 and the second row, from index 4, at v = 0.
    renderer.m_UVAnimation = {4, 2, 1.0f};
    renderer.GenerateUVAnimationFrames();
    ASSERT_EQ(8u, renderer.GetUVFrames().size());
    const UVAnimationFrame& cell = renderer.GetUVFrames()[4]; // second row, first column
    EXPECT_EQ(0.0f, cell.u);
    EXPECT_EQ(0.0f, cell.v);
    EXPECT_EQ(0.25f, cell.width);
    EXPECT_EQ(0.5f, cell.height);
    EXPECT_EQ(0.5f, renderer.GetUVFrames()[0].v); // the top-left cell first

    ParticleArray particles;
    particles.PushBack(MakeParticle(Vector3f(0, 0, -5), Vector3f(0, 0, 0), 4.0f));
    // Half the life is gone, and 0.5 * 8 cells * 1 cycle = 4 picks the first cell of the second
    // row. Its corners run from (0, 0.5) at the top left to (0.25, 0) at the bottom right.
    particles[0].energy = 2.0f;
    const ParticleRenderer::QuadParams params{Matrix4x4f::identity, Vector3f(0, 0, 0), Vector3f(0, 0, 1),
                                              1.0f, true};
    LegacyParticleVertex quad[4];
    renderer.BuildQuads(particles, 0, 1, params, quad);
    EXPECT_EQ(0.0f, quad[0].u);
    EXPECT_EQ(0.5f, quad[0].v); // top-left corner at the cell's top
    EXPECT_EQ(0.25f, quad[2].u);
    EXPECT_EQ(0.0f, quad[2].v);

    // A sheet of one cell needs no frame table. The list must become empty, and the quad then
    // covers the full texture, with (1, 1) at its top-right corner.
    renderer.m_UVAnimation = {1, 1, 1.0f};
    renderer.GenerateUVAnimationFrames();
    EXPECT_TRUE(renderer.GetUVFrames().empty());
    renderer.BuildQuads(particles, 0, 1, params, quad);
    EXPECT_EQ(1.0f, quad[1].u);
    EXPECT_EQ(1.0f, quad[1].v);
}

TEST_F(LegacyParticleTest, SortedBillboardsGoBackToFrontAndSizesAreClampedToTheView)
{
    ParticleRenderer& renderer = m_Scene.AddComponent<ParticleRenderer>(m_Scene.MakeActive("sorted"));
    renderer.m_StretchParticles = kLegacyParticleSortedBillboard;
    ParticleArray particles;
    for (float depth : {-5.0f, -1.0f, -3.0f})
        particles.PushBack(MakeParticle(Vector3f(0, 0, depth), Vector3f(0, 0, 0)));
    // With an identity matrix the world positions are already view positions. The view looks down
    // -z, so -5 is the farthest and must be drawn first for blending to layer correctly.
    renderer.SortParticles(particles, Matrix4x4f::identity);
    EXPECT_EQ(-5.0f, particles[0].position.z);
    EXPECT_EQ(-3.0f, particles[1].position.z);
    EXPECT_EQ(-1.0f, particles[2].position.z);

    // Perspective: the limit scales with depth; orthographic: the same everywhere.
    particles.Resize(1);
    particles[0] = MakeParticle(Vector3f(0, 0, -10), Vector3f(0, 0, 0));
    particles[0].size = 100.0f;
    LegacyParticleVertex quad[4];
    // The size of 100 is far above the limit. In perspective the limit is 0.2 * depth 10 = 2; in
    // the orthographic call below it is 3 at any depth. The width is read from the quad's top
    // edge.
    renderer.BuildQuads(particles, 0, 1, {Matrix4x4f::identity, {}, {0, 0, 1}, 0.2f, false}, quad);
    EXPECT_NEAR(2.0f, quad[1].position.x - quad[0].position.x, 1e-5f);
    renderer.BuildQuads(particles, 0, 1, {Matrix4x4f::identity, {}, {0, 0, 1}, 3.0f, true}, quad);
    EXPECT_NEAR(3.0f, quad[1].position.x - quad[0].position.x, 1e-5f);
}

TEST_F(LegacyParticleTest, TheRendererDrawsInViewSpaceOnlyWhileItsEmitterHasParticles)
{
    ovrintest::FakeGfxDevice device;
    GfxDevice* previous = CurrentGfxDevice();
    // The fake device lives on this test's stack, so the previous one has to be put back before
    // the test ends.
    SetCurrentGfxDevice(&device);
    RenderManagerInstance().SetWindowRect(Rectf(0.0f, 0.0f, 200.0f, 100.0f));
    GameObject& eye = m_Scene.MakeActive("camera");
    Camera& camera = m_Scene.AddComponent<Camera>(eye);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(50.0f);
    RenderManagerInstance().SetCurrentCamera(&camera);

    EllipsoidParticleEmitter& emitter = MakeEmitter("drawn");
    emitter.m_Emit = false;
    ParticleRenderer& renderer = m_Scene.AddComponent<ParticleRenderer>(emitter.GetGameObject());
    renderer.UpdateSceneMembership();
    EXPECT_FALSE(renderer.GetSceneVisibleFlag());
    // Render is called directly although the renderer is not in the visible set, to show that it
    // also draws nothing by itself when there are no particles.
    renderer.Render(0, VertexChannelAssigns());
    EXPECT_EQ(0, device.Count("DynamicVBO::DrawChunk"));

    Matrix4x4f view;
    view.SetTranslate(Vector3f(0.0f, 0.0f, -10.0f));
    device.SetViewMatrix(view.GetPtr());
    emitter.GetParticles().PushBack(MakeParticle(Vector3f(1, 2, 0), Vector3f(0, 0, 0)));
    emitter.GetParticles()[0].color = ColorRGBA32(10, 20, 30, 40);
    renderer.UpdateSceneMembership();
    EXPECT_TRUE(renderer.GetSceneVisibleFlag());
    renderer.Render(0, VertexChannelAssigns());
    ASSERT_EQ(4u, device.dynamicVBO.releasedVertices);
    const auto* vertices = reinterpret_cast<const LegacyParticleVertex*>(device.dynamicVBO.vertices.data());
    // The view shifts the centre (1, 2, 0) to (1, 2, -10), and a size of 1 puts the corners 0.5
    // away: (0.5, 2.5) at the top left and (1.5, 1.5) at the bottom right. The full width of 1
    // shows that the size limit was not reached.
    ExpectVectorNear(Vector3f(0.5f, 2.5f, -10.0f), vertices[0].position, 1e-5f);
    ExpectVectorNear(Vector3f(1.5f, 1.5f, -10.0f), vertices[2].position, 1e-5f);
    ExpectVectorNear(Vector3f(0, 0, 1), vertices[1].normal, 0.0f);
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), vertices[3].color);
    // The vertices are already in view space, so the device's view matrix must not be applied to
    // them a second time. Whatever is set for the draw has to be undone bit for bit, or later
    // draws would use the wrong view.
    EXPECT_EQ(0, std::memcmp(view.GetPtr(), device.view.GetPtr(), sizeof(float) * 16)); // restored

    // The camera belongs to the test scene, so the render manager must let go of it before the
    // scene is destroyed.
    RenderManagerInstance().SetCurrentCamera(nullptr);
    SetCurrentGfxDevice(previous);
}

TEST_F(LegacyParticleTest, BoundsHoldTheParticlesPaddedAndStretchedTails)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter("bounded");
    emitter.m_Emit = false;
    ParticleRenderer& renderer = m_Scene.AddComponent<ParticleRenderer>(emitter.GetGameObject());
    emitter.GetParticles().PushBack(MakeParticle(Vector3f(0, 0, 0), Vector3f(10, 0, 0)));
    PrivateParticleInfo& info = emitter.GetPrivateInfo();
    // The box is a single point, so any extent found later comes from the renderer's own padding
    // and not from the particles' spread.
    info.aabb = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    info.maxParticleSize = 1.0f;
    renderer.MarkDirtyInScene();
    renderer.UpdateTransformInfo();
    // The padding is half the diagonal of a unit quad, sqrt(0.5² + 0.5²) = 0.7071, so the particle
    // stays inside the box at whatever angle its quad is turned.
    EXPECT_NEAR(0.70710677f, renderer.GetTransformInfo().worldAABB.GetExtent().x, 1e-6f);

    // Backward-stretched: the tail at -(v × (0 + 2 × 1 / 10)) = (-2, 0, 0) joins the box.
    renderer.m_StretchParticles = kLegacyParticleStretchedBackward;
    renderer.MarkDirtyInScene();
    renderer.UpdateTransformInfo();
    const AABB& box = renderer.GetTransformInfo().worldAABB;
    // The tail point gets the same padding as the head: the left side moves out to -2.7071 while
    // the right side stays at 0.7071.
    EXPECT_NEAR(-2.0f - 0.70710677f, box.GetMin().x, 1e-5f);
    EXPECT_NEAR(0.70710677f, box.GetMax().x, 1e-5f);
}

TEST_F(LegacyParticleTest, SettingsSurviveAWriteAndReadAndDampingIsClampedOnRead)
{
    ParticleAnimator& written = m_Scene.AddComponent<ParticleAnimator>(m_Scene.MakeActive("written"));
    written.m_Damping = 0.25f;
    written.m_Force = Vector3f(1, 2, 3);
    written.SetAutodestruct(true);
    written.m_ColorAnimation[2] = ColorRGBA32(1, 2, 3, 4);
    std::vector<uint8_t> bytes = ovrintest::WriteObject(written);
    ParticleAnimator& read = m_Scene.MakeDetached<ParticleAnimator>();
    ovrintest::ReadObject(read, bytes);
    EXPECT_EQ(0.25f, read.m_Damping);
    EXPECT_EQ(Vector3f(1, 2, 3), read.m_Force);
    // The armed state has to survive the round trip, or a stored effect would no longer remove
    // itself once loaded.
    EXPECT_EQ(ParticleAnimator::kAutodestructArmed, read.GetAutodestructState());
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), read.m_ColorAnimation[2]);
    // Written straight into the field, the invalid value reaches the stored data unclamped. The
    // reader is set to 0.5 first, so the 0 expected below can only come from the read itself.
    written.m_Damping = -3.0f;
    read.m_Damping = 0.5f;
    ovrintest::ReadObject(read, ovrintest::WriteObject(written));
    EXPECT_EQ(0.0f, read.m_Damping);

    EllipsoidParticleEmitter& emitter = MakeEmitter("stored");
    emitter.m_MaxEmission = 77.0f;
    emitter.m_Ellipsoid = Vector3f(4, 5, 6);
    // World space is what an emitter uses unless told otherwise, so false shows that the flag was
    // really read and not just left as constructed.
    emitter.m_UseWorldSpace = false;
    EllipsoidParticleEmitter& copy = m_Scene.MakeDetached<EllipsoidParticleEmitter>();
    ovrintest::ReadObject(copy, ovrintest::WriteObject(emitter));
    EXPECT_EQ(77.0f, copy.m_MaxEmission);
    EXPECT_EQ(Vector3f(4, 5, 6), copy.m_Ellipsoid);
    EXPECT_FALSE(copy.m_UseWorldSpace);
}
