// The built-in primitive meshes: sizes, unit normals that agree with each triangle's winding, and
// the default-resources names they stand for.

#include "tests/MeshTexture/MeshTestSupport.h"
#include "tools/PrimitiveMeshes/PrimitiveMeshes.h"

#include <cmath>

namespace
{
using PrimitiveMeshes = meshtest::MeshTest;

TEST_F(PrimitiveMeshes, EachIsItsSizeWithNormalsThatFaceOut)
{
    const struct
    {
        PrimitiveMeshKind kind;
        const char* name;
        uint32_t vertices, indices;
        Vector3f extent;
    } cases[] = {
        {PrimitiveMeshKind::Cube, "Cube", 24, 36, {0.5f, 0.5f, 0.5f}},
        {PrimitiveMeshKind::Sphere, "Sphere", 25 * 17, 6 * 24 * 15, {0.5f, 0.5f, 0.5f}},
        {PrimitiveMeshKind::Plane, "Plane", 121, 600, {5, 0, 5}},
        {PrimitiveMeshKind::Quad, "Quad", 4, 6, {0.5f, 0.5f, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* mesh = NewMesh();
        BuildPrimitiveMesh(*mesh, c.kind);
        EXPECT_STREQ(mesh->GetName(), c.name);
        EXPECT_EQ(mesh->GetVertexCount(), c.vertices);
        EXPECT_EQ(mesh->GetIndexCount(), c.indices);
        EXPECT_EQ(mesh->GetAvailableChannels(), 0x0bu);
        EXPECT_NEAR(Magnitude(mesh->GetBounds().GetExtent() - c.extent), 0.0f, 1e-5f);
        EXPECT_NEAR(Magnitude(mesh->GetBounds().GetCenter()), 0.0f, 1e-5f);
        // Every triangle's face normal points the way its vertices' normals do.
        const VertexData& data = mesh->GetVertexData();
        const StrideIterator<Vector3f> p = data.MakeStrideIterator<Vector3f>(kVertexChannelPosition);
        const StrideIterator<Vector3f> n = data.MakeStrideIterator<Vector3f>(kVertexChannelNormal);
        std::vector<uint32_t> triangles;
        mesh->GetAllTriangles(triangles);
        for (size_t t = 0; t < triangles.size(); t += 3)
        {
            const uint32_t a = triangles[t], b = triangles[t + 1], cc = triangles[t + 2];
            const Vector3f face = Cross(p[b] - p[a], p[cc] - p[a]);
            ASSERT_GT(Dot(face, n[a] + n[b] + n[cc]), 0.0f) << t;
        }
        for (uint32_t v = 0; v < mesh->GetVertexCount(); ++v)
            ASSERT_NEAR(Magnitude(n[v]), 1.0f, 1e-5f) << v;
    }
}

TEST_F(PrimitiveMeshes, DefaultResourceNamesNameTheirPrimitive)
{
    PrimitiveMeshKind kind = PrimitiveMeshKind::Quad;
    EXPECT_TRUE(PrimitiveMeshKindForResource("Cube.fbx", kind));
    EXPECT_EQ(kind, PrimitiveMeshKind::Cube);
    EXPECT_TRUE(PrimitiveMeshKindForResource("New-Plane.fbx", kind));
    EXPECT_EQ(kind, PrimitiveMeshKind::Plane);
    EXPECT_FALSE(PrimitiveMeshKindForResource("pyramid.fbx", kind));
}
}
