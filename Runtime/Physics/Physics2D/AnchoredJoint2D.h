#pragma once
// AnchoredJoint2D: a 2D joint with an anchor on each body, each in its body's local space.

#include "Runtime/Physics/Physics2D/Joint2D.h"

#include <box2d/b2_math.h>

class AnchoredJoint2D : public Joint2D
{
    OVRIN_DECLARE_OBJECT_CLASS(AnchoredJoint2D, Joint2D, 229)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;

    void Reset() override;
    // An anchor that is not finite becomes (0, 0).
    void CheckConsistency() override;

    virtual void SetAnchor(const Vector2f& anchor);
    virtual void SetConnectedAnchor(const Vector2f& anchor);
    const Vector2f& GetAnchor() const { return m_Anchor; }
    const Vector2f& GetConnectedAnchor() const { return m_ConnectedAnchor; }

protected:
    // The anchors under the lossy scales of the two transforms; false (and an error) when the result
    // is not finite.
    bool ScaledAnchors(Vector2f& own, Vector2f& connected) const;
    // What every kind does first: the joint may be made, its settings repaired, both bodies found and
    // the scaled anchors in the definition. False when no joint is to be made.
    template <class Definition>
    bool BeginJoint(Definition& definition, b2Body*& own, b2Body*& connected)
    {
        Vector2f anchor, connectedAnchor;
        if (!CanCreate() || !ScaledAnchors(anchor, connectedAnchor))
            return false;
        CheckConsistency();
        own = GetOwnBody();
        connected = GetConnectedBody();
        if (own == nullptr || connected == nullptr)
            return false;
        definition.localAnchorA.Set(anchor.x, anchor.y);
        definition.localAnchorB.Set(connectedAnchor.x, connectedAnchor.y);
        return true;
    }

    Vector2f m_Anchor{0, 0};
    Vector2f m_ConnectedAnchor{0, 0};
};

// The rest angle a hinge or slider keeps across rebuilds while the world plays.
class KeptReferenceAngle
{
public:
    // Before the joint goes: forgotten with dropReference, else the joint's current one is kept.
    void BeforeDestroy(bool dropReference, bool hasJoint, float current)
    {
        if (dropReference)
            m_Kept = false;
        else if (hasJoint)
        {
            m_Angle = current;
            m_Kept = true;
        }
    }
    // The kept angle, else the connected body's angle minus the own body's.
    float For(const b2Body& own, const b2Body& connected) const;

private:
    float m_Angle = 0.0f;
    bool m_Kept = false;
};

// A motor's speed (degrees per second) and its greatest force or torque.
struct JointMotor2D
{
    float m_MotorSpeed = 0.0f;
    float m_MaximumMotorForce = 10000.0f;
    static const char* GetTypeString() { return "JointMotor2D"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_MotorSpeed, "m_MotorSpeed");
        transfer.Transfer(m_MaximumMotorForce, "m_MaximumMotorForce");
    }
    void Clamp(const Object& owner);
};

constexpr float kJoint2DDegreesToRadians = 0.017453292f;

// value clamped to [low, high]; one that is not finite becomes fallback, with the error naming owner.
float ClampJointValue(float value, float low, float high, float fallback,
                      const Object& owner, const char* what);

void RegisterClassCallbacks_AnchoredJoint2D();
