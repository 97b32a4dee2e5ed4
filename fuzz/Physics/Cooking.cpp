// Vertex and index arrays from arbitrary bytes cooked by the kit (a hull, or triangles with 16- or
// 32-bit indices), the cooked bytes made into a mesh, a shape of it under a falling body, and one
// step. No input may crash or hand Bullet a non-finite value (the kit aborts on one here); a
// refused input writes nothing.

#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "fuzz/Physics/PhysicsFuzzStart.h"

#include <vector>

namespace
{
// The scene is made by the first input and shared by the later ones, so each run has to release
// the actors and mesh it adds.
PhysicsKit::Scene& StartOnce()
{
    static PhysicsKit::Scene* scene = [] {
        StartPhysicsForFuzzing();
        PhysicsKit::Scene* made = GetPhysicsSDK()->CreateScene(PhysicsKit::SceneDesc{});
        made->SetGravity({0, -10, 0});
        return made;
    }();
    return *scene;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PhysicsKit::Scene& scene = StartOnce();
    PhysicsKit::Sdk& sdk = *PhysicsKit::GetSdk();
    // Bit 0 picks hull or triangles. Bits 1 and 2 matter just for triangles: 3 cooks a hull, 6
    // cooks 16-bit triangles with flipped normals.
    const uint8_t kind = fuzzinput::Take<uint8_t>(data, size);
    const uint32_t vertexCount = fuzzinput::Take<uint16_t>(data, size) % 512;
    // The count runs from 0 to 511, so an empty vertex array is among the cases tried.
    std::vector<float> points(size_t(vertexCount) * 3);
    // A signed byte times 0.25 gives -32 to 31.75 in quarter steps. Points are finite, and the
    // coarse grid makes repeated and coplanar ones likely.
    for (float& value : points)
        value = float(fuzzinput::Take<int8_t>(data, size)) * 0.25f;
    const uint32_t triangleCount = fuzzinput::Take<uint8_t>(data, size);
    std::vector<uint32_t> indices32(size_t(triangleCount) * 3);
    std::vector<uint16_t> indices16(indices32.size());
    // The modulus lets an index pass the last vertex: 10 vertices give 0 to 11, where 10 and 11
    // name none. Adding 2 also avoids division by zero when there are no vertices. The largest
    // index is 512, so both arrays hold equal values.
    for (size_t i = 0; i < indices32.size(); ++i)
        indices16[i] = uint16_t(indices32[i] = fuzzinput::Take<uint16_t>(data, size) % (vertexCount + 2));
    MemoryStream stream(nullptr, 0);
    const bool convex = (kind & 1) != 0;
    bool cooked;
    if (convex)
    {
        PhysicsKit::ConvexMeshDesc desc;
        desc.numVertices = vertexCount;
        desc.points = points.data();
        cooked = PhysicsKit::CookConvexMesh(desc, stream);
    }
    else
    {
        PhysicsKit::TriangleMeshDesc desc;
        desc.numVertices = vertexCount;
        desc.numTriangles = triangleCount;
        desc.points = points.data();
        const bool sixteen = (kind & 2) != 0;
        desc.triangles = sixteen ? static_cast<const void*>(indices16.data()) : indices32.data();
        // Three indices of 2 or 4 bytes; the stride must agree with the index flag below.
        desc.triangleStrideBytes = sixteen ? 6 : 12;
        desc.flags = (sixteen ? PhysicsKit::kMesh16BitIndices : 0u) | ((kind & 4) != 0 ? PhysicsKit::kMeshFlipNormals : 0u);
        cooked = PhysicsKit::CookTriangleMesh(desc, stream);
    }
    fuzzinput::Require(cooked || stream.GetWritePosition() == 0);
    if (!cooked)
        return 0;
    stream.Rewind();
    void* mesh = convex ? static_cast<void*>(sdk.CreateConvexMesh(stream)) : static_cast<void*>(sdk.CreateTriangleMesh(stream));
    fuzzinput::Require(mesh != nullptr);
    PhysicsKit::ConvexShapeDesc hull;
    PhysicsKit::TriangleMeshShapeDesc triangles;
    // Just one of these two casts matches the mesh's real type. Later uses must pick by the same
    // convex flag.
    hull.mesh = static_cast<PhysicsKit::ConvexMesh*>(mesh);
    triangles.mesh = static_cast<PhysicsKit::TriangleMesh*>(mesh);
    PhysicsKit::ActorDesc ground;
    ground.shapes.push_back(convex ? static_cast<const PhysicsKit::ShapeDesc*>(&hull) : &triangles);
    PhysicsKit::Actor* floor = scene.CreateActor(ground);
    fuzzinput::Require(floor != nullptr);
    PhysicsKit::SphereShapeDesc ball;
    ball.radius = 0.5f;
    PhysicsKit::BodyDesc body;
    PhysicsKit::ActorDesc falling;
    // With radius 0.5 the ball spans heights 0.5 to 1.5, so it can start inside the cooked shape.
    falling.globalPose.position = {0, 1, 0};
    falling.body = &body;
    falling.shapes.push_back(&ball);
    PhysicsKit::Actor* faller = scene.CreateActor(falling);
    // A hull also rides on the moving body, sharing its mesh with the floor; a triangle mesh stays
    // on the floor alone. This comes before the mass update so that the added shape is counted.
    if (convex)
        faller->CreateShape(hull);
    faller->UpdateMassFromShapes(0.0f, 1.0f);
    scene.Simulate(0.02f);
    scene.FetchResults(true);
    PhysicsKit::RaycastHit hit;
    scene.RaycastClosestShape({0, 5, 0}, {0, -1, 0}, PhysicsKit::kAllShapes, hit, ~0u, 10.0f, PhysicsKit::kRaycastAll);
    // Both actors go before the mesh, because their shapes refer to it.
    scene.ReleaseActor(*faller);
    scene.ReleaseActor(*floor);
    if (convex)
        sdk.ReleaseConvexMesh(*hull.mesh);
    else
        sdk.ReleaseTriangleMesh(*triangles.mesh);
    return 0;
}
