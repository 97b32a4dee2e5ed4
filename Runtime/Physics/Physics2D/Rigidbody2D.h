#pragma once
// Rigidbody2D: gives its game object a simulated body of the 2D world. It maps the stored settings
// onto the body, makes and destroys it with the component's life cycle, keeps it in the manager's
// depth buckets, follows moves of its transform made from outside the simulation, and carries the
// poses the manager writes back and interpolates. Colliders on its game object or below it put their
// fixtures on its body. Main thread.

#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"

class b2Body;
class GameObject;

// One pose the manager keeps per body.
struct Pose2D
{
    Vector3f position{0, 0, 0};
    Quaternionf rotation{0, 0, 0, 1};
};

class Rigidbody2D : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(Rigidbody2D, Component, 50)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    static constexpr float kMinMass = 0.0001f;
    static constexpr float kMaxValue = 1000000.0f;

    Rigidbody2D(MemoryLabel label, ObjectCreationMode mode);
    ~Rigidbody2D() override;

    void AfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int mode) override;

    // The body, made at the transform's pose when the game object is active.
    b2Body* CreateBody();
    b2Body* GetBody() const { return m_Body; }
    // The world is going away with the body in it.
    void ForgetBody() { m_Body = nullptr; }

    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetLinearDrag(float drag);
    void SetAngularDrag(float drag);
    void SetGravityScale(float scale);
    float GetGravityScale() const { return m_GravityScale; }
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetFixedAngle(bool fixed);
    void SetSleepingMode(uint8_t mode);
    void SetInterpolate(uint8_t mode);
    uint8_t GetInterpolate() const { return m_Interpolate; }
    void SetCollisionDetection(uint8_t mode);

    Vector2f GetVelocity() const;
    void SetVelocity(const Vector2f& velocity);
    // Degrees per second.
    float GetAngularVelocity() const;
    void AddForce(const Vector2f& force);
    bool IsSleeping() const;
    bool IsBodyActive() const;

    // Box2D's mass data replaced by the body's mass rule: m_Mass whatever the densities.
    void ApplyMassRule();
    void SavePreviousPose();
    void FinishAngularRestore();
    void ResetBody();
    void RecreateColliders();
    // Rebuilds every joint attached to the body (their anchors follow scale and poses).
    void RecreateJoints();
    void OnTransformChanged(uint32_t mask);

    // The manager's per-body state.
    ListNode<Rigidbody2D>& GetBucketNode() { return m_BucketNode; }
    ListNode<Rigidbody2D>& GetInterpolatedNode() { return m_InterpolatedNode; }
    Pose2D& PreviousPose() { return m_PreviousPose; }
    Pose2D& CurrentPose() { return m_CurrentPose; }
    Pose2D& LastWrittenPose() { return m_LastWrittenPose; }
    bool HasPreviousPose() const { return m_HasPreviousPose; }
    void SetHasPreviousPose(bool has) { m_HasPreviousPose = has; }
    void SetWritingTransform(bool writing) { m_WritingTransform = writing; }
    bool IsAngularRestorePending() const { return m_AngularRestorePending; }
    float GetRememberedAngularVelocity() const { return m_RememberedAngularVelocity; }
    // Arms a one-step turn to angle (radians): the next fixed step restores the spin.
    void SetTargetAngle(float angle);

private:
    template <class T>
    void TransferBody(T& transfer);
    // A stored value that is not finite becomes its default, with an error naming the body.
    float Finite(float value, float fallback, const char* what) const;

    b2Body* m_Body = nullptr;
    ListNode<Rigidbody2D> m_BucketNode;
    ListNode<Rigidbody2D> m_InterpolatedNode;
    Pose2D m_PreviousPose;
    Pose2D m_LastWrittenPose;
    Pose2D m_CurrentPose;
    float m_RememberedAngularVelocity = 0.0f;
    bool m_WritingTransform = false;
    bool m_HasPreviousPose = false;
    bool m_AngularRestorePending = false;

    float m_Mass = 1.0f;
    float m_LinearDrag = 0.0f;
    float m_AngularDrag = 0.05f;
    float m_GravityScale = 1.0f;
    bool m_FixedAngle = false;
    bool m_IsKinematic = false;
    uint8_t m_Interpolate = 0;
    uint8_t m_SleepingMode = 1;
    uint8_t m_CollisionDetection = 0;
};

// The game object's own active rigid body with a body, else the nearest ancestor's; never excluded.
Rigidbody2D* FindRigidbody2DInParents(GameObject& gameObject, const Rigidbody2D* excluded);

void RegisterClassCallbacks_Rigidbody2D();
