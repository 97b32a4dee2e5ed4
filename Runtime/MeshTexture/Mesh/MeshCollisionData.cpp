/*
 * Keeps a mesh's physics forms in two untyped fields that hold either finished forms or cooked
 * data, with one flag telling which for both at once. A mesh read fills them with cooked data, and
 * the load step or the first request turns that data into forms. A getter whose field is still
 * empty after that cooks from the mesh itself.
 */
#include "Runtime/MeshTexture/Mesh/MeshCollisionData.h"

#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/BaseClasses/IPhysics.h"

#include <utility>

namespace
{
constexpr int kTriangleMeshForm = 0;
constexpr int kConvexMeshForm = 1;
constexpr int kUsageConvex = 2;
constexpr int kUsageTriangles = 4;
}

void MeshCollisionData::Release()
{
    IPhysics* physics = GetIPhysics();
    for (void** field : {&m_TriangleMesh, &m_ConvexMesh})
    {
        if (*field != nullptr && physics != nullptr)
        {
            // The flag picks the release call, so it is cleared only after both fields have been
            // handled.
            if (m_HoldsCookedData)
                physics->ReleaseCookedData(*field);
            else if (field == &m_TriangleMesh)
                physics->ReleaseTriangleMesh(*field);
            else
                physics->ReleaseConvexMesh(*field);
        }
        *field = nullptr;
    }
    m_HoldsCookedData = false;
}

void MeshCollisionData::MarkDirty()
{
    if (m_ConvexMesh != nullptr || m_TriangleMesh != nullptr)
        m_Dirty = true;
}

void* MeshCollisionData::GetTriangleMesh(Mesh& mesh)
{
    MakeFormsFromCookedData();
    IPhysics* physics = GetIPhysics();
    if (m_TriangleMesh == nullptr && physics != nullptr)
        m_TriangleMesh = physics->CookAndCreateMesh(mesh, kTriangleMeshForm, Matrix4x4f::identity, false);
    return m_TriangleMesh;
}

void* MeshCollisionData::GetConvexMesh(Mesh& mesh)
{
    MakeFormsFromCookedData();
    IPhysics* physics = GetIPhysics();
    if (m_ConvexMesh == nullptr && physics != nullptr)
        m_ConvexMesh = physics->CookAndCreateMesh(mesh, kConvexMeshForm, Matrix4x4f::identity, false);
    return m_ConvexMesh;
}

void MeshCollisionData::HandleMeshEvent(Mesh& mesh)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    // A mesh read again drops what it had: forms of the old contents or data never loaded.
    Release();
    // Usage 6 cooks both forms, 2 the convex one alone, 0 neither; a field left null is skipped on
    // conversion and cooked on first request.
    const int usage = mesh.GetMeshUsageFlags();
    if ((usage & kUsageTriangles) != 0)
        m_TriangleMesh = physics->CookMeshToData(mesh, kTriangleMeshForm);
    if ((usage & kUsageConvex) != 0)
        m_ConvexMesh = physics->CookMeshToData(mesh, kConvexMeshForm);
    m_HoldsCookedData = m_TriangleMesh != nullptr || m_ConvexMesh != nullptr;
}

void MeshCollisionData::OnMeshModified(int mode)
{
    if ((m_TriangleMesh != nullptr || m_ConvexMesh != nullptr) && (mode & 1) == 0)
        m_Dirty = true;
    if ((mode & 2) != 0)
        MakeFormsFromCookedData();
    else if (m_HoldsCookedData)
        Release(); // a load step that does not take them: cooked again on first use
}

void MeshCollisionData::MakeFormsFromCookedData()
{
    IPhysics* physics = GetIPhysics();
    if (!m_HoldsCookedData || physics == nullptr)
        return;
    // Both fields convert together because they share the flag. A conversion that yields null
    // leaves its field empty, so the next getter call tries to cook that form from the mesh.
    m_HoldsCookedData = false;
    for (auto [field, form] : {std::pair{&m_TriangleMesh, kTriangleMeshForm}, std::pair{&m_ConvexMesh, kConvexMeshForm}})
        if (*field != nullptr)
        {
            // The cooked pointer is kept aside because the field is overwritten before the data is
            // released.
            void* cooked = *field;
            *field = physics->CreateMeshFromCookedData(form, cooked);
            physics->ReleaseCookedData(cooked);
        }
}
