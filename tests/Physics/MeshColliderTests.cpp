// Mesh colliders and cooking: the shared cooked mesh of an unscaled collider, private ones under
// scale and mirror, strips and single triangles, the line-submesh refusal, welding before cooking,
// mesh deletion, degenerate hulls, the memory stream's growth, hulls against qconvex, and a body
// resting on a mesh floor.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/MeshCooking.h"
#include "Runtime/Physics/Rigidbody.h"
#include "tests/Physics/PhysicsTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <unistd.h>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using physicstest::PhysicsTest;

// Keeps a list of the meshes a test makes, so the test borrows references and need not delete
// anything. A test may still delete a mesh itself, and TearDown copes with that.
class MeshColliderTest : public PhysicsTest
{
protected:
    void TearDown() override
    {
        // The scene goes first, while the meshes its colliders were given still exist.
        ClearScene();
        // The pointer may dangle here, since a test can have deleted its mesh, so the instance id
        // stored at creation is looked up and the mesh is not asked for it. Without this check
        // such a mesh would be deleted twice.
        for (Mesh* mesh : m_Meshes)
            if (IsStillAlive(mesh, m_MeshIDs[mesh]))
                Object::DeleteObject(mesh);
        PhysicsTest::TearDown();
    }
    // Both lists may be empty. With no indices SetTriangles is not called at all, which leaves a
    // mesh that has no triangles yet.
    Mesh& MakeMesh(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices,
                   int32_t topology = kPrimitiveTriangles)
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        if (!indices.empty())
            mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0, topology);
        m_Meshes.push_back(mesh);
        m_MeshIDs[mesh] = mesh->GetInstanceID();
        return *mesh;
    }
    // A unit cube of 24 vertices, four per face as a render mesh splits them for normals.
    Mesh& MakeSplitCube()
    {
        std::vector<Vector3f> positions;
        std::vector<uint32_t> indices;
        // Three axes times two sides gives six faces, so 24 vertices and 36 indices, or 12
        // triangles.
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-0.5f, 0.5f})
            {
                // Taken before the corners are pushed, so it is the face's first vertex: 0, 4, 8
                // and so on up to 20.
                const uint32_t base = uint32_t(positions.size());
                for (int corner = 0; corner < 4; ++corner)
                {
                    // The three writes below fill every element, because axis, axis + 1 and axis +
                    // 2 modulo 3 are all different. For axis 2 they are p[2], p[0] and p[1].
                    float p[3];
                    p[axis] = side;
                    // Bit 0 of the corner number moves along the next axis and bit 1 along the one
                    // after, so corner 0 is (-, -), 1 is (+, -), 2 is (-, +) and 3 is (+, +).
                    p[(axis + 1) % 3] = (corner & 1) ? 0.5f : -0.5f;
                    p[(axis + 2) % 3] = (corner & 2) ? 0.5f : -0.5f;
                    positions.emplace_back(p[0], p[1], p[2]);
                }
                // The two triangles share the diagonal from corner 1 to corner 2.
                indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
            }
        return MakeMesh(positions, indices);
    }
    // Convexity is set before the mesh, so the mesh arrives at a collider that already knows which
    // kind of shape to make. The default position and parent give an unscaled collider at the
    // origin.
    MeshCollider& AddMeshCollider(const char* name, Mesh& mesh, const Vector3f& position = Vector3f(0, 0, 0),
                                  bool convex = false, GameObject* parent = nullptr)
    {
        MeshCollider& collider = Add<MeshCollider>(name, position, parent);
        collider.SetConvex(convex);
        collider.SetMesh(PPtr<Mesh>(&mesh));
        return collider;
    }
    // The cast is unchecked. It holds for a collider that is not convex and has its shape; a
    // convex one keeps a ConvexMesh behind the same pointer.
    static PhysicsKit::TriangleMesh& Triangles(const MeshCollider& collider)
    {
        return *static_cast<PhysicsKit::TriangleMesh*>(collider.GetKitMesh());
    }

private:
    std::vector<Mesh*> m_Meshes;
    std::map<Mesh*, int32_t> m_MeshIDs;
};

// A unit square in the plane y = 0. The indices {0, 1, 2, 2, 1, 3} cover it with two triangles,
// and vertex 1 at x = 1 is the one that shows scale and mirroring.
const std::vector<Vector3f> kQuad{Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1)};

TEST_F(MeshColliderTest, UnscaledCollidersShareTheMeshsCookedMeshAndKeepItOnCleanUp)
{
    Mesh& mesh = MakeSplitCube();
    MeshCollider& first = AddMeshCollider("first", mesh);
    // Only the position differs from the first collider. A position is not cooked into the
    // vertices, so both can use one cooked mesh.
    MeshCollider& second = AddMeshCollider("second", mesh, Vector3f(5, 0, 0));
    ASSERT_NE(first.GetShape(), nullptr);
    EXPECT_EQ(first.GetShape()->GetType(), PhysicsKit::kShapeMesh);
    EXPECT_TRUE(first.SharesCookedMesh());
    EXPECT_EQ(first.GetKitMesh(), second.GetKitMesh());
    EXPECT_EQ(first.GetKitMesh(), mesh.GetCookedTriangleMesh());
    // Counted with both colliders in place, so an unchanged count after the first one's Cleanup
    // shows that the shared mesh was not released under the second.
    const uint32_t meshes = GetPhysicsSDK()->GetNbTriangleMeshes();
    first.Cleanup();
    EXPECT_EQ(first.GetShape(), nullptr);
    EXPECT_EQ(GetPhysicsSDK()->GetNbTriangleMeshes(), meshes);
    EXPECT_NE(second.GetShape(), nullptr);
}

TEST_F(MeshColliderTest, ScaledAndMirroredCollidersCookPrivateMeshesAndReleaseThem)
{
    Mesh& mesh = MakeMesh(kQuad, {0, 1, 2, 2, 1, 3});
    // The unscaled collider comes first so that the mesh's shared cooked mesh already exists and
    // is part of the count taken below. What a scaled collider adds to it is then its private mesh
    // alone.
    MeshCollider& plain = AddMeshCollider("plain", mesh);
    const PhysicsKit::TriangleMesh& shared = Triangles(plain);
    PhysicsKit::Sdk& sdk = *GetPhysicsSDK();
    const uint32_t before = sdk.GetNbTriangleMeshes();
    struct Row
    {
        const char* what;
        Vector3f scale;
        float expectedX; // of vertex 1
        bool flipped;
    };
    // Vertex 1 of the quad is (1, 0, 0), so scale 2 takes its x to 2 and the mirror takes it to
    // -1.
    const Row rows[] = {{"doubled", Vector3f(2, 2, 2), 2.0f, false}, {"mirrored", Vector3f(-1, 1, 1), -1.0f, true}};
    for (const Row& row : rows)
    {
        GameObject& gameObject = Scene().MakeActive(row.what);
        // Scaled before the collider is added, so the first cook already sees the final scale.
        gameObject.QueryComponent<Transform>()->SetLocalScale(row.scale);
        MeshCollider& scaled = AddTo<MeshCollider>(gameObject);
        scaled.SetMesh(PPtr<Mesh>(&mesh));
        ASSERT_NE(scaled.GetShape(), nullptr) << row.what;
        EXPECT_FALSE(scaled.SharesCookedMesh()) << row.what;
        const PhysicsKit::TriangleMesh& own = Triangles(scaled);
        EXPECT_NE(&own, &shared);
        EXPECT_EQ(sdk.GetNbTriangleMeshes(), before + 1) << row.what;
        // The vertices are a flat run of floats, three to a vertex, so element 3 is the x of
        // vertex 1.
        EXPECT_EQ(own.GetVertices()[3], row.expectedX) << row.what;
        // A mirror swaps the second and third corner of every triangle.
        const uint32_t* triangle = own.GetTriangles();
        // Mirroring turns a triangle's winding round, and swapping two corners turns it back. The
        // first triangle {0, 1, 2} is therefore expected as {0, 2, 1} in the mirrored row.
        EXPECT_EQ(triangle[1], row.flipped ? 2u : 1u) << row.what;
        EXPECT_EQ(triangle[2], row.flipped ? 1u : 2u) << row.what;
        // Releasing inside the loop brings the count back to its start, which the next row's
        // "before + 1" relies on.
        scaled.Cleanup();
        EXPECT_EQ(sdk.GetNbTriangleMeshes(), before) << row.what;
    }
}

TEST_F(MeshColliderTest, StripsBecomeTrianglesAndOneTriangleIsCookedTwice)
{
    struct Row
    {
        const char* what;
        std::vector<uint32_t> indices;
        int32_t topology;
        std::vector<uint32_t> cooked;
    };
    // The strip 0 1 2 3 holds the triangles (0, 1, 2) and (1, 2, 3). Every second triangle of a
    // strip runs the other way round, so the second comes out as (2, 1, 3). The lone triangle
    // appears twice in the cooked mesh, with the same winding both times.
    const Row rows[] = {
        {"strip", {0, 1, 2, 3}, kPrimitiveTriangleStripDeprecated, {0, 1, 2, 2, 1, 3}},
        {"one triangle", {0, 1, 2}, kPrimitiveTriangles, {0, 1, 2, 0, 1, 2}},
    };
    for (const Row& row : rows)
    {
        Mesh& mesh = MakeMesh(kQuad, row.indices, row.topology);
        MemoryStream stream(nullptr, 0);
        ASSERT_TRUE(CookCollisionMesh(mesh, false, Matrix4x4f::identity, kNoScaleTransform, stream)) << row.what;
        // The comma expression rewinds the stream and then passes that same stream on as the
        // argument.
        PhysicsKit::TriangleMesh* cooked = GetPhysicsSDK()->CreateTriangleMesh((stream.Rewind(), stream));
        ASSERT_NE(cooked, nullptr) << row.what;
        // The indices are flat, three to a triangle, so the end of the range is three times the
        // triangle count. Comparing whole vectors checks the count, the order and the winding
        // together.
        EXPECT_EQ(std::vector<uint32_t>(cooked->GetTriangles(), cooked->GetTriangles() + 3 * cooked->GetNbTriangles()),
                  row.cooked)
            << row.what;
        // No collider holds this mesh, so the test has to release it.
        GetPhysicsSDK()->ReleaseTriangleMesh(*cooked);
    }
}

TEST_F(MeshColliderTest, ALineSubmeshIsRefusedWithTheMessage)
{
    Mesh& mesh = MakeMesh(kQuad, {0, 1, 1, 2}, kPrimitiveLines);
    // The capture has to exist before the collider is added, because the message is logged while
    // the collider takes the mesh.
    ovrintest::LogCapture log;
    MeshCollider& collider = AddMeshCollider("lines", mesh);
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_TRUE(log.HasMessageContaining("Failed to extract collision data: non-triangle mesh."));
}

TEST_F(MeshColliderTest, TheSplitCubeIsCookedFromItsEightPositions)
{
    Mesh& cube = MakeSplitCube();
    EXPECT_EQ(cube.GetVertexCount(), 24u);
    MeshCollider& triangles = AddMeshCollider("triangles", cube);
    // Each corner of the cube is shared by three faces, so the 24 vertices weld to 24 / 3 = 8.
    // Welding renumbers corners but drops no triangle, hence still 12.
    EXPECT_EQ(Triangles(triangles).GetNbVertices(), 8u);
    EXPECT_EQ(Triangles(triangles).GetNbTriangles(), 12u);
    MeshCollider& convex = AddMeshCollider("convex", cube, Vector3f(5, 0, 0), true);
    ASSERT_NE(convex.GetShape(), nullptr);
    EXPECT_EQ(convex.GetShape()->GetType(), PhysicsKit::kShapeConvex);
    const auto& hull = *static_cast<PhysicsKit::ConvexMesh*>(convex.GetKitMesh());
    EXPECT_EQ(hull.GetNbVertices(), 8u);
    // The cube runs from -0.5 to 0.5 on each axis, so its volume is 1.
    EXPECT_NEAR(hull.GetVolume(), 1.0f, 1e-6f);
}

TEST_F(MeshColliderTest, ConvexAndSmoothChangesMakeTheShapeAgainAndMeshDeletionReleasesIt)
{
    Mesh& cube = MakeSplitCube();
    MeshCollider& collider = AddMeshCollider("cube", cube);
    // The collider already has a triangle mesh shape here, so the change has to replace a live
    // shape with one of another type.
    collider.SetConvex(true);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetShape()->GetType(), PhysicsKit::kShapeConvex);
    collider.SetSmoothSphereCollisions(true);
    // An equality and not a bit test, so no other mesh flag may be set either.
    EXPECT_EQ(collider.GetShape()->GetMeshFlags(), uint32_t(PhysicsKit::kMeshSmoothSphereCollisions));
    // Loading again must keep the convex setting and not fall back to a triangle mesh.
    collider.AfterLoad(0);
    EXPECT_EQ(collider.GetShape()->GetType(), PhysicsKit::kShapeConvex);
    // The mesh is deleted while the collider still uses it. The collider outlives it and must end
    // up without a shape, and TearDown later skips this mesh by its id.
    Object::DeleteObject(&cube);
    EXPECT_EQ(collider.GetShape(), nullptr);
}

TEST_F(MeshColliderTest, AnEmptyMeshGivesNoShapeUntilItHasTriangles)
{
    Mesh& mesh = MakeMesh({}, {});
    MeshCollider& collider = AddMeshCollider("empty", mesh);
    EXPECT_EQ(collider.GetShape(), nullptr);
    mesh.SetVertices(kQuad.data(), 4);
    const uint32_t indices[] = {0, 1, 2, 2, 1, 3};
    mesh.SetTriangles(indices, 6, 0, kPrimitiveTriangles);
    // The collider is not given the mesh a second time. The shape is expected once the transform
    // has moved after the mesh got its triangles.
    collider.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 1, 0));
    EXPECT_NE(collider.GetShape(), nullptr);
}

TEST_F(MeshColliderTest, DegenerateHullsAndBadIndicesFailWithAnErrorNamingTheMesh)
{
    // Four equal points, four on a line and four in a plane: none of these sets encloses a volume,
    // so no hull can be made.
    const std::vector<std::vector<Vector3f>> hulls = {
        {Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f(1, 1, 1)},
        {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(3, 0, 0)},
        kQuad, // coplanar
    };
    for (const std::vector<Vector3f>& points : hulls)
    {
        // All six indices are in range for four points, so a failure comes from the points and not
        // from the indices.
        Mesh& mesh = MakeMesh(points, {0, 1, 2, 1, 2, 3});
        // Named before the collider is added, since the error quotes the mesh's name.
        mesh.SetName("flat");
        // A fresh capture for each point set, so an earlier set's message cannot satisfy the check
        // of a later one.
        ovrintest::LogCapture log;
        MeshCollider& collider = AddMeshCollider("degenerate", mesh, Vector3f(0, 0, 0), true);
        EXPECT_EQ(collider.GetShape(), nullptr);
        EXPECT_TRUE(log.HasMessageContaining("Could not cook the collision mesh of 'flat'"));
    }
    // The kit's own cooking checks what a damaged file could hand it.
    ovrintest::LogCapture log;
    const float points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // With three vertices the valid indices are 0 to 2, so 7 is out of range.
    const uint16_t beyond[] = {0, 1, 7};
    PhysicsKit::TriangleMeshDesc desc;
    desc.numVertices = 3;
    desc.numTriangles = 1;
    desc.points = points;
    desc.triangles = beyond;
    // Three 16-bit indices to a triangle make 6 bytes.
    desc.triangleStrideBytes = 6;
    desc.flags = PhysicsKit::kMesh16BitIndices;
    MemoryStream stream(nullptr, 0);
    EXPECT_FALSE(PhysicsKit::CookTriangleMesh(desc, stream));
    // The refusal left nothing behind in the stream, which is why the hull below can be handed the
    // same one.
    EXPECT_EQ(stream.GetWritePosition(), 0u);
    // The NaN is the y of the third point. With a 1 there the four points would form a proper
    // tetrahedron, so the NaN is the one thing wrong with them.
    const float nan[] = {0, 0, 0, 1, 0, 0, 0, NAN, 0, 0, 0, 1};
    PhysicsKit::ConvexMeshDesc hull;
    hull.numVertices = 4;
    hull.points = nan;
    EXPECT_FALSE(PhysicsKit::CookConvexMesh(hull, stream));
    // Nor does mesh creation take a stream that is not ours.
    MemoryStream junk(nullptr, 0);
    junk.StoreDword(0x31585643).StoreDword(100).StoreDword(100);
    EXPECT_EQ(GetPhysicsSDK()->CreateConvexMesh(junk), nullptr);
}

TEST_F(MeshColliderTest, TheMemoryStreamGrowsByItsRules)
{
    struct Row
    {
        const char* what;
        int stores;
        uint32_t size;
        uint32_t capacity;
    };
    // One store of 5000 bytes gets twice its size, 10000. Ten stores of 100 stay inside a first
    // block of 4096, one of exactly 4096 fills that block without growing it, and a second one
    // takes it to 8192.
    const Row rows[] = {{"one of 5000", 1, 5000, 10000}, {"ten of 100", 10, 100, 4096}, {"one of 4096", 1, 4096, 4096},
                        {"two of 4096", 2, 4096, 8192}};
    // As long as the largest row's store; the other rows use the front of it.
    const std::vector<uint8_t> bytes(5000, 7);
    for (const Row& row : rows)
    {
        MemoryStream stream(nullptr, 0);
        for (int i = 0; i < row.stores; ++i)
            stream.StoreBuffer(bytes.data(), row.size);
        EXPECT_EQ(stream.GetCapacity(), row.capacity) << row.what;
        // The write position counts stored bytes and not room: ten stores of 100 give 1000 while
        // the capacity is 4096.
        EXPECT_EQ(stream.GetWritePosition(), row.stores * row.size) << row.what;
    }
    MemoryStream stream(nullptr, 0);
    stream.StoreDword(42);
    EXPECT_EQ(stream.ReadDword(), 42u);
    // Reads stop at the capacity, not at what was written; past it the destination stays.
    std::vector<uint8_t> rest(4092, 9);
    // The dword took 4 bytes of a capacity of 4096, so 4092 more read exactly to the end. The
    // destination starts as nines, so a zero in it was really copied from the stream.
    stream.ReadBuffer(rest.data(), 4092);
    EXPECT_EQ(rest[0], 0); // never written: zero
    uint8_t tail[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The read position now stands at the capacity, so nothing is left to copy and the tail keeps
    // its 1.
    stream.ReadBuffer(tail, 8);
    EXPECT_EQ(tail[0], 1);
}

// qconvex's extreme points and volume of the point set.
bool QhullReference(const std::vector<Vector3f>& points, std::set<std::tuple<float, float, float>>& extremes,
                    double& volume)
{
    // The process id keeps test processes that run at the same time from sharing a file.
    const std::string input = "/tmp/ovrin-physics-qhull-" + std::to_string(::getpid()) + ".txt";
    FILE* file = std::fopen(input.c_str(), "w");
    if (file == nullptr)
        return false;
    // The input format is the dimension, the number of points and then one point per line. Nine
    // significant digits are enough to bring a float back exactly, so qconvex works on the same
    // values as the kit.
    std::fprintf(file, "3\n%zu\n", points.size());
    for (const Vector3f& p : points)
        std::fprintf(file, "%.9g %.9g %.9g\n", p.x, p.y, p.z);
    // Closed before qconvex starts, so buffered lines have reached the file it reads.
    std::fclose(file);
    FILE* output = ::popen(("qconvex Fx FS < " + input + " 2>/dev/null").c_str(), "r");
    if (output == nullptr)
        return false;
    std::string text;
    char buffer[4096];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), output)) > 0)
        text.append(buffer, read);
    // The shell starts even when qconvex is not installed, so popen succeeds then; the nonzero
    // exit status is what tells. The output was read to its end before this call.
    const int status = ::pclose(output);
    // Removed before the status is looked at, so a failed run leaves no file behind.
    std::remove(input.c_str());
    if (status != 0)
        return false;
    // "Fx": the count, then one index per line; "FS": "0" (no integers), then "2 area volume".
    std::istringstream in(text);
    size_t count = 0;
    in >> count;
    for (size_t i = 0; i < count; ++i)
    {
        size_t index;
        in >> index;
        // The coordinates are taken from the caller's points by index and not from printed text,
        // so they can be compared exactly.
        extremes.insert({points[index].x, points[index].y, points[index].z});
    }
    // Both integers and the area are read just to step over them to the volume.
    int integers, fields;
    double area;
    in >> integers >> fields >> area >> volume;
    // False if any of the reads failed, so short or unexpected output does not pass as a result.
    return bool(in);
}

TEST_F(MeshColliderTest, HullsHaveQconvexsVerticesAndVolume)
{
    // The fixed seed makes the generator give the same sequence in each run.
    std::mt19937 random(17);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    for (int round = 0; round < 5; ++round)
    {
        std::vector<Vector3f> points;
        for (int i = 0; i < 60; ++i)
            points.emplace_back(coordinate(random), coordinate(random), coordinate(random));
        std::set<std::tuple<float, float, float>> expected;
        double expectedVolume = 0;
        ASSERT_TRUE(QhullReference(points, expected, expectedVolume)) << "qconvex (qhull-bin) must be installed";
        PhysicsKit::ConvexMeshDesc desc;
        desc.numVertices = uint32_t(points.size());
        // The descriptor points into the vector, which has to stay unchanged until the cook is
        // done.
        desc.points = points.data();
        MemoryStream stream(nullptr, 0);
        ASSERT_TRUE(PhysicsKit::CookConvexMesh(desc, stream));
        stream.Rewind();
        PhysicsKit::ConvexMesh* hull = GetPhysicsSDK()->CreateConvexMesh(stream);
        ASSERT_NE(hull, nullptr);
        std::set<std::tuple<float, float, float>> vertices;
        for (uint32_t i = 0; i < hull->GetNbVertices(); ++i)
            vertices.insert({hull->GetVertices()[3 * i], hull->GetVertices()[3 * i + 1], hull->GetVertices()[3 * i + 2]});
        // Sets ignore the order in which the two sides list their vertices. The floats are
        // compared exactly, so the kit's hull has to keep input points as they are, without moving
        // or rounding them.
        EXPECT_EQ(vertices, expected) << "round " << round;
        EXPECT_NEAR(hull->GetVolume(), expectedVolume, 1e-5) << "round " << round;
        GetPhysicsSDK()->ReleaseConvexMesh(*hull);
    }
}

TEST_F(MeshColliderTest, ABoxRestsOnAMeshFloorAndRaysHitBothKinds)
{
    // A floor of 20 by 20 at y = 0, wound so that both triangles' normals point up.
    Mesh& floor = MakeMesh({Vector3f(-10, 0, -10), Vector3f(10, 0, -10), Vector3f(-10, 0, 10), Vector3f(10, 0, 10)},
                           {0, 2, 1, 1, 2, 3});
    AddMeshCollider("floor", floor);
    BoxCollider& box = AddBox("box", Vector3f(0, 2, 0));
    AddTo<Rigidbody>(box.GetGameObject());
    // Time for the box to drop from a centre at y = 2 and settle. A centre at 0.5 then means its
    // underside lies on the floor.
    for (int i = 0; i < 150; ++i)
        manager->FixedUpdate();
    EXPECT_NEAR(box.GetGameObject().QueryComponent<Transform>()->GetPosition().y, 0.5f, 0.03f);
    Mesh& cube = MakeSplitCube();
    MeshCollider& hull = AddMeshCollider("hull", cube, Vector3f(5, 3, 0), true);
    RaycastHit hit{};
    // The ray passes through the hull and the floor below it. The hull, centred at y = 3 with half
    // a unit above that, is nearer, so its top at 3.5 is the answer.
    ASSERT_TRUE(manager->RaycastClosest(Ray(Vector3f(5, 10, 0), Vector3f(0, -1, 0)), 100.0f, hit, ~0u));
    EXPECT_EQ(hit.collider, &hull);
    EXPECT_NEAR(hit.point.y, 3.5f, 1e-5f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
    // The hull spans x from 4.5 to 5.5, so a ray at x = 8 misses it and falls 10 units to the
    // floor.
    ASSERT_TRUE(manager->RaycastClosest(Ray(Vector3f(8, 10, 3), Vector3f(0, -1, 0)), 100.0f, hit, ~0u));
    EXPECT_EQ(hit.collider->GetGameObject().GetName(), std::string("floor"));
    EXPECT_NEAR(hit.distance, 10.0f, 1e-5f);
}

TEST_F(MeshColliderTest, RaysOnATriangleMeshGiveTheCookedTrianglesIndexAndBarycentricCoordinates)
{
    // Two quads side by side, four triangles; the mesh sits at (3, 1, -2), so the local frame shows.
    Mesh& mesh = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1),
                           Vector3f(2, 0, 1)},
                          {0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5});
    const Vector3f offset(3, 1, -2);
    MeshCollider& collider = AddMeshCollider("grid", mesh, offset);
    const PhysicsKit::TriangleMesh& cooked = Triangles(collider);
    ASSERT_EQ(cooked.GetNbTriangles(), 4u);
    // World position of one corner of a cooked triangle. It goes through the cooked mesh's own
    // indices, since faceID counts those triangles. Adding the offset is enough because the object
    // is neither turned nor scaled.
    const auto corner = [&](uint32_t face, int k) {
        const float* p = cooked.GetVertices() + 3 * cooked.GetTriangles()[3 * face + k];
        return Vector3f(p[0], p[1], p[2]) + offset;
    };
    struct Row
    {
        float x, z; // local, where the ray comes straight down
        uint32_t face;
    };
    // The left quad is split along x + z = 1 and the right one along x + z = 2. So (0.8, 0.8) with
    // sum 1.6 lies past the first diagonal, in face 1, and (1.2, 0.3) with sum 1.5 lies before the
    // second, in face 2. No ray lands on a shared edge, where two faces could answer.
    const Row rows[] = {
        {0.2f, 0.2f, 0}, {0.8f, 0.8f, 1}, {1.2f, 0.3f, 2}, {1.9f, 0.6f, 3}, {0.5f, 0.1f, 0}, {1.7f, 0.9f, 3},
    };
    for (const Row& row : rows)
    {
        RaycastHit hit{};
        ASSERT_TRUE(manager->RaycastClosest(Ray(offset + Vector3f(row.x, 5, row.z), Vector3f(0, -1, 0)), 100.0f, hit, ~0u))
            << row.x << ", " << row.z;
        EXPECT_EQ(hit.collider, &collider);
        EXPECT_EQ(hit.faceID, row.face) << row.x << ", " << row.z;
        const float u = hit.uv.x, v = hit.uv.y;
        EXPECT_GE(u, -1e-5f);
        EXPECT_GE(v, -1e-5f);
        EXPECT_LE(u + v, 1.0f + 1e-5f);
        // u weighs corner 1, v weighs corner 2 and corner 0 gets the rest. On face 0 with corners
        // 0, 3, 1, the ray at (0.5, 0.1) has u = 0.1 and v = 0.5. Swapping u and v would put the
        // rebuilt point somewhere else.
        const Vector3f rebuilt = corner(hit.faceID, 0) * (1.0f - u - v) + corner(hit.faceID, 1) * u + corner(hit.faceID, 2) * v;
        EXPECT_NEAR(rebuilt.x, hit.point.x, 1e-5f) << row.x << ", " << row.z;
        EXPECT_NEAR(rebuilt.y, hit.point.y, 1e-5f);
        EXPECT_NEAR(rebuilt.z, hit.point.z, 1e-5f) << row.x << ", " << row.z;
    }
    // From below, the same triangle; other shapes keep face 0.
    RaycastHit below{};
    // The same x and z as the row for face 3, but the ray meets the triangle's other side.
    ASSERT_TRUE(manager->RaycastClosest(Ray(offset + Vector3f(1.9f, -5, 0.6f), Vector3f(0, 1, 0)), 100.0f, below, ~0u));
    EXPECT_EQ(below.faceID, 3u);
    BoxCollider& box = AddBox("box", Vector3f(-5, 0, 0));
    RaycastHit onBox{};
    ASSERT_TRUE(manager->RaycastClosest(Ray(Vector3f(-5, 5, 0), Vector3f(0, -1, 0)), 100.0f, onBox, ~0u));
    EXPECT_EQ(onBox.collider, &box);
    EXPECT_EQ(onBox.faceID, 0u);
}
} // namespace
