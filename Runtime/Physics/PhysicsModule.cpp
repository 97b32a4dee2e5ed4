/*
 * Joins the physics layer to the engine in two ways: a registration function goes into the
 * engine's module table, and an IPhysics object serves callers that know nothing of colliders or
 * the kit. The IPhysics methods take plain Object references and void pointers, narrow them with
 * checked casts where the object model allows it, and answer a wrong type or a null with a neutral
 * result. Meshes, height fields and cooked streams cross this border untyped, so the caller must
 * hand each back to the release method that fits how it was made. One instance, held in s_Module,
 * exists between CreatePhysicsModule and DestroyPhysicsModule.
 */
#include "Runtime/Physics/PhysicsModule.h"

#include "Platform/PhysicsKit/PhysicsKit.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/IPhysics.h"
#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/MeshCooking.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/Physics/RaycastCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Physics/TerrainCollider.h"
#include "Runtime/Physics/WheelCollider.h"

// In the module's fixed order, the rigid body (54) first.
static void RegisterPhysicsModuleClasses(void* /*context*/)
{
    // Collider, Joint and Cloth come ahead of the specific colliders, joints and cloths; a class
    // added here should keep that relation.
    RegisterClassCallbacks_Rigidbody();
    RegisterClassCallbacks_PhysicsManager();
    RegisterClassCallbacks_Collider();
    RegisterClassCallbacks_Joint();
    RegisterClassCallbacks_HingeJoint();
    RegisterClassCallbacks_MeshCollider();
    RegisterClassCallbacks_BoxCollider();
    RegisterClassCallbacks_ConstantForce();
    RegisterClassCallbacks_PhysicMaterial();
    RegisterClassCallbacks_SphereCollider();
    RegisterClassCallbacks_CapsuleCollider();
    RegisterClassCallbacks_FixedJoint();
    RegisterClassCallbacks_RaycastCollider();
    RegisterClassCallbacks_CharacterController();
    RegisterClassCallbacks_CharacterJoint();
    RegisterClassCallbacks_SpringJoint();
    RegisterClassCallbacks_WheelCollider();
    RegisterClassCallbacks_ConfigurableJoint();
    RegisterClassCallbacks_Cloth();
    RegisterClassCallbacks_InteractiveCloth();
    RegisterClassCallbacks_ClothRenderer();
    RegisterClassCallbacks_SkinnedCloth();
    RegisterClassCallbacks_TerrainCollider();
}

void AddPhysicsModule()
{
    AddEngineModule(EngineModuleEntry{&RegisterPhysicsModuleClasses, nullptr});
}

namespace
{
// The layer as the rest of the engine sees it.
class PhysicsModule final : public IPhysics
{
public:
    Vector3f GetGravity() const override
    {
        // The manager may not be in its slot yet, or no longer; callers then read zero gravity
        // instead of failing.
        const PhysicsManager* manager = PeekPhysicsManager();
        return manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, 0.0f, 0.0f);
    }
    void SetCapsuleHeight(Object& capsule, float height) override
    {
        // An object that is no capsule is ignored without an error.
        if (CapsuleCollider* collider = ObjectCast<CapsuleCollider>(&capsule))
            collider->SetHeight(height);
    }
    void* ConvertCollision(void* contact) override
    {
        // The pointer is read as a Collision, such as the one DispatchContact keeps on its stack,
        // so conversion has to happen while that message is being handled. Without an installed
        // converter the result is null.
        CollisionConverter convert = GetCollisionConverter();
        return convert != nullptr && contact != nullptr ? convert(*static_cast<const Collision*>(contact)) : nullptr;
    }
    int32_t GetColliderMaterial(Object& collider) override
    {
        // Answers with the ID held in the reference, so the material itself is not needed here; 0
        // also stands for an object that is no collider.
        const Collider* found = ObjectCast<Collider>(&collider);
        return found != nullptr ? found->GetMaterialReference().GetInstanceID() : 0;
    }
    int32_t GetMeshColliderMesh(Object& meshCollider) override
    {
        const MeshCollider* found = ObjectCast<MeshCollider>(&meshCollider);
        return found != nullptr ? found->GetMeshReference().GetInstanceID() : 0;
    }
    // Forms: 0 a triangle mesh, 1 a convex mesh; the flag says the transform scales.
    void* CreateMeshFromCookedData(int form, void* cooked) override
    {
        // Every form other than 1 is read as a triangle mesh, here and in the cooking methods
        // below.
        return cooked != nullptr ? CreateMeshFromCookedStream(form == kConvexForm, *static_cast<MemoryStream*>(cooked))
                                 : nullptr;
    }
    // The flag tells ReleaseCollisionMesh which kind the untyped pointer is (true for convex). It
    // must agree with the form used at creation, since nothing in a void pointer reveals a
    // mismatch.
    void ReleaseTriangleMesh(void* mesh) override { ReleaseCollisionMesh(false, mesh); }
    void ReleaseConvexMesh(void* mesh) override { ReleaseCollisionMesh(true, mesh); }
    bool CookMesh(Object& mesh, int form, const Matrix4x4f& transform, bool flag, void* stream) override
    {
        // The output goes into a stream the caller supplies and keeps; false covers a failed cook
        // as well as a wrong object or a null stream.
        const Mesh* found = ObjectCast<Mesh>(&mesh);
        return found != nullptr && stream != nullptr &&
               CookCollisionMesh(*found, form == kConvexForm, transform, TypeOf(transform, flag),
                                 *static_cast<MemoryStream*>(stream));
    }
    void* CookAndCreateMesh(Object& mesh, int form, const Matrix4x4f& transform, bool flag) override
    {
        const Mesh* found = ObjectCast<Mesh>(&mesh);
        return found != nullptr ? CreateCollisionMesh(*found, form == kConvexForm, transform, TypeOf(transform, flag))
                                : nullptr;
    }
    void* CookMeshToData(Object& mesh, int form) override
    {
        // Takes no transform, unlike the two methods above. The new stream belongs to the caller,
        // who gives it back through ReleaseCookedData.
        const Mesh* found = ObjectCast<Mesh>(&mesh);
        return found != nullptr ? CookCollisionMeshToNewStream(*found, form == kConvexForm) : nullptr;
    }
    // The cast back is required: deleting through a void pointer is undefined and would skip the
    // stream's destructor. Null is fine.
    void ReleaseCookedData(void* cooked) override { delete static_cast<MemoryStream*>(cooked); }
    // The description is the kit's PhysicsKit::HeightFieldDesc; null without an SDK.
    void* CreateHeightField(const void* description) override
    {
        PhysicsKit::Sdk* sdk = PhysicsKit::GetSdk();
        return sdk != nullptr && description != nullptr
                   ? sdk->CreateHeightField(*static_cast<const PhysicsKit::HeightFieldDesc*>(description))
                   : nullptr;
    }
    void ReleaseHeightField(void* heightField) override
    {
        PhysicsKit::Sdk* sdk = PhysicsKit::GetSdk();
        // Once the SDK is gone the call does nothing, so a late release during shutdown does not
        // reach into the kit.
        if (sdk != nullptr && heightField != nullptr)
            sdk->ReleaseHeightField(*static_cast<PhysicsKit::HeightField*>(heightField));
    }
    void UpdateClothSource(Object& cloth, const uint8_t* vertices, const uint8_t* normals, const uint8_t* tangents,
                           int stride) override
    {
        // Other objects, including other kinds of cloth, are passed over; the type test is what
        // makes the static_cast below valid.
        if (cloth.IsDerivedFrom<SkinnedCloth>())
            static_cast<SkinnedCloth&>(cloth).SetSkinnedVertices(vertices, normals, tangents, stride);
    }

private:
    static constexpr int kConvexForm = 1;
    // A scaling transform as the non-uniform kind, mirrored when its determinant is negative.
    static int TypeOf(const Matrix4x4f& transform, bool scales)
    {
        // The flag decides alone: without it the matrix is not looked at, not even for mirroring.
        if (!scales)
            return kNoScaleTransform;
        // Determinant of the upper 3x3 part, expanded along its first row. A scale of (-1, 2, 3)
        // gives -1 * (2 * 3) = -6 and counts as mirrored; (-1, -1, 1) gives 1, because two flips
        // amount to a rotation.
        const float determinant = transform.Get(0, 0) * (transform.Get(1, 1) * transform.Get(2, 2) - transform.Get(1, 2) * transform.Get(2, 1)) -
                                  transform.Get(0, 1) * (transform.Get(1, 0) * transform.Get(2, 2) - transform.Get(1, 2) * transform.Get(2, 0)) +
                                  transform.Get(0, 2) * (transform.Get(1, 0) * transform.Get(2, 1) - transform.Get(1, 1) * transform.Get(2, 0));
        return kNonUniformScaleTransform | (determinant < 0.0f ? kMirrorTransform : 0);
    }
};

PhysicsModule* s_Module = nullptr;
}

void CreatePhysicsModule()
{
    // A repeated call keeps the existing instance and merely registers it again.
    if (s_Module == nullptr)
        s_Module = OVRIN_NEW(PhysicsModule, kMemPhysics)();
    SetIPhysics(s_Module);
}

void DestroyPhysicsModule()
{
    // Another IPhysics registered in the meantime stays in place. Unregistering comes before the
    // delete, so GetIPhysics never hands out the deleted object.
    if (GetIPhysics() == s_Module)
        SetIPhysics(nullptr);
    OVRIN_DELETE(s_Module, kMemPhysics);
    // Lets a later CreatePhysicsModule build a new instance.
    s_Module = nullptr;
}
