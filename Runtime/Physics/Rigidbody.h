#pragma once
// Rigidbody: makes its game object a dynamic or kinematic body of the physics kit. It owns one kit
// actor with a body, in the main scene while the game object is active and in the inactive scene
// otherwise; the colliders of its game object and of children with no closer body put their shapes
// on that actor. It keeps the stored settings, pushes them into the kit, and keeps actor and
// transform in step: the manager writes simulated poses back (parents first, through its depth
// lists), transform changes are pushed into the actor here. Main thread.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"

class Collider;

// The kit's force modes, as scripts give them.
enum class ForceMode
{
    kForce = 0,
    kImpulse = 1,
    kVelocityChange = 2,
    kAcceleration = 5,
};

// The interpolation modes of m_Interpolate.
enum RigidbodyInterpolation : uint8_t
{
    kInterpolateNone = 0,
    kInterpolate = 1,
    kExtrapolate = 2,
};

class Rigidbody : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(Rigidbody, Component, 54)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    Rigidbody(MemoryLabel label, ObjectCreationMode mode);
    ~Rigidbody() override;

    // Makes the actor in the scene of the game object's activity, pushes every stored field into it
    // and links the depth list; a new actor in the main scene takes over the colliders below it.
    void AfterLoad(int mode) override;
    void Reset() override;
    // A mass not above 1e-7 becomes 1e-7.
    void CheckConsistency() override;
    // The actor's group from the collision messages the game object handles.
    void SupportedMessagesChanged(uint32_t mask) override;
    // Parks the actor in the inactive scene, keeping its state.
    void Deactivate(int mode) override;

    // Setters store the value, then talk to the kit. A mass or drag that is not finite is refused
    // with an error and the old value kept.
    void SetMass(float mass);
    float GetMass() const;
    void SetDrag(float drag);
    float GetDrag() const { return m_Drag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetUseGravity(bool value);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetIsKinematic(bool value);
    bool GetIsKinematic() const { return m_IsKinematic; }
    // Only bits 1..6 are kept; clearing one that was set wakes the body.
    void SetConstraints(int constraints);
    int GetConstraints() const { return m_Constraints; }
    void SetCollisionDetectionMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetInterpolation(uint8_t mode);
    uint8_t GetInterpolation() const { return m_Interpolate; }

    // Pose and motion of the actor; with no actor the transform's pose and zero motion.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    // Nothing on a kinematic body; relative forms act along the body's own axes.
    void AddForce(const Vector3f& force, ForceMode mode = ForceMode::kForce);
    void AddRelativeForce(const Vector3f& force, ForceMode mode = ForceMode::kForce);
    void AddTorque(const Vector3f& torque, ForceMode mode = ForceMode::kForce);
    void AddRelativeTorque(const Vector3f& torque, ForceMode mode = ForceMode::kForce);
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();
    // The actor's pose from the transform's world position and rotation.
    void SyncPoseFromTransform();

    // Spreads the mass over the actor's shapes again (a collider came, went or changed size).
    void UpdateMassDistribution() { SetMass(m_Mass); }
    PhysicsKit::Actor* GetActor() const { return m_Actor; }
    bool IsInMainScene() const { return m_InMainScene; }
    // Makes the actor in the main scene (active) or the inactive scene, moving an existing one.
    void CreateActor(bool active);
    // Releases the actor; recreateColliders lets its colliders find another body or go static.
    void ReleaseActor(bool recreateColliders);
    void UpdateDepthList();
    void OnTransformChanged(uint32_t mask);

    // What the manager's write-back and interpolation use.
    bool PoseFollowsTransform() const { return m_PoseFollowsTransform; }
    ListNode<Rigidbody>& GetDepthNode() { return m_DepthNode; }
    struct InterpolationRecord
    {
        Vector3f previousPosition{0, 0, 0};
        Quaternionf previousRotation{0, 0, 0, 1};
        bool teleported = true;
    };
    InterpolationRecord& GetInterpolationRecord() { return m_Interpolation; }
    ListNode<Rigidbody>& GetInterpolationNode() { return m_InterpolationNode; }

private:
    void UpdateInterpolationRecord();
    void MarkTeleported();
    // The transform's pose (parts: its position and/or rotation bits) into the actor: a teleport of a
    // dynamic body, a kinematic move of a kinematic one.
    void PushTransformPose(const PhysicsKit::Pose& pose, uint32_t parts, uint32_t mask);
    // Logs a refused non-finite value with the body as context.
    bool CheckFinite(float value, const char* what) const;
    bool CheckFinite(const Vector3f& value, const char* what) const;
    bool CheckFinite(const Quaternionf& value, const char* what) const;
    PhysicsKit::BodyDesc MakeBodyDesc() const;

    ListNode<Rigidbody> m_DepthNode;
    PhysicsKit::Actor* m_Actor;
    float m_Mass;
    float m_Drag;
    float m_AngularDrag;
    bool m_InMainScene;
    bool m_UseGravity;
    bool m_IsKinematic;
    int32_t m_Constraints;
    int32_t m_CollisionDetection;
    int32_t m_AppliedCollisionDetection;
    uint8_t m_Interpolate;
    bool m_PoseFollowsTransform;
    ListNode<Rigidbody> m_InterpolationNode;
    InterpolationRecord m_Interpolation;
};

void RegisterClassCallbacks_Rigidbody();
