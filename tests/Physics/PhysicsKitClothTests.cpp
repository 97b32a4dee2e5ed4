// The kit's cloth: cooking, descriptions, results written into the caller's buffers, gravity and
// acceleration, collision with shapes, sleeping and attachments, against a plain Bullet soft body
// where the kit should behave as one.

#include "Runtime/Physics/MemoryStream.h"
#include "tests/Physics/PhysicsTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace PhysicsKit;

namespace
{
// Sixty of these steps make one second, which the expected drops below rely on: under gravity of
// 10, half of 10 times 1 squared is a fall of 5 units.
constexpr float kClothStep = 1.0f / 60.0f;

// A horizontal square sheet of cells × cells quads, side units wide, centred on the origin.
struct ClothGrid
{
    // Takes at least one cell, since the coordinates are divided by the count. Two cells give 9
    // points, 8 triangles and 24 indices. Indices are 16-bit, so more than 255 cells a side would
    // wrap them.
    explicit ClothGrid(int cells, float side = 1.0f)
    {
        const int row = cells + 1;
        // Point (x, z) gets index z * row + x. Index 0 is therefore the corner at minimum x and z,
        // and the last index is the opposite corner; the tests pick their pinned and free corners
        // by these numbers.
        for (int z = 0; z <= cells; ++z)
            for (int x = 0; x <= cells; ++x)
                points.push_back({side * (float(x) / cells - 0.5f), 0.0f, side * (float(z) / cells - 0.5f)});
        for (int z = 0; z < cells; ++z)
            for (int x = 0; x < cells; ++x)
            {
                // The corners of one quad. With 2 cells the first quad has a=0, b=1, c=3, d=4 and
                // gives triangles 0,3,1 and 1,3,4. Both wind the same way, with their
                // counter-clockwise side facing up.
                const uint16_t a = uint16_t(z * row + x), b = uint16_t(a + 1), c = uint16_t(a + row),
                               d = uint16_t(c + 1);
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
    }
    // The description points into this grid's vectors and copies nothing, so the grid must outlive
    // every use of it. A temporary grid is enough when the description is used within the same
    // expression.
    ClothMeshDesc Desc() const
    {
        ClothMeshDesc desc;
        desc.numVertices = uint32_t(points.size());
        desc.numTriangles = uint32_t(indices.size() / 3);
        // Three 16-bit indices, packed without padding.
        desc.triangleStrideBytes = 6;
        desc.points = points.data();
        desc.triangles = indices.data();
        desc.flags = kClothMesh16BitIndices;
        return desc;
    }
    std::vector<Vec3> points;
    std::vector<uint16_t> indices;
};

// Holds one mesh and one cloth at a time, together with the buffers the cloth writes into. A test
// calls Describe, creates the cloth from the result, steps the scene and reads the buffers.
// Describe overwrites the mesh pointer and refills the buffers, so a test that loops must release
// cloth and mesh and null both pointers before the next pass.
class PhysicsKitClothTest : public physicstest::PhysicsKitTest
{
protected:
    // A gravity of 10 keeps the expected distances round.
    void SetUp() override
    {
        PhysicsKitTest::SetUp();
        scene->SetGravity({0, -10, 0});
    }
    // The cloth goes first because a mesh still used by a cloth is not released. The base class
    // comes last, as scene and sdk are still needed here.
    void TearDown() override
    {
        if (cloth != nullptr)
            scene->ReleaseCloth(*cloth);
        if (mesh != nullptr)
            sdk->ReleaseClothMesh(*mesh);
        PhysicsKitTest::TearDown();
    }
    // Cooks into an empty stream and reads the mesh back from that same stream. Returns null when
    // cooking refuses the grid; otherwise the caller has to release the mesh.
    ClothMesh* Cook(const ClothGrid& grid)
    {
        MemoryStream stream(nullptr, 0);
        if (!CookClothMesh(grid.Desc(), stream))
            return nullptr;
        return sdk->CreateClothMesh(stream);
    }
    // A description over the grid whose results land in this fixture's buffers.
    ClothDesc Describe(const ClothGrid& grid, float height)
    {
        mesh = Cook(grid);
        EXPECT_NE(mesh, nullptr);
        // Twice the mesh's size: tearing has room to add particles, and a test can see whether
        // anything was written past the used part. A 3-cell grid uses 16 of 32 slots.
        positions.assign(grid.points.size() * 2, Vec3{0, 0, 0});
        normals.assign(positions.size(), Vec3{0, 0, 0});
        indices.assign(grid.indices.size() * 2, 0);
        // Filled with a value that is no particle's index in these small grids, so that an entry
        // never written cannot pass for a parent, as 0 would for particle 0.
        parents.assign(positions.size(), 0xFFFF);
        // Whatever is not set below keeps the description's defaults; several tests rely on the
        // default flags including gravity.
        ClothDesc desc;
        desc.clothMesh = mesh;
        desc.globalPose.position = {0, height, 0};
        // The cloth gets raw pointers into the fixture's vectors and counters. The vectors must
        // not be resized while a cloth is alive, or later steps would write through stale
        // pointers.
        desc.meshData.verticesPosBegin = positions.data();
        desc.meshData.verticesNormalBegin = normals.data();
        desc.meshData.verticesPosByteStride = desc.meshData.verticesNormalByteStride = sizeof(Vec3);
        desc.meshData.maxVertices = uint32_t(positions.size());
        desc.meshData.numVerticesPtr = &vertexCount;
        desc.meshData.indicesBegin = indices.data();
        desc.meshData.indicesByteStride = 2;
        desc.meshData.maxIndices = uint32_t(indices.size());
        desc.meshData.numIndicesPtr = &indexCount;
        desc.meshData.parentIndicesBegin = parents.data();
        desc.meshData.parentIndicesByteStride = 2;
        desc.meshData.maxParentIndices = uint32_t(parents.size());
        desc.meshData.numParentIndicesPtr = &parentCount;
        desc.meshData.flags = kMeshData16BitIndices;
        return desc;
    }
    // Fetches after each step, so the next one starts from finished results and the buffers are
    // current on return.
    void Step(int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            scene->Simulate(kClothStep);
            scene->FetchResults(true);
        }
    }
    // Looks at the first vertexCount slots alone. The unused ones still hold height 0 and would
    // hide a cloth that stays above it. With no particles the result is the largest float.
    float LowestWritten() const
    {
        float lowest = std::numeric_limits<float>::max();
        for (uint32_t i = 0; i < vertexCount; ++i)
            lowest = std::min(lowest, positions[i].y);
        return lowest;
    }

    // Null means there is nothing for TearDown to release; a test that releases these itself has
    // to reset them.
    ClothMesh* mesh = nullptr;
    Cloth* cloth = nullptr;
    std::vector<Vec3> positions, normals;
    std::vector<uint16_t> indices, parents;
    // Written by the cloth through the pointers handed over in Describe.
    uint32_t vertexCount = 0, indexCount = 0, parentCount = 0;
};

TEST_F(PhysicsKitClothTest, CookingRefusesBrokenMeshesAndKeepsSoundOnes)
{
    const ClothGrid grid(2);
    const Vec3 bad{std::nanf(""), 0, 0};
    // The grid has 9 vertices, so its last valid index is 8.
    const uint16_t beyond[3] = {0, 1, 99};
    struct Row
    {
        const char* what;
        ClothMeshDesc desc;
        bool cooks;
    };
    // The rows keep pointers to grid, bad and beyond, which are declared earlier and so outlive
    // them. Each change through back() applies to the row pushed just before it.
    std::vector<Row> rows;
    rows.push_back({"sound grid", grid.Desc(), true});
    rows.push_back({"no triangles", grid.Desc(), false});
    rows.back().desc.numTriangles = 0;
    rows.push_back({"index beyond the vertices", grid.Desc(), false});
    rows.back().desc.triangles = beyond;
    rows.back().desc.numTriangles = 1;
    rows.push_back({"non-finite point", grid.Desc(), false});
    rows.back().desc.points = &bad;
    // Only one point stands behind the pointer, so the count has to shrink with it to keep cooking
    // from reading past it.
    rows.back().desc.numVertices = 1;
    rows.back().desc.numTriangles = 0;
    rows.push_back({"stride too short for 16-bit triangles", grid.Desc(), false});
    // Four bytes hold two 16-bit indices, one short of a triangle.
    rows.back().desc.triangleStrideBytes = 4;
    for (const Row& row : rows)
    {
        ovrintest::LogCapture log;
        MemoryStream stream(nullptr, 0);
        EXPECT_EQ(CookClothMesh(row.desc, stream), row.cooks) << row.what;
        // A refused mesh must leave the stream empty, not half written.
        EXPECT_EQ(stream.GetWritePosition() != 0, row.cooks) << row.what;
        if (!row.cooks)
            continue;
        ClothMesh* made = sdk->CreateClothMesh(stream);
        ASSERT_NE(made, nullptr) << row.what;
        EXPECT_EQ(made->GetNbVertices(), grid.points.size());
        EXPECT_EQ(made->GetNbTriangles(), grid.indices.size() / 3);
        EXPECT_EQ(made->GetFlags(), kClothMesh16BitIndices);
        // Index 5 is the last corner of the second triangle, vertex 4 in this grid, so the check
        // covers order beyond the first triangle.
        EXPECT_EQ(made->GetTriangles()[5], grid.indices[5]);
        sdk->ReleaseClothMesh(*made);
    }
    EXPECT_EQ(sdk->GetNbClothMeshes(), 0u);
}

// A stream is refused both when it ends early and when it holds another kind of mesh.
TEST_F(PhysicsKitClothTest, CutShortOrForeignStreamsMakeNoMesh)
{
    MemoryStream cooked(nullptr, 0);
    ASSERT_TRUE(CookClothMesh(ClothGrid(2).Desc(), cooked));
    ovrintest::LogCapture log;
    // Covers an empty stream, two cuts near the start and one that lacks just the last four bytes,
    // where most of the data would still read well.
    for (uint32_t keep : {0u, 8u, 16u, cooked.GetWritePosition() - 4})
    {
        std::vector<uint8_t> bytes(cooked.GetData(), cooked.GetData() + keep);
        MemoryStream cut(bytes.data(), keep);
        EXPECT_EQ(sdk->CreateClothMesh(cut), nullptr) << keep;
    }
    // The same sort of points and indices, soundly cooked as a triangle mesh: what makes this
    // stream unfit is its kind, not damage.
    MemoryStream triangles(nullptr, 0);
    const ClothGrid grid(1);
    TriangleMeshDesc desc;
    desc.numVertices = uint32_t(grid.points.size());
    desc.numTriangles = 2;
    desc.points = grid.points.data();
    desc.triangles = grid.indices.data();
    desc.triangleStrideBytes = 6;
    desc.flags = kMesh16BitIndices;
    ASSERT_TRUE(CookTriangleMesh(desc, triangles));
    EXPECT_EQ(sdk->CreateClothMesh(triangles), nullptr);
    EXPECT_EQ(sdk->GetNbClothMeshes(), 0u);
}

TEST_F(PhysicsKitClothTest, DescriptionsOutOfRangeAreRefused)
{
    const ClothGrid grid(2);
    const ClothDesc base = Describe(grid, 0);
    // Each row spoils a single field of this description, so a refusal says something about that
    // field only if the base itself is valid.
    ASSERT_TRUE(base.IsValid());
    struct Row
    {
        const char* what;
        void (*change)(ClothDesc&);
    };
    // The 2-cell grid needs 9 vertices and 24 indices, so buffers for 3 are too small. The last
    // row's pose is finite but lies outside the space, which reaches 1e6 on each axis.
    const Row rows[] = {
        {"no cloth mesh", [](ClothDesc& d) { d.clothMesh = nullptr; }},
        {"negative thickness", [](ClothDesc& d) { d.thickness = -0.1f; }},
        {"negative density", [](ClothDesc& d) { d.density = -1; }},
        {"bending above 1", [](ClothDesc& d) { d.bendingStiffness = 1.5f; }},
        {"stretching NaN", [](ClothDesc& d) { d.stretchingStiffness = std::nanf(""); }},
        {"negative pressure", [](ClothDesc& d) { d.pressure = -1; }},
        {"tear factor below 1", [](ClothDesc& d) { d.tearFactor = 0.5f; }},
        {"group 32", [](ClothDesc& d) { d.collisionGroup = 32; }},
        {"too few vertices in the buffer", [](ClothDesc& d) { d.meshData.maxVertices = 3; }},
        {"too few indices in the buffer", [](ClothDesc& d) { d.meshData.maxIndices = 3; }},
        {"no position buffer", [](ClothDesc& d) { d.meshData.verticesPosBegin = nullptr; }},
        {"infinite pose", [](ClothDesc& d) { d.globalPose.position.x = INFINITY; }},
        {"posed beyond the simulated space", [](ClothDesc& d) { d.globalPose.position.y = 2e6f; }},
    };
    for (const Row& row : rows)
    {
        ClothDesc desc = base;
        row.change(desc);
        EXPECT_FALSE(desc.IsValid()) << row.what;
        // Capturing starts after IsValid, so the single entry expected below comes from
        // CreateCloth.
        ovrintest::LogCapture log;
        EXPECT_EQ(scene->CreateCloth(desc), nullptr) << row.what;
        EXPECT_EQ(log.Entries().size(), 1u) << row.what;
    }
    EXPECT_EQ(scene->GetNbCloths(), 0u);
}

TEST_F(PhysicsKitClothTest, CreationWritesThePosedMeshAndAMeshInUseIsKept)
{
    const ClothGrid grid(3);
    ClothDesc desc = Describe(grid, 2);
    cloth = scene->CreateCloth(desc);
    ASSERT_NE(cloth, nullptr);
    // No step has run yet: creation alone must fill the buffers and counters.
    EXPECT_EQ(vertexCount, grid.points.size());
    EXPECT_EQ(indexCount, grid.indices.size());
    EXPECT_EQ(parentCount, grid.points.size());
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        EXPECT_FLOAT_EQ(positions[i].x, grid.points[i].x);
        EXPECT_FLOAT_EQ(positions[i].y, 2.0f);
        // An untorn particle is its own parent.
        EXPECT_EQ(parents[i], i);
    }
    EXPECT_TRUE(std::equal(grid.indices.begin(), grid.indices.end(), indices.begin()));
    // Slot 16 is the first one beyond the mesh. Describe left it at 0, and a stray particle of
    // this flat sheet would show height 2.
    EXPECT_EQ(positions[vertexCount].y, 0.0f) << "nothing is written past the particles";
    EXPECT_EQ(mesh->GetReferenceCount(), 1u);
    ovrintest::LogCapture log;
    // The cloth still holds its reference, so this release is refused with one log entry. The mesh
    // stays valid, and TearDown can release it after the cloth.
    sdk->ReleaseClothMesh(*mesh);
    EXPECT_EQ(sdk->GetNbClothMeshes(), 1u);
    EXPECT_EQ(log.Entries().size(), 1u);
}

// Gravity only with its flag; the acceleration is added either way.
TEST_F(PhysicsKitClothTest, GravityFlagAndAccelerationMoveTheCloth)
{
    struct Row
    {
        const char* what;
        uint32_t flags;
        Vec3 acceleration;
        float expectedDrop; // after one second in free fall
    };
    // Drops are half the summed acceleration times one second squared: 10 gives 5, 4 gives 2, and
    // 10 down with 10 up gives 0.
    const Row rows[] = {
        {"gravity", kClothGravity, {0, 0, 0}, 5.0f},
        {"no gravity", 0, {0, 0, 0}, 0.0f},
        {"acceleration without gravity", 0, {0, -4, 0}, 2.0f},
        {"gravity and upward acceleration cancel", kClothGravity, {0, 10, 0}, 0.0f},
        {"pressure on an open sheet, which encloses nothing",
         kClothGravity | kClothPressure,
         {0, 0, 0},
         5.0f},
    };
    for (const Row& row : rows)
    {
        const ClothGrid grid(2);
        ClothDesc desc = Describe(grid, 100);
        desc.flags = row.flags;
        cloth = scene->CreateCloth(desc);
        ASSERT_NE(cloth, nullptr);
        cloth->SetExternalAcceleration(row.acceleration);
        Step(60);
        // The tolerance covers stepping error: with velocity updated before position, 60 steps
        // fall about 5.08 rather than 5. It grows from 0.2 for a resting cloth to 0.45 for a drop
        // of 5.
        EXPECT_NEAR(100.0f - positions[0].y, row.expectedDrop, 0.2f + 0.05f * row.expectedDrop) << row.what;
        scene->ReleaseCloth(*cloth);
        cloth = nullptr;
        sdk->ReleaseClothMesh(*mesh);
        mesh = nullptr;
    }
}

TEST_F(PhysicsKitClothTest, ClothLandsOnABoxUnlessItsCollisionIsOff)
{
    for (const bool collides : {true, false})
    {
        // Centre at -0.5 with a half height of 0.5 puts the top face at height 0, half a unit
        // below the sheet.
        Actor* floor = AddBox({0, -0.5f, 0}, {5, 0.5f, 5});
        ASSERT_NE(floor, nullptr);
        const ClothGrid grid(4);
        ClothDesc desc = Describe(grid, 0.5f);
        desc.thickness = 0.05f;
        if (!collides)
            desc.flags |= kClothDisableCollision;
        cloth = scene->CreateCloth(desc);
        ASSERT_NE(cloth, nullptr);
        // In 1.5 seconds a cloth that meets nothing falls about 11 units, far below the -1 asked
        // for. One that lands may sink in slightly, hence -0.1 and not 0.
        Step(90);
        if (collides)
            EXPECT_GT(LowestWritten(), -0.1f);
        else
            EXPECT_LT(LowestWritten(), -1.0f);
        scene->ReleaseCloth(*cloth);
        cloth = nullptr;
        sdk->ReleaseClothMesh(*mesh);
        mesh = nullptr;
        // The next pass adds its own floor, so this one must not stay in the scene.
        scene->ReleaseActor(*floor);
    }
}

TEST_F(PhysicsKitClothTest, ASleepingClothKeepsItsParticlesUntilWoken)
{
    const ClothGrid grid(2);
    cloth = scene->CreateCloth(Describe(grid, 10));
    ASSERT_NE(cloth, nullptr);
    cloth->PutToSleep();
    EXPECT_TRUE(cloth->IsSleeping());
    Step(30);
    EXPECT_FLOAT_EQ(positions[0].y, 10.0f);
    cloth->WakeUp();
    EXPECT_FALSE(cloth->IsSleeping());
    Step(30);
    // Half a second of falling is at least 1.25 units, which takes the cloth from 10 to below 8.8.
    EXPECT_LT(positions[0].y, 9.0f);
    const float before = positions[0].y;
    // The cloth is falling at about 5 units a second by now. Were it not held, ten more steps
    // would lower it by nearly one unit.
    cloth->SetFlags(cloth->GetFlags() | kClothStatic);
    Step(10);
    EXPECT_FLOAT_EQ(positions[0].y, before) << "a static cloth stays where it is";
}

TEST_F(PhysicsKitClothTest, AClothLeavingTheSimulatedSpaceIsPutToSleep)
{
    const ClothGrid grid(2);
    // Starts 10,000 units short of the edge at 1e6, so creation still accepts the pose.
    cloth = scene->CreateCloth(Describe(grid, 9.9e5f));
    ASSERT_NE(cloth, nullptr);
    // Over a single step this acceleration amounts to 1e9 / 3600, about 278,000 units, far more
    // than the distance left to the edge.
    cloth->SetExternalAcceleration({0, 1e9f, 0});
    ovrintest::LogCapture log;
    Step(2);
    EXPECT_TRUE(cloth->IsSleeping());
    // Two steps but one entry: leaving the space is reported once, not at every step.
    EXPECT_EQ(log.Entries().size(), 1u);
    const float stopped = positions[0].y;
    Step(2);
    // Compared exactly, since a sleeping cloth must not move at all.
    EXPECT_EQ(positions[0].y, stopped);
}

TEST_F(PhysicsKitClothTest, LiveSettersRefuseValuesOutOfRange)
{
    const ClothGrid grid(2);
    cloth = scene->CreateCloth(Describe(grid, 0));
    ASSERT_NE(cloth, nullptr);
    ovrintest::LogCapture log;
    cloth->SetThickness(-1);
    cloth->SetBendingStiffness(2);
    cloth->SetDampingCoefficient(-1);
    cloth->SetTearFactor(0.5f);
    cloth->SetAttachmentTearFactor(std::nanf(""));
    cloth->SetExternalAcceleration({INFINITY, 0, 0});
    // One entry for each of the six refused calls. For the attachment tear factor this count is
    // the whole check, as its value is not read back.
    EXPECT_EQ(log.Entries().size(), 6u);
    // Describe sets none of these, so they are the defaults the cloth was created with, and a
    // refused call must leave them untouched.
    EXPECT_EQ(cloth->GetThickness(), 0.01f);
    EXPECT_EQ(cloth->GetBendingStiffness(), 1.0f);
    EXPECT_EQ(cloth->GetDampingCoefficient(), 0.5f);
    EXPECT_EQ(cloth->GetTearFactor(), 1.5f);
    EXPECT_EQ(cloth->GetExternalAcceleration().x, 0.0f);
    cloth->SetThickness(0.3f);
    cloth->SetTearFactor(3);
    EXPECT_EQ(cloth->GetThickness(), 0.3f);
    EXPECT_EQ(cloth->GetTearFactor(), 3.0f);
}

// The corner inside a static box stays; a body's pin goes with its body and is dropped with it.
TEST_F(PhysicsKitClothTest, AttachedParticlesStayWithTheirShape)
{
    // 25 particles half a unit apart. Particle 0 sits at x and z of -1, particle 24 at 1.
    const ClothGrid grid(4, 2.0f);
    cloth = scene->CreateCloth(Describe(grid, 5));
    ASSERT_NE(cloth, nullptr);
    // The post holds three particles of one edge, so that pinned particles share links.
    Actor* post = AddBox({-0.5f, 5, -1}, {0.6f, 0.2f, 0.2f});
    ASSERT_NE(post, nullptr);
    // The post reaches from x -1.1 to 0.1, which takes in particles 0, 1 and 2 at -1, -0.5 and 0.
    EXPECT_TRUE(cloth->AttachToShape(*post->GetShapes()[0], 0));
    Actor* away = AddBox({20, 5, 20}, {0.2f, 0.2f, 0.2f});
    ovrintest::LogCapture log;
    // This box is far from the sheet and holds no particle. Attaching must fail, log once and add
    // nothing to the attachment count.
    EXPECT_FALSE(cloth->AttachToShape(*away->GetShapes()[0], kClothAttachmentTwoWay));
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(cloth->GetNbAttachments(), 1u);
    Step(60);
    EXPECT_NEAR(positions[0].y, 5.0f, 0.01f) << "the pinned corner";
    EXPECT_LT(positions[vertexCount - 1].y, 4.5f) << "the free corner hangs";

    BodyDesc body;
    body.mass = 1;
    body.flags = kBodyKinematic;
    Actor* hook = AddBox({1, 5, 1}, {0.2f, 0.2f, 0.2f}, 0, {0, 0, 0, 1}, &body);
    ASSERT_NE(hook, nullptr);
    // The far corner has fallen below the hook: move the hook there first.
    hook->SetGlobalPosition(cloth->GetPosition(vertexCount - 1));
    // Attaching pins the particles that lie inside the shape at this moment, so no step may run
    // between moving the hook and this call.
    ASSERT_TRUE(cloth->AttachToShape(*hook->GetShapes()[0], 0));
    const Vec3 held = cloth->GetPosition(vertexCount - 1);
    // The kinematic body covers the whole unit within the next step, a speed of about 60 units a
    // second.
    hook->MoveGlobalPosition({held.x, held.y + 1.0f, held.z});
    Step(1);
    EXPECT_NEAR(positions[vertexCount - 1].y, held.y + 1.0f, 0.05f) << "the pin follows its body";
    Step(1); // the body rests: so does its pin, and the corner leaves without the lift's speed
    // Releasing the actor while the cloth is still attached must drop that pin without disturbing
    // the post's.
    scene->ReleaseActor(*hook);
    // Released with its body, the corner swings down from the post again (the cloth is undamped).
    float lowest = positions[vertexCount - 1].y;
    for (int i = 0; i < 90; ++i)
    {
        // The corner swings, so its height at the end could be anywhere on the arc; the lowest
        // point along the way is what shows that it was let go.
        Step(1);
        lowest = std::min(lowest, positions[vertexCount - 1].y);
    }
    EXPECT_LT(lowest, held.y);
    for (uint32_t i = 0; i < vertexCount; ++i)
        EXPECT_TRUE(std::isfinite(positions[i].y)) << i;
    EXPECT_NEAR(positions[2].y, 5.0f, 0.01f) << "the post's pins stay";
}

// Pulled hard from a pinned edge, a tearable cloth splits particles and names their parents; an
// untearable one, or one whose buffers are full, keeps its particles.
TEST_F(PhysicsKitClothTest, ATearableClothSplitsParticlesWhileItsBuffersHaveRoom)
{
    struct Row
    {
        const char* what;
        bool tearable;
        uint32_t room; // particles the buffers hold beyond the mesh's
        bool tears;
    };
    // Describe allocates 50 slots for the 25 particles, so a room of 25 is the most a row may ask
    // for without the limit exceeding the real buffer.
    const Row rows[] = {
        {"tearable", true, 25, true},
        {"not tearable", false, 25, false},
        {"tearable with full buffers", true, 0, false},
    };
    for (const Row& row : rows)
    {
        const ClothGrid grid(4, 2.0f);
        ClothDesc desc = Describe(grid, 5);
        // Replaces the limits from Describe. With no room the limit equals the mesh's own 25
        // particles, and no split can be stored.
        desc.meshData.maxVertices = uint32_t(grid.points.size()) + row.room;
        desc.meshData.maxParentIndices = desc.meshData.maxVertices;
        // Just above 1, the lowest factor accepted, so a small stretch is enough to tear.
        desc.tearFactor = 1.02f;
        if (row.tearable)
            desc.flags |= kClothTearable;
        cloth = scene->CreateCloth(desc);
        ASSERT_NE(cloth, nullptr) << row.what;
        // Spans x from -1.2 to 1.2 and so pins the whole edge at z -1, particles 0 to 4.
        Actor* rail = AddBox({0, 5, -1}, {1.2f, 0.2f, 0.2f});
        ASSERT_TRUE(cloth->AttachToShape(*rail->GetShapes()[0], 0)) << row.what;
        // Two hundred times gravity, to stretch the links hard within half a second.
        cloth->SetExternalAcceleration({0, -2000, 0});
        Step(30);
        const uint32_t made = uint32_t(grid.points.size());
        EXPECT_EQ(vertexCount > made, row.tears) << row.what;
        EXPECT_LE(vertexCount, desc.meshData.maxVertices) << row.what;
        EXPECT_EQ(parentCount, vertexCount) << row.what;
        for (uint32_t i = 0; i < vertexCount; ++i)
        {
            EXPECT_TRUE(std::isfinite(positions[i].y)) << row.what << " " << i;
            // Split particles are appended behind those they come from, so following parents
            // always leads to lower indices and ends at a particle of the mesh.
            if (i >= made)
                EXPECT_LT(parents[i], i) << row.what << ": a torn particle names the one it came from";
        }
        // A tear may point triangles at the new particles, so indices are checked against the
        // grown count, while their number stays at 96 for 32 triangles.
        for (uint32_t i = 0; i < indexCount; ++i)
            EXPECT_LT(indices[i], vertexCount) << row.what;
        EXPECT_EQ(indexCount, grid.indices.size()) << row.what << ": tearing adds no triangle";
        // Particle 24 is a corner of the free edge. Still attached, the sheet is 2 units long and
        // hangs from height 5, so getting below 0 takes more than hanging.
        EXPECT_EQ(positions[24].y < 0.0f, row.tears) << row.what << ": torn off, the far edge falls";
        scene->ReleaseCloth(*cloth);
        cloth = nullptr;
        sdk->ReleaseClothMesh(*mesh);
        mesh = nullptr;
        scene->ReleaseActor(*rail);
    }
}

// Pulled hard, a tearable attachment lets go and the cloth falls; another holds, one-way or two-way.
TEST_F(PhysicsKitClothTest, OnlyATearableAttachmentLetsGoUnderAHardPull)
{
    struct Row
    {
        const char* what;
        uint32_t flags;
        bool letsGo;
    };
    const Row rows[] = {
        {"one-way, tearable", kClothAttachmentTearable, true},
        {"one-way", 0, false},
        {"two-way to a kinematic body, tearable", kClothAttachmentTwoWay | kClothAttachmentTearable, true},
    };
    for (const Row& row : rows)
    {
        const ClothGrid grid(4, 2.0f);
        ClothDesc desc = Describe(grid, 5);
        desc.attachmentTearFactor = 1.01f;
        cloth = scene->CreateCloth(desc);
        ASSERT_NE(cloth, nullptr) << row.what;
        BodyDesc body;
        body.mass = 1;
        body.flags = kBodyKinematic;
        // All rows share this kinematic rail, which the pull cannot drag along. Whether the pinned
        // edge falls is then down to the attachment flags.
        Actor* rail = AddBox({0, 5, -1}, {1.2f, 0.2f, 0.2f}, 0, {0, 0, 0, 1}, &body);
        ASSERT_TRUE(cloth->AttachToShape(*rail->GetShapes()[0], row.flags)) << row.what;
        cloth->SetExternalAcceleration({0, -2000, 0});
        Step(30);
        // Particle 0 lies on the pinned edge, and this cloth is not tearable, so it drops below 0
        // only if its pin gives way.
        EXPECT_EQ(positions[0].y < 0.0f, row.letsGo) << row.what;
        for (uint32_t i = 0; i < vertexCount; ++i)
            EXPECT_TRUE(std::isfinite(positions[i].y)) << row.what << " " << i;
        scene->ReleaseCloth(*cloth);
        cloth = nullptr;
        sdk->ReleaseClothMesh(*mesh);
        mesh = nullptr;
        scene->ReleaseActor(*rail);
    }
}

// The kit's cloth falls as a Bullet soft body built by hand from the same triangles does.
TEST_F(PhysicsKitClothTest, FallsAsAPlainBulletSoftBody)
{
    const ClothGrid grid(3);
    ClothDesc desc = Describe(grid, 3);
    desc.flags = kClothGravity;
    cloth = scene->CreateCloth(desc);
    ASSERT_NE(cloth, nullptr);

    // The world keeps pointers to these objects, so they are declared before it and destroyed
    // after it.
    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -10, 0));
    btSoftBodyWorldInfo& info = world.getWorldInfo();
    // Bullet's soft bodies take gravity from the world info, not from the world's own setting, so
    // it has to be set here as well.
    info.m_gravity = btVector3(0, -10, 0);
    info.m_sparsesdf.Initialize();
    std::vector<btScalar> vertices;
    // Raised by 3 to match the pose height given to the kit's cloth.
    for (const Vec3& p : grid.points)
        vertices.insert(vertices.end(), {p.x, p.y + 3.0f, p.z});
    std::vector<int> triangles(grid.indices.begin(), grid.indices.end());
    // The last argument turns off Bullet's shuffling of the constraints, which would make the
    // order of solving random.
    btSoftBody* plain = btSoftBodyHelpers::CreateFromTriMesh(info, vertices.data(), triangles.data(),
                                                             int(triangles.size() / 3), false);
    plain->setTotalMass(1.0f, true);
    world.addSoftBody(plain);
    for (int i = 0; i < 45; ++i)
    {
        // With zero substeps allowed, Bullet advances by exactly the time given, in one step, so
        // both simulations stay in lockstep.
        world.stepSimulation(kClothStep, 0, kClothStep);
        Step(1);
    }
    // After 45 steps both have dropped about 2.8 units. Nodes are matched by index, as Bullet
    // creates them in the order of the points.
    for (uint32_t i = 0; i < vertexCount; ++i)
        EXPECT_NEAR(positions[i].y, plain->m_nodes[int(i)].m_x.y(), 1e-3f) << i;
    // The world does not own the body: it is taken out first and then deleted by hand.
    world.removeSoftBody(plain);
    delete plain;
}
} // namespace

namespace
{
// A skinned cloth's particles keep to their targets: within the maximum distance (moved along the
// normal by the bias) and outside the sphere behind the target.
TEST_F(PhysicsKitClothTest, ConstrainedParticlesStayWithinTheirLimitsAroundTheirTargets)
{
    struct Row
    {
        const char* what;
        ClothConstrainCoefficients limit;
        Vec3 targetOffset; // of every target from the sheet's rest place
        float expectedDrop; // of particle 0 below its target after a second of falling
    };
    // The bias moves the limiting sphere by bias times distance along the normal: 0.25 with bias 1
    // puts the centre 0.25 above the target, so its lowest point is the target itself and the drop
    // is 0. In the sixth row the fourth value, 0.25, stops the fall well before the maximum
    // distance of 1.
    const Row rows[] = {
        {"distance 0 holds the particle on its target", {0, 0, 0, 0}, {0, 0, 0}, 0.0f},
        {"distance 0 moves it to a moved target", {0, 0, 0, 0}, {0, 3, 0}, 0.0f},
        {"distance 0.25 lets it hang that far", {0.25f, 0, 0, 0}, {0, 0, 0}, 0.25f},
        {"bias 1 centres the sphere a distance above the target", {0.25f, 1, 0, 0}, {0, 0, 0}, 0.0f},
        {"a sphere below the target keeps it from falling", {1, 0, 0.5f, 0}, {0, 0, 0}, 0.0f},
        {"a sphere deeper below lets it fall that far", {1, 0, 0.5f, 0.25f}, {0, 0, 0}, 0.25f},
        {"a large distance lets it fall freely", {100, 0, 0, 0}, {0, 0, 0}, 5.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const ClothGrid grid(2);
        ClothDesc desc = Describe(grid, 10);
        // Without collision, the limits alone can hold the particles up.
        desc.flags = kClothGravity | kClothDisableCollision;
        cloth = scene->CreateCloth(desc);
        ASSERT_NE(cloth, nullptr);
        std::vector<Vec3> targets, up(grid.points.size(), Vec3{0, 1, 0});
        // Targets are in world space, so they include the pose height of 10; with no offset they
        // coincide with the starting particles.
        for (const Vec3& p : grid.points)
            targets.push_back({p.x + row.targetOffset.x, 10 + p.y + row.targetOffset.y, p.z + row.targetOffset.z});
        const std::vector<ClothConstrainCoefficients> limits(grid.points.size(), row.limit);
        cloth->SetConstrainPositions(targets.data(), sizeof(Vec3));
        cloth->SetConstrainNormals(up.data(), sizeof(Vec3));
        cloth->SetConstrainCoefficients(limits.data(), sizeof(ClothConstrainCoefficients));
        ASSERT_EQ(cloth->GetConstrainCoefficients().size(), grid.points.size());
        Step(60);
        // Measured from the target rather than the start, so the moved target in the second row
        // also has to be reached from 3 units below.
        EXPECT_NEAR(targets[0].y - positions[0].y, row.expectedDrop, 0.02f + 0.05f * row.expectedDrop);
        EXPECT_NEAR(positions[0].x, targets[0].x, 0.02f);
        scene->ReleaseCloth(*cloth);
        cloth = nullptr;
        sdk->ReleaseClothMesh(*mesh);
        mesh = nullptr;
    }
}

// Each lane of each vector counts: points must lie within the simulated space (1e6 on each axis),
// normals need only be finite.
TEST_F(PhysicsKitClothTest, SkinnedTargetArraysAreCheckedInEveryLane)
{
    const ClothGrid grid(1);
    ClothDesc desc = Describe(grid, 0);
    cloth = scene->CreateCloth(desc);
    ASSERT_NE(cloth, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* what;
        Vec3 last; // the fourth vector; the others are sound
        bool pointsTaken, normalsTaken;
    };
    // Exactly 1e6 is still inside. A vector beyond that is refused as a point but taken as a
    // normal, while 2e18 is refused as both although it is finite.
    const Row rows[] = {
        {"sound", {1, 2, 3}, true, true},
        {"on the edge of the space", {-1e6f, 1e6f, -0.0f}, true, true},
        {"beyond the space in x", {1.5e6f, 0, 0}, false, true},
        {"beyond the space in z", {0, 0, -2e6f}, false, true},
        {"NaN in y", {0, nan, 0}, false, false},
        {"infinite in z", {0, 0, inf}, false, false},
        {"beyond any usable value", {0, 2e18f, 0}, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        std::vector<Vec3> vectors(4, Vec3{0, 1, 0});
        // The odd vector comes last, so a check that stops before the end of the array would miss
        // it.
        vectors[3] = row.last;
        ovrintest::LogCapture log;
        cloth->SetConstrainPositions(vectors.data(), sizeof(Vec3));
        EXPECT_EQ(log.Entries().size(), row.pointsTaken ? 0u : 1u);
        cloth->SetConstrainNormals(vectors.data(), sizeof(Vec3));
        // The capture spans both calls, so this count is cumulative: the NaN row logs 1 and then
        // 2, a point beyond the space 1 and then still 1.
        EXPECT_EQ(log.Entries().size(), (row.pointsTaken ? 0u : 1u) + (row.normalsTaken ? 0u : 1u));
    }
}

TEST_F(PhysicsKitClothTest, SkinnedInputsThatAreNotFiniteAreRefusedAndTheLastOnesKept)
{
    const ClothGrid grid(1);
    ClothDesc desc = Describe(grid, 0);
    cloth = scene->CreateCloth(desc);
    ASSERT_NE(cloth, nullptr);
    const std::vector<ClothConstrainCoefficients> sound(4, ClothConstrainCoefficients{0.5f, 0, 0, 0});
    cloth->SetConstrainCoefficients(sound.data(), sizeof(ClothConstrainCoefficients));
    std::vector<ClothConstrainCoefficients> broken = sound;
    // One bad field of one particle must have the whole array refused.
    broken[2].maxDistanceBias = std::numeric_limits<float>::quiet_NaN();
    std::vector<Vec3> moved(4, Vec3{1, 2, 3});
    std::vector<Vec3> notFinite = moved;
    // The bad value sits in the last vector. If positions were applied while being checked,
    // particle 0 would already have moved to x 1 by then, which the later check on it would
    // reveal.
    notFinite[3].y = std::numeric_limits<float>::infinity();
    ovrintest::LogCapture log;
    cloth->SetConstrainCoefficients(broken.data(), sizeof(ClothConstrainCoefficients));
    cloth->SetConstrainPositions(notFinite.data(), sizeof(Vec3));
    cloth->SetConstrainNormals(notFinite.data(), sizeof(Vec3));
    cloth->SetPositions(notFinite.data(), sizeof(Vec3));
    cloth->SetPositions(nullptr, sizeof(Vec3));
    // Four arrays with a non-finite value and one null pointer, each refused with its own entry.
    EXPECT_EQ(log.Entries().size(), 5u);
    ASSERT_EQ(cloth->GetConstrainCoefficients().size(), 4u);
    EXPECT_EQ(cloth->GetConstrainCoefficients()[2].maxDistance, 0.5f);
    // This field tells the arrays apart: NaN in the refused one, 0 in the one set before.
    EXPECT_EQ(cloth->GetConstrainCoefficients()[2].maxDistanceBias, 0.0f);
    EXPECT_EQ(cloth->GetPosition(0).x, grid.points[0].x) << "refused positions move nothing";
    // Sound positions place every particle there at rest.
    cloth->SetPositions(moved.data(), sizeof(Vec3));
    // Read back without a step in between, so SetPositions must take effect at once.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(cloth->GetPosition(i).y, 2.0f) << i;
}
} // namespace
