// The shape module: where each shape puts new particles and where it aims them, the mesh caches and their
// placements, the consistency clamp, repeatability after a reseed and the procedural bounds.

#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Drives the shape module directly on hand-made particles and checks where it puts them and how it
// aims them. StartParticles sets a known position, velocity and colour, Seeded fixes the random
// sequence, and Start then overwrites the arrays that the checks read back. Mesh shapes need one
// step more: AwakeFromLoad has to fill the sample arrays from the mesh before Start can place
// anything on it. The last test takes the whole path instead, through a playing system's Update,
// and works back from the moved particles to their birth points.
constexpr float kPi = 3.14159265f;

// count particles at the origin moving along +z at speed 3, white, as the initial module starts them.
void StartParticles(ParticleSystemParticles& ps, uint32_t count)
{
    // A failed ASSERT returns from this helper only, not from the test that called it, and it
    // needs a void function.
    ASSERT_TRUE(ps.Resize(count));
    for (uint32_t i = 0; i < count; ++i)
    {
        ps.position[i] = Vector3f(0, 0, 0);
        // Start may turn this vector but must keep its length, so the speed 3 is what later checks
        // compare with or divide by.
        ps.velocity[i] = Vector3f(0, 0, 3);
        ps.color[i] = ColorRGBA32(200, 100, 50, 255);
    }
}

// The angle between d and +z, in degrees.
float DegreesFromForward(const Vector3f& d)
{
    // Rounding can push the quotient just past 1, where acos gives NaN, hence the clamp. d must
    // not be zero: 0 / 0 stays NaN through the clamp and fails whatever limit it is compared with.
    return std::acos(std::clamp(d.z / Magnitude(d), -1.0f, 1.0f)) * 180.0f / kPi;
}

// Restarts the module's random sequence through a temporary read-only state of which only the seed
// is set. Returns the same module, not a copy.
ShapeModule& Seeded(ShapeModule& shape, uint32_t seed)
{
    ParticleSystemReadOnlyState roState;
    roState.randomSeed = seed;
    shape.ResetSeed(roState);
    return shape;
}
} // namespace

// Runs 400 particles through each shape under the identity matrix, so positions can be read
// straight in the shape's own space. Only properties that hold for every sample are checked, which
// keeps the test independent of the particular random numbers.
TEST(ParticleShape, EveryShapePlacesAndAimsWithinItsVolume)
{
    const float tolerance = 1e-4f;
    struct Case
    {
        int type;
        bool randomDirection;
    };
    const Case cases[] = {{kShapeSphere, false},          {kShapeSphereShell, false}, {kShapeHemisphere, false},
                          {kShapeHemisphereShell, false}, {kShapeCone, false},        {kShapeCone, true},
                          {kShapeBox, false},             {kShapeBox, true},          {kShapeConeShell, false},
                          {kShapeConeShell, true},        {kShapeConeVolume, false},  {kShapeConeVolumeShell, false},
                          {kShapeSphere, true}};
    for (const Case& c : cases)
    {
        // A fresh module per case, so no setting or random state leaks from one shape into the
        // next.
        ShapeModule shape;
        Seeded(shape, 5);
        shape.type = c.type;
        shape.randomDirection = c.randomDirection;
        shape.radius = 2.0f;
        shape.angle = 30.0f;
        shape.length = 4.0f;
        shape.boxX = 1.0f;
        shape.boxY = 2.0f;
        shape.boxZ = 3.0f;
        ParticleSystemState state;
        ParticleSystemParticles ps;
        StartParticles(ps, 400);
        shape.Start(state, ps, Matrix4x4f::identity, 0);
        // Despite the name this gathers the largest -v.z, the farthest reach backwards. With speed
        // 3 it lies between -3 and 3.
        float largestZ = -1.0f;
        for (uint32_t i = 0; i < ps.Size(); ++i)
        {
            const Vector3f& p = ps.position[i];
            const Vector3f& v = ps.velocity[i];
            SCOPED_TRACE(testing::Message() << "type " << c.type << " random " << c.randomDirection << " #" << i);
            // The speed stays.
            ASSERT_NEAR(3.0f, Magnitude(v), tolerance);
            // Distance from the z axis, the radius within the base disc of the cone shapes.
            float rim = std::sqrt(p.x * p.x + p.y * p.y);
            switch (c.type)
            {
            case kShapeSphere:
                ASSERT_LE(Magnitude(p), 2.0f + tolerance);
                break;
            case kShapeSphereShell:
                ASSERT_NEAR(2.0f, Magnitude(p), tolerance);
                break;
            case kShapeHemisphere:
                ASSERT_LE(Magnitude(p), 2.0f + tolerance);
                ASSERT_GE(p.z, 0.0f);
                break;
            case kShapeHemisphereShell:
                ASSERT_NEAR(2.0f, Magnitude(p), tolerance);
                ASSERT_GE(p.z, 0.0f);
                break;
            case kShapeCone:
            case kShapeConeShell:
                // Plain cones emit from the flat base disc, so z is exactly 0 and only the rim
                // distance varies.
                ASSERT_EQ(0.0f, p.z);
                if (c.type == kShapeCone)
                    ASSERT_LE(rim, 2.0f + tolerance);
                else
                    ASSERT_NEAR(2.0f, rim, tolerance);
                ASSERT_LE(DegreesFromForward(v), 30.0f + 0.01f); // random directions too stay in the cone
                break;
            case kShapeBox:
                // The box sizes are full edge lengths centred on the origin: 1, 2 and 3 give
                // limits of 0.5, 1 and 1.5.
                ASSERT_LE(std::fabs(p.x), 0.5f);
                ASSERT_LE(std::fabs(p.y), 1.0f);
                ASSERT_LE(std::fabs(p.z), 1.5f);
                if (!c.randomDirection)
                    ASSERT_NEAR(3.0f, v.z, tolerance);
                break;
            case kShapeConeVolume:
            case kShapeConeVolumeShell:
            {
                // Along the particle's own direction from its base point, up to the length.
                ASSERT_LE(DegreesFromForward(v), 30.0f + 0.01f);
                // The speed was just checked to be 3, so this is a unit vector and along is a true
                // distance. The division by n.z is sound because a direction within 30 degrees of
                // +z has n.z of at least about 0.866.
                Vector3f n = v / 3.0f;
                float along = p.z / n.z;
                ASSERT_GE(along, -tolerance);
                ASSERT_LE(along, 4.0f + tolerance);
                // Walks back from the particle to the plane z = 0. The looser 1e-3 allows for the
                // rounding gathered in the division and the multiplication.
                Vector3f base = p - n * along;
                ASSERT_NEAR(0.0f, base.z, 1e-3f);
                float baseRim = std::sqrt(base.x * base.x + base.y * base.y);
                if (c.type == kShapeConeVolumeShell)
                    ASSERT_NEAR(2.0f, baseRim, 1e-3f);
                else
                    ASSERT_LE(baseRim, 2.0f + 1e-3f);
                break;
            }
            }
            // Relies on the enum order: the sphere and hemisphere types come before the cone and
            // box types. The centre is the origin, so outward means that velocity and position
            // share a direction.
            if (c.type <= kShapeHemisphereShell && !c.randomDirection)
                ASSERT_NEAR(0.0f, Magnitude(Normalize(v) - Normalize(p)), 1e-3f); // outward
            largestZ = std::max(largestZ, -v.z);
        }
        // Random directions of the sphere and box reach backwards; the cone's never do.
        if (c.randomDirection && c.type != kShapeCone && c.type != kShapeConeShell)
            EXPECT_GT(largestZ, 2.0f) << c.type;
    }
}

// Uses a box that is a line along local x, so every offset shows the turn and the scale on a
// single world axis.
TEST(ParticleShape, TheEmittersMatrixAndScaleCarryTheOffsetButNotItsPosition)
{
    ShapeModule shape;
    Seeded(shape, 11);
    shape.type = kShapeBox;
    shape.boxX = 2.0f;
    shape.boxY = shape.boxZ = 0.0f;
    ParticleSystemState state;
    state.emitterScale = Vector3f(3, 1, 1);
    Matrix4x4f matrix;
    // A quarter turn about +y takes local x to world -z and local z to world +x, far from the
    // origin so that a wrongly added translation stands out.
    matrix.SetTR(Vector3f(100, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), kPi / 2));
    ParticleSystemParticles ps;
    StartParticles(ps, 50);
    // Only particle 0 starts at the emitter, so only its position is checked below. Adding the
    // matrix's translation a second time would put it at x = 200.
    ps.position[0] = Vector3f(100, 0, 0); // what the initial module gives a world-space particle
    shape.Start(state, ps, matrix, 0);
    // Local x, scaled by 3, is world -z; local +z is world +x.
    EXPECT_NEAR(100.0f, ps.position[0].x, 1e-4);
    // The box reaches 1 to either side, and the emitter scale of 3 makes that 3.
    EXPECT_LE(std::fabs(ps.position[0].z), 3.0f + 1e-4f);
    for (uint32_t i = 0; i < ps.Size(); ++i)
        EXPECT_NEAR(3.0f, ps.velocity[i].x, 1e-5) << i;

    // The axis of rotation is perpendicular to forward and the direction; along forward it falls back to the
    // offset, then to +y.
    ps.SetUsesAxisOfRotation();
    // A shell keeps each offset at the radius, so directions spread all round. The axis must have
    // length 1 and, being perpendicular to forward, no z part.
    shape.type = kShapeSphereShell;
    StartParticles(ps, 20);
    shape.Start(state, ps, Matrix4x4f::identity, 0);
    for (uint32_t i = 0; i < ps.Size(); ++i)
    {
        EXPECT_NEAR(1.0f, Magnitude(ps.axisOfRotation[i]), 1e-5);
        EXPECT_NEAR(0.0f, ps.axisOfRotation[i].z, 1e-5);
    }
    shape.type = kShapeBox;
    // With boxY and boxZ already 0 the box shrinks to a point: the direction is forward and the
    // offset is zero, which leaves only the final +y fallback.
    shape.boxX = 0.0f;
    StartParticles(ps, 1);
    shape.Start(state, ps, Matrix4x4f::identity, 0);
    EXPECT_EQ(Vector3f(0, 1, 0), ps.axisOfRotation[0]);
}

// Feeds values below, above and inside the ranges, and NaN. NaN needs its own cases because every
// ordered comparison with it is false, so a simple clamp can let it through.
TEST(ParticleShape, ConsistencyKeepsTheSettingsInRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ShapeModule shape;
    shape.type = 12;
    shape.placementMode = -3;
    shape.angle = 120.0f;
    shape.radius = 0.0f;
    shape.length = nan;
    shape.boxX = 2.0f;
    shape.boxY = -1.0f;
    shape.boxZ = nan;
    shape.CheckConsistency();
    EXPECT_EQ(kShapeConeVolumeShell, shape.type);
    EXPECT_EQ(kPlacementVertex, shape.placementMode);
    EXPECT_EQ(90.0f, shape.angle);
    EXPECT_EQ(0.01f, shape.radius);
    EXPECT_EQ(0.0f, shape.length);
    EXPECT_EQ(2.0f, shape.boxX);
    EXPECT_EQ(0.0f, shape.boxY);
    EXPECT_EQ(0.0f, shape.boxZ);
    shape.type = -1;
    shape.angle = -5.0f;
    // NaN must end at the smallest radius, 0.01, and not at 0 as the length and box sizes do.
    shape.radius = nan;
    shape.CheckConsistency();
    EXPECT_EQ(kShapeSphere, shape.type);
    EXPECT_EQ(0.0f, shape.angle);
    EXPECT_EQ(0.01f, shape.radius);
}

TEST(ParticleShape, TheProceduralBoundsGrowAlongTheDirectionsReach)
{
    ShapeModule shape;
    shape.type = kShapeBox;
    shape.boxX = 2.0f;
    shape.boxY = 4.0f;
    shape.boxZ = 6.0f;
    Vector3f lo, hi;
    // Half sizes 1, 2 and 3 times the scale (1, 1, 2) give 1, 2 and 6. The top in z is then 6 + 10
    // = 16, while the near distance of 1 does not lift the bottom from -6.
    shape.CalculateProceduralBounds(lo, hi, Vector3f(1, 1, 2), 1.0f, 10.0f);
    EXPECT_EQ(Vector3f(-1, -2, -6), lo);
    EXPECT_EQ(Vector3f(1, 2, 16), hi); // only +z grows, by the far distance

    shape.type = kShapeCone;
    shape.radius = 1.0f;
    shape.angle = 30.0f;
    // Sideways the bound is the radius plus the far distance times the sine of the angle: 1 + 10 x
    // 0.5 = 6. In z it starts at the base disc, not at the near distance of 2.
    shape.CalculateProceduralBounds(lo, hi, Vector3f(1, 1, 1), 2.0f, 10.0f);
    EXPECT_NEAR(-6.0f, lo.x, 1e-5);
    EXPECT_NEAR(6.0f, hi.y, 1e-5);
    EXPECT_EQ(0.0f, lo.z);
    EXPECT_EQ(10.0f, hi.z);

    // A sphere with random directions takes the distances' sizes.
    shape.type = kShapeSphere;
    shape.randomDirection = true;
    // The radius is still 1 from the cone. The larger magnitude, 3, is added on every side: 1 + 3
    // = 4.
    shape.CalculateProceduralBounds(lo, hi, Vector3f(1, 1, 1), -2.0f, -3.0f);
    EXPECT_EQ(Vector3f(-4, -4, -4), lo);
    EXPECT_EQ(Vector3f(4, 4, 4), hi);
}

// Checks two kinds of repeat: reseeding a used module within a run, and a newly built module in
// the second run against the positions kept from the first.
TEST(ParticleShape, AReseededModuleRepeatsItsSamples)
{
    ParticleSystemState state;
    std::vector<Vector3f> first;
    for (int run = 0; run < 2; ++run)
    {
        ShapeModule shape;
        Seeded(shape, 77);
        shape.type = kShapeSphere;
        ParticleSystemParticles ps;
        StartParticles(ps, 30);
        shape.Start(state, ps, Matrix4x4f::identity, 0);
        Seeded(shape, 77);
        ParticleSystemParticles again;
        StartParticles(again, 30);
        shape.Start(state, again, Matrix4x4f::identity, 0);
        for (uint32_t i = 0; i < 30; ++i)
        {
            EXPECT_EQ(ps.position[i], again.position[i]);
            if (run == 0)
                first.push_back(ps.position[i]);
            else
                EXPECT_EQ(first[i], ps.position[i]);
        }
    }
}

// Shares a two-triangle mesh, a seeded mesh shape and a scene. The fixture's shape belongs to no
// system, so a test must call its AwakeFromLoad before Emit to fill the sample arrays.
class ParticleMeshShapeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        mesh = CreateObjectFromCode<Mesh>();
        // Two triangles in z = 0: a large one (area 4.5) and a small one (area 0.5) far to the right.
        const Vector3f positions[6] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {10, 0, 0}, {11, 0, 0}, {10, 1, 0}};
        // The large triangle's normals face +z and the small one's +x, so a particle's velocity
        // tells which triangle it came from.
        const Vector3f normals[6] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
        mesh->SetVertices(positions, 6);
        mesh->SetNormals(normals, 6);
        // The small triangle comes first, so finding the large one at index 0 proves that the
        // samples were sorted by area.
        const uint32_t triangles[6] = {3, 4, 5, 0, 1, 2};
        ASSERT_TRUE(mesh->SetTriangles(triangles, 6, 0, kPrimitiveTriangles));
        shape.type = kShapeMesh;
        shape.m_Mesh = mesh;
        Seeded(shape, 3);
    }
    // Runs before the members are destroyed, so the mesh goes while the shape and the scene still
    // exist.
    void TearDown() override
    {
        if (mesh != nullptr)
            Object::DeleteObject(mesh);
    }

    // Starts count particles through the shape.
    void Emit(ParticleSystemParticles& ps, uint32_t count)
    {
        StartParticles(ps, count);
        shape.Start(state, ps, Matrix4x4f::identity, 0);
    }

    // Owned by the fixture. A test that deletes it must set this to null, or TearDown deletes it
    // again.
    Mesh* mesh = nullptr;
    ShapeModule shape;
    ParticleSystemState state;
    ovrintest::TestScene scene;
};

TEST_F(ParticleMeshShapeTest, PlacementsSampleVerticesEdgesAndTrianglesByArea)
{
    GameObject& gameObject = scene.MakeActive("effect");
    ParticleSystem& system = scene.AddComponent<ParticleSystem>(gameObject);
    shape.AwakeFromLoad(system, system.GetReadOnlyState());
    ASSERT_EQ(6u, shape.GetSampleVertices().Size());
    ASSERT_EQ(2u, shape.GetSampleTriangles().Size());
    EXPECT_FLOAT_EQ(4.5f, shape.GetSampleTriangles()[0].area); // largest first
    EXPECT_FLOAT_EQ(5.0f, shape.GetTotalArea());

    ParticleSystemParticles ps;
    shape.placementMode = kPlacementVertex;
    Emit(ps, 60);
    for (uint32_t i = 0; i < ps.Size(); ++i)
    {
        const Vector3f& p = ps.position[i];
        bool onVertex = false;
        for (const MeshSampleVertex& v : shape.GetSampleVertices())
            onVertex |= v.position == p;
        EXPECT_TRUE(onVertex) << i;
        // The normal aims the particle; without a colour channel the colour stays.
        EXPECT_NEAR(3.0f, p.x >= 10.0f ? ps.velocity[i].x : ps.velocity[i].z, 1e-5);
        EXPECT_EQ(ColorRGBA32(200, 100, 50, 255), ps.color[i]);
    }

    shape.placementMode = kPlacementTriangle;
    // Expects 2000 x 4.5 / 5 = 1800 in the large triangle with a standard deviation of about 13,
    // so the limits of 100 either way leave ample room. Choosing triangles evenly would give about
    // 1000 and fail.
    Emit(ps, 2000);
    uint32_t inLarge = 0;
    for (uint32_t i = 0; i < ps.Size(); ++i)
    {
        const Vector3f& p = ps.position[i];
        EXPECT_EQ(0.0f, p.z);
        // Both triangles are right-angled, so inside means x and y not negative and x + y at most
        // the leg length, after moving the small one back by 10.
        bool large = p.x >= -1e-5f && p.y >= -1e-5f && p.x + p.y <= 3.0f + 1e-4f;
        bool small = p.x >= 10.0f - 1e-5f && p.y >= -1e-5f && (p.x - 10.0f) + p.y <= 1.0f + 1e-4f;
        EXPECT_TRUE(large || small) << p.x << " " << p.y;
        inLarge += large ? 1 : 0;
    }
    // By area, 90% in the large one.
    EXPECT_GT(inLarge, 1700u);
    EXPECT_LT(inLarge, 1900u);

    shape.placementMode = kPlacementEdge;
    Emit(ps, 300);
    for (uint32_t i = 0; i < ps.Size(); ++i)
    {
        const Vector3f& p = ps.position[i];
        // On one of the large triangle's edges (x = 0, y = 0 or x + y = 3), or the small one's.
        float x = p.x >= 9.0f ? p.x - 10.0f : p.x, y = p.y, edge = p.x >= 9.0f ? 1.0f : 3.0f;
        // For example (10.4, 0.6) becomes x = 0.4, y = 0.6, edge = 1, and its sum lies on the
        // small triangle's slanted edge.
        bool onEdge = std::fabs(x) < 1e-4f || std::fabs(y) < 1e-4f || std::fabs(x + y - edge) < 1e-4f;
        EXPECT_TRUE(onEdge) << p.x << " " << p.y;
    }
}

TEST_F(ParticleMeshShapeTest, ColoursTintAndTheCachesFollowTheMesh)
{
    GameObject& gameObject = scene.MakeActive("effect");
    ParticleSystem& system = scene.AddComponent<ParticleSystem>(gameObject);
    // Works on the system's own shape, unlike the other mesh tests, and calls AwakeFromLoad just
    // once: later changes to the mesh must reach the caches by themselves.
    ShapeModule& owned = system.GetShapeModule();
    owned.type = kShapeMesh;
    owned.m_Mesh = mesh;
    owned.AwakeFromLoad(system, system.GetReadOnlyState());
    ASSERT_EQ(2u, owned.GetSampleTriangles().Size());

    // A colour channel tints: half grey halves every channel (129 / 256 of it).
    std::vector<ColorRGBA32> grey(6, ColorRGBA32(128, 128, 128, 255));
    mesh->SetColors32(grey.data(), 6); // tells its users: the caches rebuild
    EXPECT_EQ(ColorRGBA32(128, 128, 128, 255), owned.GetSampleVertices()[0].color);
    ParticleSystemParticles ps;
    StartParticles(ps, 10);
    owned.Start(system.GetState(), ps, Matrix4x4f::identity, 0);
    // 200 x 129 / 256 is 100.8, cut to 100; likewise 100 gives 50 and 50 gives 25. The alpha of
    // 255 leaves alpha unchanged. All six vertices share one grey, so it does not matter which are
    // sampled.
    for (uint32_t i = 0; i < ps.Size(); ++i)
        EXPECT_EQ(ColorRGBA32(100, 50, 25, 255), ps.color[i]) << i;

    // A strip samples only its non-degenerate triangles: 0 1 2 2 3 has one real triangle and two degenerate.
    const uint16_t strip[5] = {0, 1, 2, 2, 2};
    // The strip's windows are 0 1 2, 1 2 2 and 2 2 2. The last two repeat an index and have no
    // area, so one triangle is left.
    ASSERT_TRUE(mesh->SetIndicesWithFlags(strip, 5, 0, kPrimitiveTriangleStripDeprecated, kIndices16Bit));
    EXPECT_EQ(1u, owned.GetSampleTriangles().Size());

    // A deleted mesh leaves the particles where the initial module put them.
    Object::DeleteObject(mesh);
    // Keeps TearDown from deleting the mesh a second time.
    mesh = nullptr;
    StartParticles(ps, 5);
    owned.Start(system.GetState(), ps, Matrix4x4f::identity, 0);
    for (uint32_t i = 0; i < ps.Size(); ++i)
    {
        EXPECT_EQ(Vector3f(0, 0, 0), ps.position[i]);
        EXPECT_EQ(Vector3f(0, 0, 3), ps.velocity[i]);
    }
}

TEST_F(ParticleMeshShapeTest, AMeshWithoutUsableTrianglesEmitsFromTheOrigin)
{
    // Points cannot be sampled.
    const uint16_t points[3] = {0, 1, 2};
    // The topology changes before AwakeFromLoad, so the caches are first built from a mesh with
    // nothing to sample, and Start has to cope with empty arrays.
    ASSERT_TRUE(mesh->SetIndicesWithFlags(points, 3, 0, kPrimitivePoints, kIndices16Bit));
    GameObject& gameObject = scene.MakeActive("effect");
    ParticleSystem& system = scene.AddComponent<ParticleSystem>(gameObject);
    shape.AwakeFromLoad(system, system.GetReadOnlyState());
    EXPECT_EQ(0u, shape.GetSampleTriangles().Size());
    ParticleSystemParticles ps;
    Emit(ps, 4);
    for (uint32_t i = 0; i < ps.Size(); ++i)
        EXPECT_EQ(Vector3f(0, 0, 0), ps.position[i]);
}

// Leaves the shape module untouched, so the limits below pin the defaults: a cone of radius 1 and
// angle 25.
TEST(ParticleShape, ANewSystemEmitsFromTheDefaultCone)
{
    ovrintest::StartEngineForTests();
    ovrintest::TestScene scene;
    GameObject& gameObject = scene.MakeActive("effect");
    ParticleSystem& system = scene.AddComponent<ParticleSystem>(gameObject);
    system.GetEmissionModule().GetEmissionData().rate.scalar = 500.0f;
    system.GetEmissionModule().CheckConsistency();
    system.Play(false);
    // A rate of 500 over 0.1 seconds gives about 50 particles; asking for more than 20 avoids
    // depending on the exact count.
    system.Update(system.GetParticles(), 0.1f, false, false, 0);
    const ParticleSystemParticles& ps = system.GetParticles();
    ASSERT_GT(ps.Size(), 20u);
    // Age is startLifetime minus lifetime, and velocity times age is the path covered. Working
    // back like this holds only while the velocity stays constant from birth, so a default that
    // bends or slows particles would break it.
    for (uint32_t i = 0; i < ps.Size(); ++i)
    {
        // Moved since birth along its own direction: back on the unit disc at z = 0.
        Vector3f born = ps.position[i] - ps.velocity[i] * ((ps.startLifetime[i] - ps.lifetime[i]));
        EXPECT_NEAR(0.0f, born.z, 1e-4);
        EXPECT_LE(std::sqrt(born.x * born.x + born.y * born.y), 1.0f + 1e-4f);
        EXPECT_LE(DegreesFromForward(ps.velocity[i]), 25.0f + 0.01f);
    }
    system.Stop();
    system.Clear(false);
}
