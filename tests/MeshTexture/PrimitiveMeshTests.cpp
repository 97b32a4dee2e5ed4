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
    EXPECT_FALSE(PrimitiveMeshKindForResource("Capsule.fbx", kind));
}

// The light volumes enclose the shape the pre-pass lighting scales them to: every face plane at
// least 1 from the centre of the unit sphere (the coarse sphere the coarser), and the pyramid
// holding the unit cone from its apex at the origin to depth 1; faces wound outward.
TEST_F(PrimitiveMeshes, TheLightVolumesEncloseTheUnitSphereAndTheUnitSpotCone)
{
    const struct
    {
        const char* resource;
        PrimitiveMeshKind kind;
        uint32_t faces;
    } cases[] = {{"icosahedron.fbx", PrimitiveMeshKind::CoarseSphere, 20},
                 {"icosphere.fbx", PrimitiveMeshKind::FineSphere, 320},
                 {"pyramid.fbx", PrimitiveMeshKind::Pyramid, 6}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.resource);
        PrimitiveMeshKind named = PrimitiveMeshKind::Quad;
        ASSERT_TRUE(PrimitiveMeshKindForResource(c.resource, named));
        EXPECT_EQ(named, c.kind);
        Mesh* mesh = NewMesh();
        BuildPrimitiveMesh(*mesh, c.kind);
        EXPECT_EQ(mesh->GetIndexCount(), c.faces * 3);
        const StrideIterator<Vector3f> p = mesh->GetVertexData().MakeStrideIterator<Vector3f>(kVertexChannelPosition);
        std::vector<uint32_t> triangles;
        mesh->GetAllTriangles(triangles);
        const bool pyramid = c.kind == PrimitiveMeshKind::Pyramid;
        // Points the volume must hold: the sphere's poles and diagonals, the cone's rim at depth 1.
        std::vector<Vector3f> inside;
        for (int i = 0; i < 16; ++i)
        {
            const float a = float(i) * 0.3926991f;
            inside.push_back(pyramid ? Vector3f(std::cos(a) * 0.999f, std::sin(a) * 0.999f, 0.999f)
                                     : Normalize(Vector3f(std::cos(a), std::sin(a), float(i % 3) - 1.0f)));
        }
        const Vector3f centre = pyramid ? Vector3f(0, 0, 0.75f) : Vector3f(0, 0, 0);
        float nearest = 1e9f;
        for (size_t t = 0; t < triangles.size(); t += 3)
        {
            const Vector3f a = p[triangles[t]], b = p[triangles[t + 1]], cc = p[triangles[t + 2]];
            const Vector3f normal = Normalize(Cross(b - a, cc - a));
            ASSERT_GT(Dot(normal, a - centre), 0.0f) << t;
            if (!pyramid)
                nearest = std::min(nearest, Dot(normal, a));
            for (const Vector3f& point : inside)
                ASSERT_LE(Dot(normal, point - a), 1e-5f) << t;
        }
        if (c.kind == PrimitiveMeshKind::CoarseSphere)
            EXPECT_NEAR(nearest, 1.0f, 1e-3f);
        if (c.kind == PrimitiveMeshKind::FineSphere)
            EXPECT_GE(nearest, 1.0f);
    }
    // The fine sphere hugs the unit sphere closer than the coarse one.
    Mesh* coarse = NewMesh();
    Mesh* fine = NewMesh();
    BuildPrimitiveMesh(*coarse, PrimitiveMeshKind::CoarseSphere);
    BuildPrimitiveMesh(*fine, PrimitiveMeshKind::FineSphere);
    EXPECT_LT(fine->GetBounds().GetExtent().x, coarse->GetBounds().GetExtent().x);
}
}
