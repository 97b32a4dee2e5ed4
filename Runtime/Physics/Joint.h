#pragma once
// Joint: the base of the 3D joints. It ties its game object's rigid body to a connected body, or to
// a fixed point of the world when there is none, through one kit joint it owns. Anchor and axis are
// local to the own transform and become the kit's local frames of both bodies; with the automatic
// connected anchor the connected side follows the own anchor each time the frames are computed.
// A kit joint that breaks is released by the kit; the component then gets "OnJointBreak" and is
// destroyed after the step (see PhysicsReports). Main thread.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/Physics/Rigidbody.h" // the stored reference reads its class
class Transform;

// Spring towards a target (degrees for a hinge); shared with the wheel collider.
struct JointSpring
{
    static const char* GetTypeString() { return "JointSpring"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;
};

struct JointMotor
{
    static const char* GetTypeString() { return "JointMotor"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float targetVelocity = 0.0f; // degrees per second
    float force = 0.0f;
    int32_t freeSpin = 0;
};

// Angles in degrees; the hardness values are never stored and stay 0.
struct JointLimits
{
    static const char* GetTypeString() { return "JointLimits"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float min = 0.0f;
    float minBounce = 0.0f;
    float minHardness = 0.0f;
    float max = 0.0f;
    float maxBounce = 0.0f;
    float maxHardness = 0.0f;
};

enum JointFrameFlags : uint32_t
{
    kJointFrameAxes = 1,
    kJointFrameAnchors = 2,
    kJointFrameBoth = 3,
};

// Which fields a joint class stores before its own.
enum class JointHead
{
    kFull,
    kWithoutAxis,
    kConnectedBodyOnly,
};

class Joint : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(Joint, Component, 57)
public:
    Joint(MemoryLabel label, ObjectCreationMode mode);
    ~Joint() override;

    // Creates the kit joint while the game object is active in the hierarchy, else releases it.
    void AfterLoad(int mode) override;
    // A connected body that is the own body is cleared: the joint then holds to the world.
    void CheckConsistency() override;
    // Anchor on top of the local renderer bounds, the rest of the frame to its defaults.
    void Reset() override;
    void Deactivate(int mode) override;

    virtual void SetAxis(const Vector3f& axis);
    virtual void SetAnchor(const Vector3f& anchor);
    virtual void SetConnectedAnchor(const Vector3f& anchor);
    virtual void SetAutoConfigureConnectedAnchor(bool value);
    // Each kind patches its live kit joint first.
    virtual void SetEnableCollision(bool value) { m_EnableCollision = value; }
    virtual void CalculateGlobalFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const;
    // Each kind builds its own kit joint; a kind without one yet makes none.
    virtual void Create() {}
    virtual void ApplyFrameChanges(uint32_t flags) { (void)flags; }

    const Vector3f& GetAxis() const { return m_Axis; }
    const Vector3f& GetAnchor() const { return m_Anchor; }
    const Vector3f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    bool GetEnableCollision() const { return m_EnableCollision; }
    float GetBreakForce() const { return m_BreakForce; }
    float GetBreakTorque() const { return m_BreakTorque; }
    // New break limits reach the live kit joint at the next Create.
    void SetBreakForce(float force) { m_BreakForce = force; }
    void SetBreakTorque(float torque) { m_BreakTorque = torque; }
    Rigidbody* GetConnectedBody() const;
    void SetConnectedBody(Rigidbody* body);

    // Settings changed by code reach a simulating kit joint at once.
    void ApplySettings()
    {
        if (HasLiveKitJoint())
            Create();
    }

    PhysicsKit::Joint* GetKitJoint() const { return m_KitJoint; }
    // The kit released its broken joint: the component must not release it again.
    void ForgetBrokenKitJoint() { m_KitJoint = nullptr; }
    // Releases the kit joint.
    void Cleanup();
    Vector3f CalculateWorldConnectedAnchor(bool autoConfigure);
    // The own frame into slot 0, the connected one (world space without a body) into slot 1.
    void CalculateLocalFrames(PhysicsKit::JointDesc& desc, uint32_t flags);
    static void SetCollisionFlag(PhysicsKit::JointDesc& desc, bool enable);
    // False, with an error and no kit joint, without a Rigidbody on the game object.
    bool SetupCommonDescription(PhysicsKit::JointDesc& desc, int ownSlot);

protected:
    template <class TransferFunction>
    void TransferHead(TransferFunction& transfer, JointHead head);
    template <class TransferFunction>
    void TransferTail(TransferFunction& transfer);
    // The frame whose normal is the secondary axis (the joint's axis, or X for none, orthonormalised
    // with it): turned by the transform, or as given when in world space. The anchor always turns.
    void CalculateFrameWithSecondaryAxis(const Vector3f& secondary, bool inWorldSpace, Vector3f& anchor,
                                         Vector3f& axis, Vector3f& normal) const;
    // Whether the game object is active and its kit joint simulates: what the live setters need.
    bool HasLiveKitJoint() const;
    // The description back into the kit joint, or a new kit joint from it.
    void LoadOrCreateKitJoint(const PhysicsKit::JointDesc& desc);
    // The frame and collision steps of every kind, with its description.
    template <class KitDesc>
    void ApplyFrameChangesAs(uint32_t flags)
    {
        if (!HasLiveKitJoint())
            return;
        KitDesc desc;
        m_KitJoint->SaveToDesc(desc);
        CalculateLocalFrames(desc, flags);
        m_KitJoint->LoadFromDesc(desc);
    }
    template <class KitDesc>
    void SetEnableCollisionAs(bool value)
    {
        if (m_KitJoint != nullptr && m_KitJoint->GetState() == PhysicsKit::kJointSimulating)
        {
            KitDesc desc;
            m_KitJoint->SaveToDesc(desc);
            SetCollisionFlag(desc, value);
            m_KitJoint->LoadFromDesc(desc);
        }
        m_EnableCollision = value;
    }

    PhysicsKit::Joint* m_KitJoint;
    bool m_AutoConfigureConnectedAnchor;
    Vector3f m_Anchor;
    Vector3f m_ConnectedAnchor;
    Vector3f m_Axis;
    bool m_FramesComputed;
    float m_BreakForce;
    float m_BreakTorque;
    bool m_EnableCollision;
    PPtr<Rigidbody> m_ConnectedBody;

private:
    // The connected body's transform, or null when joined to the world.
    const Transform* ConnectedTransform() const;
};

// The head fields carry 0x800; each stored vector carries the vector node flag as well.
constexpr uint32_t kMetaJointHead = 0x800;
constexpr uint32_t kMetaJointVector = 0x800 | 0x200000;

template <class TransferFunction>
void Joint::TransferHead(TransferFunction& transfer, JointHead head)
{
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", kMetaJointHead);
    if (head == JointHead::kConnectedBodyOnly)
        return;
    transfer.Transfer(m_Anchor, "m_Anchor", kMetaJointVector);
    if (head == JointHead::kFull)
        transfer.Transfer(m_Axis, "m_Axis", kMetaJointVector);
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor", kMetaJointHead);
    transfer.Align();
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", kMetaJointVector);
}

template <class TransferFunction>
void Joint::TransferTail(TransferFunction& transfer)
{
    transfer.Transfer(m_BreakForce, "m_BreakForce", 0);
    transfer.Transfer(m_BreakTorque, "m_BreakTorque", 0);
    transfer.Transfer(m_EnableCollision, "m_EnableCollision", 0);
}

template <class TransferFunction>
void JointSpring::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(spring, "spring", kMetaJointHead);
    transfer.Transfer(damper, "damper", kMetaJointHead);
    transfer.Transfer(targetPosition, "targetPosition", kMetaJointHead);
}

template <class TransferFunction>
void JointMotor::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(targetVelocity, "targetVelocity", kMetaJointHead);
    transfer.Transfer(force, "force", 0);
    transfer.Transfer(freeSpin, "freeSpin", 0x100);
}

template <class TransferFunction>
void JointLimits::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(min, "min", kMetaJointHead);
    transfer.Transfer(max, "max", kMetaJointHead);
    transfer.Transfer(minBounce, "minBounce", kMetaJointHead);
    transfer.Transfer(maxBounce, "maxBounce", kMetaJointHead);
}

// Degrees to the kit's radians, as every joint converts them, and back.
inline float JointRadians(float degrees)
{
    return degrees / 360.0f * 2.0f * 3.1415927f;
}
inline float JointDegrees(float radians)
{
    return radians * 360.0f / (2.0f * 3.1415927f);
}

void RegisterClassCallbacks_Joint();
