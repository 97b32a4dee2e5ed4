#include "Runtime/Physics/MeshCollider.h"

#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Matrix3x3.h"
#include "Runtime/Physics/MeshCooking.h"
#include "Runtime/Physics/Rigidbody.h"

#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(MeshCollider)

namespace
{
void OnMeshDeleted(Object* receiver, int, MessageData&)
{
    static_cast<MeshCollider*>(receiver)->Cleanup();
}

void InitializeMeshColliderClass()
{
    if (MessageRegistry* registry = MessageRegistry::Get())
        registry->RegisterHandler(MeshCollider::kClassID, kMsgOnDidModifyMeshDelete, &OnMeshDeleted, 0);
}

// The transform's scale and shear in its own rotated frame, and its transform type.
int ScaleDelta(const Transform& transform, Matrix4x4f& scale)
{
    const Vector3f lossy = transform.GetLossyScale();
    int type = kNoScaleTransform;
    const float ax = std::fabs(lossy.x), ay = std::fabs(lossy.y), az = std::fabs(lossy.z);
    if (ax != 1.0f || ay != 1.0f || az != 1.0f)
        type = ax == ay && ay == az ? kUniformScaleTransform : kNonUniformScaleTransform;
    if (lossy.x * lossy.y * lossy.z < 0.0f)
        type |= kMirrorTransform;
    scale = Matrix4x4f::identity;
    if (type == kNoScaleTransform)
        return type;
    Matrix3x3f rotation;
    QuaternionToMatrix3x3(transform.GetRotation(), rotation);
    const Matrix3x3f delta = rotation.Transpose() * transform.GetWorldRotationAndScale3x3();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            scale.Get(row, column) = delta.Get(row, column);
    return type;
}
} // namespace

MeshCollider::MeshCollider(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_SmoothSphereCollisions(false), m_Convex(false), m_SharesCookedMesh(false),
      m_BuiltFromMesh(0), m_MeshUserNode(this)
{
}

MeshCollider::~MeshCollider()
{
    MeshCollider::Cleanup();
}

template <class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions", 0);
    transfer.Transfer(m_Convex, "m_Convex", 0);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh", 0);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(MeshCollider)

void* MeshCollider::GetKitMesh() const
{
    if (m_Shape == nullptr)
        return nullptr;
    return m_Shape->GetType() == PhysicsKit::kShapeConvex ? static_cast<void*>(m_Shape->GetConvexMesh())
                                                          : static_cast<void*>(m_Shape->GetTriangleMesh());
}

void MeshCollider::Create(Rigidbody* ignore)
{
    if (m_Shape != nullptr)
        Cleanup();
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr)
    {
        m_BuiltFromMesh = 0;
        return;
    }
    m_BuiltFromMesh = mesh->GetInstanceID();
    const Transform* transform = GetTransformPtr();
    if (mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0 || transform == nullptr)
        return;
    Matrix4x4f scale;
    const int type = ScaleDelta(*transform, scale);
    void* cooked;
    if (type != kNoScaleTransform || mesh->GetCollisionData().IsDirty())
    {
        m_SharesCookedMesh = false;
        cooked = CreateCollisionMesh(*mesh, m_Convex, scale, type);
    }
    else
    {
        m_SharesCookedMesh = true;
        cooked = m_Convex ? mesh->GetCookedConvexMesh() : mesh->GetCookedTriangleMesh();
    }
    if (cooked == nullptr)
        return;
    m_MeshUserNode.RemoveFromList();
    mesh->AddUser(m_MeshUserNode);
    CreateMeshShape(cooked, ignore);
    // A private mesh no shape took is ours to release.
    if (m_Shape == nullptr && !m_SharesCookedMesh)
        ReleaseCollisionMesh(m_Convex, cooked);
}

void MeshCollider::CreateMeshShape(void* kitMesh, Rigidbody* ignore)
{
    if (kitMesh == nullptr)
        return;
    const uint32_t flags = m_SmoothSphereCollisions ? PhysicsKit::kMeshSmoothSphereCollisions : 0u;
    if (m_Convex)
    {
        PhysicsKit::ConvexShapeDesc desc;
        desc.mesh = static_cast<PhysicsKit::ConvexMesh*>(kitMesh);
        desc.meshFlags = flags;
        CreateWithShape(desc, true, ignore);
        return;
    }
    PhysicsKit::TriangleMeshShapeDesc desc;
    desc.mesh = static_cast<PhysicsKit::TriangleMesh*>(kitMesh);
    desc.meshFlags = flags;
    CreateWithShape(desc, true, ignore);
}

void MeshCollider::Cleanup()
{
    m_MeshUserNode.RemoveFromList();
    if (m_Shape == nullptr)
        return;
    const bool convex = m_Shape->GetType() == PhysicsKit::kShapeConvex;
    void* kitMesh = GetKitMesh();
    Collider::Cleanup();
    if (!m_SharesCookedMesh)
        ReleaseCollisionMesh(convex, kitMesh);
}

void MeshCollider::Rebuild()
{
    if (m_Shape == nullptr)
        return;
    void* kitMesh = GetKitMesh();
    Collider::Cleanup();
    CreateMeshShape(kitMesh, nullptr);
}

void MeshCollider::ApplyScale()
{
    Create(nullptr);
}

void MeshCollider::TransformChanged(uint32_t changeMask)
{
    Collider::TransformChanged(changeMask);
    if (m_Shape == nullptr)
    {
        // A mesh that was missing or empty is tried again.
        if (IsActiveInHierarchy() && GetEnabled())
            Create(nullptr);
        return;
    }
    SyncStaticPose();
    if (GetAttachedRigidbody() != nullptr &&
        (GetAttachedRigidbody()->GetGameObjectPtr() != GetGameObjectPtr() || (changeMask & kColliderScaleChanged) != 0))
        UpdateBodyMass();
    if ((changeMask & kColliderScaleChanged) != 0)
        ApplyScale();
}

void MeshCollider::AfterLoad(int mode)
{
    if (m_Shape != nullptr && m_Convex != (m_Shape->GetType() == PhysicsKit::kShapeConvex))
        Create(nullptr);
    if (m_Shape != nullptr && ((m_Shape->GetMeshFlags() & PhysicsKit::kMeshSmoothSphereCollisions) != 0) != m_SmoothSphereCollisions)
        Create(nullptr);
    if (m_Shape != nullptr)
        SetMesh(m_Mesh);
    Super::AfterLoad(mode);
}

void MeshCollider::SetMesh(PPtr<Mesh> mesh)
{
    if (mesh.GetInstanceID() == m_BuiltFromMesh)
        return;
    m_Mesh = mesh;
    if (GetGameObjectPtr() != nullptr && IsActiveInHierarchy())
        Create(nullptr);
}

void MeshCollider::SetConvex(bool convex)
{
    m_Convex = convex;
    if (m_Shape != nullptr)
        Create(nullptr);
}

void MeshCollider::SetSmoothSphereCollisions(bool smooth)
{
    m_SmoothSphereCollisions = smooth;
    if (m_Shape != nullptr)
        Create(nullptr);
}

void MeshCollider::Reset()
{
    Super::Reset();
    const MeshFilter* filter = QueryComponent<MeshFilter>();
    if (filter != nullptr && m_Mesh.GetInstanceID() == 0 && filter->GetSharedMeshPPtr().GetInstanceID() != 0)
    {
        m_Mesh = filter->GetSharedMeshPPtr();
        if (IsActiveInHierarchy())
            Create(nullptr);
    }
    m_SmoothSphereCollisions = false;
    m_Convex = false;
}

void RegisterClassCallbacks_MeshCollider()
{
    RegisterClassCallbacks(MeshCollider::kClassID, &MeshCollider::RegisterClass, &InitializeMeshColliderClass, nullptr,
                           nullptr);
}
