// The mesh's collision forms through a recording physics layer: made on first use, cooked data
// prepared while reading and turned into forms at the load step, stale after geometry changes.

#include "Runtime/ObjectModel/BaseClasses/IPhysics.h"
#include "tests/MeshTexture/MeshTestSupport.h"

#include <string>
#include <vector>

namespace
{
// Records each call by name instead of doing physics work, so a test can compare the whole
// sequence. Only CookAndCreateMesh looks at cookSucceeds; the other two creating calls return a
// pointer regardless.
class RecordingPhysics : public IPhysics
{
public:
    void* CookAndCreateMesh(Object&, int form, const Matrix4x4f&, bool) override
    {
        // The form number is part of the entry: a request for the triangle mesh shows up as 0, one
        // for the convex mesh as 1.
        calls.push_back("CookAndCreateMesh " + std::to_string(form));
        return cookSucceeds ? Next() : nullptr;
    }
    void* CookMeshToData(Object&, int form) override
    {
        calls.push_back("CookMeshToData " + std::to_string(form));
        return Next();
    }
    void* CreateMeshFromCookedData(int form, void*) override
    {
        calls.push_back("CreateMeshFromCookedData " + std::to_string(form));
        return Next();
    }
    void ReleaseCookedData(void*) override { calls.push_back("ReleaseCookedData"); }
    void ReleaseTriangleMesh(void*) override { calls.push_back("ReleaseTriangleMesh"); }
    void ReleaseConvexMesh(void*) override { calls.push_back("ReleaseConvexMesh"); }

    // Hands out the addresses of the eight slots in turn, so neighbouring results differ and a
    // kept form can be told from a newly made one. The ninth call returns the first slot again.
    // The pointers serve as identities; the ints behind them are not used.
    void* Next() { return &handles[next++ % 8]; }
    std::vector<std::string> calls;
    bool cookSucceeds = true;
    int handles[8] = {};
    int next = 0;
};

class MeshCollision : public meshtest::MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        m_Previous = GetIPhysics();
        SetIPhysics(&physics);
    }
    void TearDown() override
    {
        // The recorder stays installed during the base teardown, so anything released there still
        // reaches it. It must be replaced before the fixture goes, because it is a member of the
        // fixture.
        MeshTest::TearDown();
        SetIPhysics(m_Previous);
    }
    Mesh* Triangle()
    {
        Mesh* mesh = NewMesh();
        const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        const uint32_t indices[3] = {0, 1, 2};
        mesh->SetVertices(positions, 3);
        EXPECT_TRUE(mesh->SetTriangles(indices, 3, 0, kPrimitiveTriangles));
        return mesh;
    }
    std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        // The swap empties the recorder, so each check sees only the calls made since the previous
        // one.
        calls.swap(physics.calls);
        return calls;
    }

    RecordingPhysics physics;

private:
    IPhysics* m_Previous = nullptr;
};
using CallList = std::vector<std::string>;

TEST_F(MeshCollision, FormsAreMadeOnFirstUseAndGoStaleWithTheGeometry)
{
    Mesh* mesh = Triangle();
    physics.cookSucceeds = false;
    // A failed cook gives null and is not remembered: the next request cooks again, which is why
    // form 0 appears twice in the list below.
    EXPECT_EQ(mesh->GetCookedTriangleMesh(), nullptr);
    physics.cookSucceeds = true;
    void* triangles = mesh->GetCookedTriangleMesh();
    EXPECT_NE(triangles, nullptr);
    EXPECT_EQ(mesh->GetCookedTriangleMesh(), triangles);
    EXPECT_NE(mesh->GetCookedConvexMesh(), nullptr);
    EXPECT_EQ(Calls(), (CallList{"CookAndCreateMesh 0", "CookAndCreateMesh 0", "CookAndCreateMesh 1"}));
    EXPECT_FALSE(mesh->GetCollisionData().IsDirty());

    // Normals do not change the shape; positions do.
    const Vector3f normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh->SetNormals(normals, 3);
    EXPECT_FALSE(mesh->GetCollisionData().IsDirty());
    const Vector3f moved[3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    mesh->SetVertices(moved, 3);
    EXPECT_TRUE(mesh->GetCollisionData().IsDirty());

    // Each form is released exactly once between the previous look and this one, the triangle form
    // first.
    mesh->ReleaseOwnedResources();
    EXPECT_EQ(Calls(), (CallList{"ReleaseTriangleMesh", "ReleaseConvexMesh"}));
}

TEST_F(MeshCollision, ReadingPreparesCookedDataTheLoadStepTurnsIntoForms)
{
    Mesh* source = Triangle();
    // Bit 4 asks for form 0 and bit 2 for form 1; the next test sets 4 alone and gets form 0 only.
    source->SetMeshUsageFlags(2 | 4);
    const std::vector<uint8_t> bytes = Write(*source);
    Mesh* read = NewMesh();
    ReadObjectFromBuffer(*read, bytes, 0);
    // Reading stops at cooked data; no form is created until the load step.
    EXPECT_EQ(Calls(), (CallList{"CookMeshToData 0", "CookMeshToData 1"}));
    read->AfterLoad(2 | 1);
    EXPECT_EQ(Calls(), (CallList{"CreateMeshFromCookedData 0", "ReleaseCookedData", "CreateMeshFromCookedData 1",
                                 "ReleaseCookedData"}));
    EXPECT_FALSE(read->GetCollisionData().IsDirty());
    // A clone prepares nothing.
    Mesh* clone = NewMesh();
    // The source still carries both usage flags, so a plain read would have cooked twice here.
    ReadObjectFromBuffer(*clone, Write(*source, kTransferObjectCopy), kTransferObjectCopy);
    EXPECT_EQ(Calls(), CallList{});
}

TEST_F(MeshCollision, CookedDataNotTurnedIntoFormsAreReleasedAsCookedData)
{
    Mesh* source = Triangle();
    source->SetMeshUsageFlags(4);
    const std::vector<uint8_t> bytes = Write(*source);
    struct Row
    {
        const char* what;
        void (*after)(Mesh&);
        // What the step itself must cause, counted from just after the read.
        CallList calls;
        CallList released; // when the mesh goes afterwards
    };
    const Row rows[] = {
        {"a load step without the bit", [](Mesh& mesh) { mesh.AfterLoad(0); }, {"ReleaseCookedData"}, {}},
        {"released before the load step", [](Mesh& mesh) { mesh.ReleaseOwnedResources(); }, {"ReleaseCookedData"}, {}},
        {"read again", [](Mesh& mesh) { ReadObjectFromBuffer(mesh, Write(mesh), 0); },
         {"ReleaseCookedData", "CookMeshToData 0"}, {"ReleaseCookedData"}},
        {"a form asked for before the load step", [](Mesh& mesh) { mesh.GetCookedTriangleMesh(); },
         {"CreateMeshFromCookedData 0", "ReleaseCookedData"}, {"ReleaseTriangleMesh"}},
    };
    for (const Row& row : rows)
    {
        Mesh* read = NewMesh();
        ReadObjectFromBuffer(*read, bytes, 0);
        EXPECT_EQ(Calls(), CallList{"CookMeshToData 0"}) << row.what;
        row.after(*read);
        EXPECT_EQ(Calls(), row.calls) << row.what;
        // The last release shows what the mesh still owned: nothing after the first two rows, the
        // newly cooked data after the second read, and a finished triangle form after the early
        // request.
        read->ReleaseOwnedResources();
        EXPECT_EQ(Calls(), row.released) << row.what;
    }
}
}
