#pragma once
// CharacterController: a collider that moves its game object as an upright capsule through the
// physics kit's capsule controller (slope limit, step offset, skin width), without a rigid body.
// Move sweeps the capsule, keeps the collision flags and the velocity of the move and writes the
// position back into the transform. Main thread.

#include "Runtime/Physics/Collider.h"

class CharacterController;
struct ScriptingObject;

// One shape a controller touched during a move: what OnControllerColliderHit carries (a C++
// handler reads it from the message's data; scripts receive the managed hit made of it).
struct ControllerHitRecord
{
    Collider* collider; // the touched shape's user data
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
};

// Makes the managed "ControllerColliderHit" of a record; installed by the script bindings (the
// physics layer cannot call up to build script objects). Without one, scripts get null.
using ControllerHitConverter = ScriptingObject* (*)(CharacterController& controller, const ControllerHitRecord& hit);
void SetControllerHitConverter(ControllerHitConverter converter);
ControllerHitConverter GetControllerHitConverter();

class CharacterController : public Collider
{
    OVRIN_DECLARE_OBJECT_CLASS(CharacterController, Collider, 143)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    CharacterController(MemoryLabel label, ObjectCreationMode mode);
    // The kit controller goes with its actor: the base's clean-up would release the actor alone.
    ~CharacterController() override;

    void AfterLoad(int mode) override;
    void Reset() override;
    void PostReset() override;
    void SetIsTrigger(bool trigger) override;
    AABB GetBounds() const override;
    void Create(Rigidbody* ignore) override;
    void ApplyScale() override;
    void Cleanup() override;
    void TransformChanged(uint32_t changeMask) override;

    // The world displacement swept; the collision flags (PhysicsKit::ControllerCollisionFlags), 0
    // without a kit controller or for a displacement that is not finite (refused with an error).
    // Each touched shape is sent as OnControllerColliderHit to the game object's components, with
    // immediate destruction refused; a handler that disables or removes the controller ends the
    // move there, flags, velocity and transform left as they were.
    uint32_t Move(const Vector3f& displacement);
    // Root motion of an animator over deltaTime: gravity accumulates in the vertical speed, and the
    // gravity weight (clamped to [0, 1]) mixes the fall with the animation's own delta.y; then the
    // move and the target rotation. False (nothing changed) while disabled, and, with an error, for
    // a delta or rotation that is not finite.
    bool ApplyRootMotion(const Vector3f& deltaPosition, const Quaternionf& targetRotation, float gravityWeight,
                         float deltaTime);
    void SetRadius(float radius);
    void SetHeight(float height);
    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    void SetSlopeLimit(float degrees) { m_SlopeLimit = degrees; }
    void SetStepOffset(float offset);
    void SetSkinWidth(float width) { m_SkinWidth = width; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    void SetMinMoveDistance(float distance) { m_MinMoveDistance = distance; }

    bool IsGrounded() const { return (m_LastCollisionFlags & PhysicsKit::kControllerCollisionDown) != 0; }
    uint32_t GetCollisionFlags() const { return m_LastCollisionFlags; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    float GetVerticalSpeed() const { return m_VerticalSpeed; }
    void SetVerticalSpeed(float speed) { m_VerticalSpeed = speed; }
    PhysicsKit::Controller* GetKitController() const { return m_Controller; }

    struct KitSize
    {
        float radius;
        float height; // between the cap centres
    };
    // The kit's capsule under the transform's lossy scale, never below 1e-5.
    KitSize GetScaledSize() const;
    // The kit's slope limit: the cosine of m_SlopeLimit, never below 0.
    float GetKitSlopeLimit() const;
    Vector3f GetWorldCenter() const;

private:
    PhysicsKit::Controller* m_Controller;
    float m_MinMoveDistance;
    float m_SkinWidth;
    float m_SlopeLimit;
    float m_StepOffset;
    float m_Height;
    float m_Radius;
    Vector3f m_Center;
    bool m_DetectCollisions;
    float m_VerticalSpeed;
    Vector3f m_Velocity;
    uint32_t m_LastCollisionFlags;
    // Set while Move writes the transform: the change it causes must not move the capsule back.
    bool m_WritingTransform;
};

void RegisterClassCallbacks_CharacterController();
