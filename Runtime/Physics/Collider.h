#pragma once
// Collider: the base of every 3D collider. It owns at most one kit shape and decides where it lives
// (on a static actor of its own while no rigid body carries it), keeps it in step with the
// transform, the layer (the shape's group), the trigger and enabled flags, the activation of the
// game object and the physic material, and answers bounds and closest-point queries. Each concrete
// type only describes its shape. Main thread.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

class PhysicMaterial;
class Rigidbody;
class Transform;

// Transform change mask bits the colliders read, and the one they add for their own geometry.
enum ColliderChangeMask : uint32_t
{
    kColliderPositionChanged = 1,
    kColliderRotationChanged = 2,
    kColliderScaleChanged = 8,
    kColliderParentChanged = 0x20,
    kColliderGeometryChanged = 0x80000000u,
};

// A rigid body's collision detection modes, as stored.
enum CollisionDetectionMode : int
{
    kCollisionDetectionDiscrete = 0,
    kCollisionDetectionContinuous = 1,
    kCollisionDetectionContinuousDynamic = 2,
};

class Collider : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(Collider, Component, 56)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    Collider(MemoryLabel label, ObjectCreationMode mode);
    ~Collider() override;

    // Releases the shape while the game object is missing, inactive or the collider disabled; else
    // re-applies material and trigger to a live shape and makes a missing one.
    void AfterLoad(int mode) override;
    void Deactivate(int mode) override;
    // A static actor's group from the collision messages its game object handles.
    void SupportedMessagesChanged(uint32_t mask) override;

    bool GetEnabled() const { return m_Enabled; }
    // Disabling releases the shape; enabling an active collider makes it.
    virtual void SetEnabled(bool enabled);
    virtual bool SupportsMaterial() const { return true; }
    bool GetIsTrigger() const { return m_IsTrigger; }
    // Trigger flags, and the ray-cast exclusion from the manager's setting at this moment.
    virtual void SetIsTrigger(bool trigger);
    // The shape's world box (center and extents); a zero box at the transform without a shape.
    virtual AABB GetBounds() const;
    // Builds the type's shape description and calls CreateWithShape; ignore is a body not to choose.
    virtual void Create(Rigidbody* ignore) = 0;
    // Pushes the scaled dimensions into the live shape.
    virtual void ApplyScale() = 0;
    // Releases shape, static actor and skeleton.
    virtual void Cleanup();
    virtual void Rebuild();
    virtual void TransformChanged(uint32_t changeMask);
    // Places the shape (or the static actor) where the transform is.
    virtual void SyncStaticPose();
    virtual PhysicsKit::CcdSkeleton* BuildCCDSkeleton(float scale)
    {
        (void)scale;
        return nullptr;
    }

    void SetMaterial(PPtr<PhysicMaterial> material);
    PPtr<PhysicMaterial> GetMaterialReference() const { return m_Material; }
    // The resolved material's kit index, 0 without one.
    uint16_t GetMaterialIndex() const;

    // Makes the shape when the game object is active and the collider enabled; the shape or null.
    PhysicsKit::Shape* EnsureCreated();
    void CreateIgnoringBody(Rigidbody* body);
    void ForceRecreate();
    void ApplyLayer();
    // The body's collision detection mode on the live shape: 0 discrete (no skeleton), 1
    // continuous against static geometry (a skeleton), 2 also against bodies (and the flag).
    void ApplyCollisionDetection(int mode);
    PhysicsKit::Shape* GetShape() const { return m_Shape; }

    // The nearest active rigid body on the game object or an ancestor, not ignore.
    Rigidbody* FindAttachedRigidbody(Rigidbody* ignore) const;
    // The body whose actor carries the shape; null without shape or on a static actor.
    Rigidbody* GetAttachedRigidbody() const;
    // The closest point of the shape's kit box to position, and its squared distance; the
    // transform's position without a shape.
    void ClosestPointOnBounds(const Vector3f& position, Vector3f& point, float& sqrDistance) const;

protected:
    // Trigger flags, user data, material and group into the description, the kit's validity test,
    // then the static actor. False (and no shape) when the kit refuses.
    bool CreateWithShape(PhysicsKit::ShapeDesc& desc, bool useMaterial, Rigidbody* ignore);
    // The shape's pose from the transform's rotation and the point it gives to center.
    void SyncStaticPoseWithCenter(const Vector3f& center);
    // Places the shape at a world pose: on a body relative to the body's transform (not to wherever
    // its actor is now), else by moving the shape or its whole static actor. A pose that is not
    // finite is refused with an error.
    void PlaceShape(const PhysicsKit::Pose& worldPose, bool moveStaticActor);
    // The step the primitives share: re-parenting check, static pose sync, and the scale.
    void PrimitiveTransformChanged(uint32_t changeMask);
    // The attached body spreads its mass again.
    void UpdateBodyMass();
    // A new skeleton for a shape on a continuous body (its size changed); nothing on a discrete one.
    void RefreshCCDSkeleton();
    // Logs the kit's refusal of a live value (not finite): the shape keeps its size.
    bool CheckLiveValue(bool finite) const;
    Transform* GetTransformPtr() const;
    // The transform's lossy world scale; (1, 1, 1) without a transform.
    Vector3f GetLossyScale() const;
    // The local bounds the fit step sizes a new collider to: the mesh filter's mesh, else (without
    // a mesh filter) the renderer's; false when there is neither or the filter has no mesh.
    bool FindFitBounds(AABB& bounds) const;
    // A skeleton through the SDK from points (x, y, z each) and index triples; null when refused.
    static PhysicsKit::CcdSkeleton* MakeCCDSkeleton(const float* points, uint32_t pointCount,
                                                    const uint32_t* triangles, uint32_t triangleCount);
    // Through the SDK; null is left alone.
    static void ReleaseCCDSkeleton(PhysicsKit::CcdSkeleton* skeleton);

    PPtr<PhysicMaterial> m_Material;
    PhysicsKit::Shape* m_Shape;
    bool m_IsTrigger;
    bool m_Enabled;
};

// Meta flags of the colliders' stored fields: a dimension shown in the inspector, and a vector.
constexpr uint32_t kMetaColliderDimension = 0x800;
constexpr uint32_t kMetaColliderVector = 0x200000;

// The messages whose handling a game object's supported-message mask records in these bits.
constexpr uint32_t kSupportsCollisionStay = 1;
constexpr uint32_t kSupportsCollisionEnterExit = 2;
constexpr uint32_t kSupportsDidVelocityChange = 32;

// The group of a static collider actor, from its game object's collision-message mask.
uint16_t ActorGroupForMessages(uint32_t mask);
PhysicsKit::Vec3 ToKit(const Vector3f& v);
PhysicsKit::Quat ToKit(const Quaternionf& q);
// Finite and within what the kit takes (PhysicsKit::IsUsableValue) on every axis.
bool IsFiniteVector(const Vector3f& v);
bool IsFinitePose(const Vector3f& position, const Quaternionf& rotation);

void RegisterClassCallbacks_Collider();
