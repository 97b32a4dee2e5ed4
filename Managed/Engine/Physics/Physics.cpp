// The bodies of the physics classes: the short overloads funnel into the one internal call, value
// arguments cross by the address of a local.

#include "Managed/Engine/Physics/Physics.h"

#include <limits>

namespace ovrinengine
{
namespace
{
// Fills in for a bound that the caller left out: the distance in the shortest 3D Raycast, and the
// pair -kInfinity to kInfinity for depth in the 2D queries that take no depth range. Any finite
// depth, say -250 or 900, lies inside that pair, whereas a large finite number in its place would
// bring in a real cut-off.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
}

// A bool or float crosses by value, so a setter like this needs no local and no INTERNAL_ step.
// Calls is looked up from the enclosing class first, so a body moved to another class can bind to
// a different entry of the same name.
void Rigidbody::set_useGravity(bool value)
{
    Calls::set_useGravity::Call(this, value);
}
void Rigidbody::set_isKinematic(bool value)
{
    Calls::set_isKinematic::Call(this, value);
}
// A struct property is read through an out parameter: a local is made, the INTERNAL_ method has it
// filled, and the result is returned by value. The caller holds a copy, and changing that copy
// does not turn the body.
Quaternion Rigidbody::get_rotation()
{
    // Value-initialised before its address is handed over, so the result does not rest on
    // uninitialised memory.
    Quaternion value{};
    INTERNAL_get_rotation(value);
    return value;
}
// Turns the reference into the pointer that the engine entry takes. The pointer leads to a local
// of get_rotation, so it is good for the length of this call and must not be kept after it.
void Rigidbody::INTERNAL_get_rotation(Quaternion& value)
{
    Calls::INTERNAL_get_rotation::Call(this, &value);
}
// The position is a by-value parameter, so the address passed on is that of this method's own copy
// and the caller's vector cannot change. The INTERNAL_CALL_ form takes the object as an explicit
// first argument, which is why this is passed along.
void Rigidbody::MovePosition(Vector3 position)
{
    INTERNAL_CALL_MovePosition(this, position);
}
void Rigidbody::INTERNAL_CALL_MovePositionBody(Ref<Rigidbody> self, Vector3& position)
{
    // The engine entry wants a raw pointer, so the reference is unwrapped with Get() at the last
    // step, after self has held it through the call chain.
    Calls::INTERNAL_CALL_MovePosition::Call(self.Get(), &position);
}
// Takes the same route as MovePosition. Reading and moving differ: get_rotation fills an out
// parameter through an INTERNAL_get_ method, while this sends its argument through the
// INTERNAL_CALL_ form.
void Rigidbody::MoveRotation(Quaternion rot)
{
    INTERNAL_CALL_MoveRotation(this, rot);
}
void Rigidbody::INTERNAL_CALL_MoveRotationBody(Ref<Rigidbody> self, Quaternion& rot)
{
    Calls::INTERNAL_CALL_MoveRotation::Call(self.Get(), &rot);
}

Vector3 Collision::get_relativeVelocity()
{
    return m_RelativeVelocity;
}
// Handed back as stored, without the op_Implicit test that get_transform and get_gameObject make.
// A caller that may hold the record for a while has to test the result by the engine's rule before
// using it.
Ref<Rigidbody> Collision::get_rigidbody()
{
    return m_Rigidbody;
}
Ref<Collider> Collision::get_collider()
{
    return m_Collider;
}
// The rigidbody takes precedence over the collider. If collider Arm was hit and the stored body is
// on Robot, the result is Robot's transform; with no live body it is Arm's, and with neither it is
// null.
Ref<Transform> Collision::get_transform()
{
    // The test goes through op_Implicit and not a plain null check, because a reference can still
    // be set after the engine object behind it has been destroyed. Such a body is passed over and
    // the collider gets its turn.
    if (Object::op_Implicit(m_Rigidbody))
        return m_Rigidbody->get_transform();
    return Object::op_Implicit(m_Collider) ? m_Collider->get_transform() : nullptr;
}
// Keeps the same order of choice as get_transform, so that both describe the same object. Were one
// of them to prefer the collider, a single record could give Robot's transform beside Arm's game
// object.
Ref<GameObject> Collision::get_gameObject()
{
    if (Object::op_Implicit(m_Rigidbody))
        return m_Rigidbody->get_gameObject();
    return Object::op_Implicit(m_Collider) ? m_Collider->get_gameObject() : nullptr;
}
tavrec::vm::ArrayRef<ContactPoint> Collision::get_contacts()
{
    return m_Contacts;
}

Ref<Rigidbody2D> Collision2D::get_rigidbody()
{
    return m_Rigidbody;
}
Ref<Collider2D> Collision2D::get_collider()
{
    return m_Collider;
}
// Follows the 3D rule with the 2D types: live rigidbody first, then live collider, then null. A
// change to the order in one family has to be made in the other as well if the two are to keep
// agreeing.
Ref<Transform> Collision2D::get_transform()
{
    if (Object::op_Implicit(m_Rigidbody))
        return m_Rigidbody->get_transform();
    return Object::op_Implicit(m_Collider) ? m_Collider->get_transform() : nullptr;
}
Ref<GameObject> Collision2D::get_gameObject()
{
    // A destroyed body fails this test and falls through to the collider, so the answer can move
    // from the body's object to the collider's between two reads of the same record.
    if (Object::op_Implicit(m_Rigidbody))
        return m_Rigidbody->get_gameObject();
    return Object::op_Implicit(m_Collider) ? m_Collider->get_gameObject() : nullptr;
}
tavrec::vm::ArrayRef<ContactPoint2D> Collision2D::get_contacts()
{
    return m_Contacts;
}
Vector2 Collision2D::get_relativeVelocity()
{
    return m_RelativeVelocity;
}
// The static type is Collider, so a caller that needs a more derived type has to convert the
// reference itself.
Ref<Collider> ControllerColliderHit::get_controller()
{
    return m_Controller;
}
Ref<Collider> ControllerColliderHit::get_collider()
{
    return m_Collider;
}
// The record's other getters return or use stored members directly, but the body is looked up from
// the collider at each call. The answer is therefore the attachment at the time of reading, which
// may differ from that at the time of the hit.
Ref<Rigidbody> ControllerColliderHit::get_rigidbody()
{
    return Object::op_Implicit(m_Collider) ? m_Collider->get_attachedRigidbody() : nullptr;
}
// Unlike Collision, this takes no account of the rigidbody. With collider Arm attached to a body
// on Robot, Collision gives Robot's object and this gives Arm's.
Ref<GameObject> ControllerColliderHit::get_gameObject()
{
    return Object::op_Implicit(m_Collider) ? m_Collider->get_gameObject() : nullptr;
}
Ref<Transform> ControllerColliderHit::get_transform()
{
    // The collider is tested before the member call, since get_transform would otherwise be called
    // on a null or destroyed object. The caller gets null in that case and must allow for it.
    return Object::op_Implicit(m_Collider) ? m_Collider->get_transform() : nullptr;
}
Vector3 ControllerColliderHit::get_point()
{
    return m_Point;
}
Vector3 ControllerColliderHit::get_normal()
{
    return m_Normal;
}
Vector3 ControllerColliderHit::get_moveDirection()
{
    return m_MoveDirection;
}
float ControllerColliderHit::get_moveLength()
{
    return m_MoveLength;
}

bool Collider::get_enabled()
{
    return Calls::get_enabled::Call(this);
}
void Collider::set_enabled(bool value)
{
    Calls::set_enabled::Call(this, value);
}
// Asks the engine each time and caches nothing, so two reads can differ if the attachment changed
// in between. RaycastHit and ControllerColliderHit both build their get_rigidbody on this and test
// the collider before they call it.
Ref<Rigidbody> Collider::get_attachedRigidbody()
{
    return Calls::get_attachedRigidbody::Call(this);
}
void Collider::set_isTrigger(bool value)
{
    Calls::set_isTrigger::Call(this, value);
}
// Here the struct comes back as the return value of the engine call, unlike the INTERNAL_get_
// methods, which write through a reference. The address of position carries input.
Vector3 Collider::ClosestPointOnBounds(Vector3 position)
{
    return INTERNAL_CALL_ClosestPointOnBounds(this, position);
}
Vector3 Collider::INTERNAL_CALL_ClosestPointOnBoundsBody(Ref<Collider> self, Vector3& position)
{
    return Calls::INTERNAL_CALL_ClosestPointOnBounds::Call(self.Get(), &position);
}

// The centre is a copy, so altering one coordinate takes a read, a change and a write: get (0, 1,
// 0), set y to 2 in the copy, then pass (0, 2, 0) to set_center. Without that last step the
// collider keeps the old centre.
Vector3 BoxCollider::get_center()
{
    Vector3 value{};
    INTERNAL_get_center(value);
    return value;
}
void BoxCollider::set_center(Vector3 value)
{
    // INTERNAL_set_center takes a non-const reference, to which a temporary cannot bind. The named
    // by-value parameter serves as the object it refers to.
    INTERNAL_set_center(value);
}
void BoxCollider::INTERNAL_get_center(Vector3& value)
{
    Calls::INTERNAL_get_center::Call(this, &value);
}
void BoxCollider::INTERNAL_set_center(Vector3& value)
{
    Calls::INTERNAL_set_center::Call(this, &value);
}
void BoxCollider::set_size(Vector3 value)
{
    INTERNAL_set_size(value);
}
void BoxCollider::INTERNAL_set_size(Vector3& value)
{
    Calls::INTERNAL_set_size::Call(this, &value);
}

// Has the same shape as the BoxCollider setter but is a method of its own, with its own engine
// call. A change to one does not carry over to the other.
void SphereCollider::set_center(Vector3 value)
{
    INTERNAL_set_center(value);
}
void SphereCollider::INTERNAL_set_center(Vector3& value)
{
    Calls::INTERNAL_set_center::Call(this, &value);
}
void SphereCollider::set_radius(float value)
{
    // The radius is passed on as given: no range check or clamping takes place on this side of the
    // call, for zero and negative values too.
    Calls::set_radius::Call(this, value);
}

Vector3 WheelCollider::get_center()
{
    Vector3 value{};
    INTERNAL_get_center(value);
    return value;
}
void WheelCollider::set_center(Vector3 value)
{
    INTERNAL_set_center(value);
}
// Must stay paired with get_center, which relies on this call to fill its local. The method
// returns nothing, so the reference is the one way out for the result.
void WheelCollider::INTERNAL_get_center(Vector3& value)
{
    Calls::INTERNAL_get_center::Call(this, &value);
}
void WheelCollider::INTERNAL_set_center(Vector3& value)
{
    Calls::INTERNAL_set_center::Call(this, &value);
}
float WheelCollider::get_radius()
{
    return Calls::get_radius::Call(this);
}
void WheelCollider::set_radius(float value)
{
    Calls::set_radius::Call(this, value);
}
float WheelCollider::get_suspensionDistance()
{
    return Calls::get_suspensionDistance::Call(this);
}
void WheelCollider::set_suspensionDistance(float value)
{
    Calls::set_suspensionDistance::Call(this, value);
}
// The spring settings travel as one struct. To change a single field, read the struct, alter it
// and hand it to set_suspensionSpring; a freshly built JointSpring would also overwrite the fields
// that were not meant to change.
JointSpring WheelCollider::get_suspensionSpring()
{
    JointSpring value{};
    INTERNAL_get_suspensionSpring(value);
    return value;
}
void WheelCollider::set_suspensionSpring(JointSpring value)
{
    INTERNAL_set_suspensionSpring(value);
}
void WheelCollider::INTERNAL_get_suspensionSpring(JointSpring& value)
{
    Calls::INTERNAL_get_suspensionSpring::Call(this, &value);
}
void WheelCollider::INTERNAL_set_suspensionSpring(JointSpring& value)
{
    Calls::INTERNAL_set_suspensionSpring::Call(this, &value);
}
// Forward and sideways friction share a struct type but use separate engine calls, so writing one
// curve sends nothing for the other. Swapping the two entries would still compile, as the
// signatures match.
WheelFrictionCurve WheelCollider::get_forwardFriction()
{
    WheelFrictionCurve value{};
    INTERNAL_get_forwardFriction(value);
    return value;
}
void WheelCollider::set_forwardFriction(WheelFrictionCurve value)
{
    INTERNAL_set_forwardFriction(value);
}
void WheelCollider::INTERNAL_get_forwardFriction(WheelFrictionCurve& value)
{
    Calls::INTERNAL_get_forwardFriction::Call(this, &value);
}
void WheelCollider::INTERNAL_set_forwardFriction(WheelFrictionCurve& value)
{
    Calls::INTERNAL_set_forwardFriction::Call(this, &value);
}
WheelFrictionCurve WheelCollider::get_sidewaysFriction()
{
    WheelFrictionCurve value{};
    INTERNAL_get_sidewaysFriction(value);
    return value;
}
// Sends the whole curve, so fields left at their defaults in a new WheelFrictionCurve go across
// along with the ones that were set.
void WheelCollider::set_sidewaysFriction(WheelFrictionCurve value)
{
    INTERNAL_set_sidewaysFriction(value);
}
void WheelCollider::INTERNAL_get_sidewaysFriction(WheelFrictionCurve& value)
{
    Calls::INTERNAL_get_sidewaysFriction::Call(this, &value);
}
void WheelCollider::INTERNAL_set_sidewaysFriction(WheelFrictionCurve& value)
{
    Calls::INTERNAL_set_sidewaysFriction::Call(this, &value);
}
float WheelCollider::get_mass()
{
    return Calls::get_mass::Call(this);
}
void WheelCollider::set_mass(float value)
{
    Calls::set_mass::Call(this, value);
}
// Read from the engine at each call and not kept in a field, so code that needs one consistent
// answer over several steps should store the result.
bool WheelCollider::get_isGrounded()
{
    return Calls::get_isGrounded::Call(this);
}

void TerrainCollider::set_terrainData(Ref<TerrainData> value)
{
    // The reference is unwrapped without an op_Implicit test, so this method makes no distinction
    // between live, destroyed and null data; whatever Get() gives is passed on.
    Calls::set_terrainData::Call(this, value.Get());
}

Ref<Rigidbody> Joint::get_connectedBody()
{
    return Calls::get_connectedBody::Call(this);
}
// No test is made on the new body, in contrast to the Collision getters, which check a reference
// before going through it. The raw pointer is passed straight on.
void Joint::set_connectedBody(Ref<Rigidbody> value)
{
    Calls::set_connectedBody::Call(this, value.Get());
}
Vector3 Joint::get_axis()
{
    Vector3 value{};
    INTERNAL_get_axis(value);
    return value;
}
// The vector is sent with the length it has; nothing here normalises it. An axis of (0, 2, 0) goes
// across as (0, 2, 0).
void Joint::set_axis(Vector3 value)
{
    INTERNAL_set_axis(value);
}
void Joint::INTERNAL_get_axis(Vector3& value)
{
    Calls::INTERNAL_get_axis::Call(this, &value);
}
void Joint::INTERNAL_set_axis(Vector3& value)
{
    Calls::INTERNAL_set_axis::Call(this, &value);
}
// Axis and anchor are read by separate calls, so a caller that wants both gets two reads and not
// one joint snapshot.
Vector3 Joint::get_anchor()
{
    Vector3 value{};
    INTERNAL_get_anchor(value);
    return value;
}
void Joint::set_anchor(Vector3 value)
{
    INTERNAL_set_anchor(value);
}
void Joint::INTERNAL_get_anchor(Vector3& value)
{
    Calls::INTERNAL_get_anchor::Call(this, &value);
}
void Joint::INTERNAL_set_anchor(Vector3& value)
{
    Calls::INTERNAL_set_anchor::Call(this, &value);
}
float Joint::get_breakForce()
{
    return Calls::get_breakForce::Call(this);
}
// Force and torque limits are separate scalars. Setting this one sends nothing for the torque, and
// the value is not checked on the way.
void Joint::set_breakForce(float value)
{
    Calls::set_breakForce::Call(this, value);
}
float Joint::get_breakTorque()
{
    return Calls::get_breakTorque::Call(this);
}
void Joint::set_breakTorque(float value)
{
    Calls::set_breakTorque::Call(this, value);
}

// Returns a copy of the motor settings. Whether the motor is in use is a separate property, read
// by get_useMotor, so this struct does not answer that question.
JointMotor HingeJoint::get_motor()
{
    JointMotor value{};
    INTERNAL_get_motor(value);
    return value;
}
void HingeJoint::set_motor(JointMotor value)
{
    // Only the settings are sent. The useMotor flag is not touched by this method, so a caller
    // that wants both must call set_useMotor as well.
    INTERNAL_set_motor(value);
}
void HingeJoint::INTERNAL_get_motor(JointMotor& value)
{
    Calls::INTERNAL_get_motor::Call(this, &value);
}
void HingeJoint::INTERNAL_set_motor(JointMotor& value)
{
    Calls::INTERNAL_set_motor::Call(this, &value);
}
JointLimits HingeJoint::get_limits()
{
    JointLimits value{};
    INTERNAL_get_limits(value);
    return value;
}
// Replaces the limits as one struct. Minimum change is get_limits, edit the copy, then this call,
// which keeps the fields the caller did not alter.
void HingeJoint::set_limits(JointLimits value)
{
    INTERNAL_set_limits(value);
}
void HingeJoint::INTERNAL_get_limits(JointLimits& value)
{
    Calls::INTERNAL_get_limits::Call(this, &value);
}
void HingeJoint::INTERNAL_set_limits(JointLimits& value)
{
    Calls::INTERNAL_set_limits::Call(this, &value);
}
// The spring here is a JointSpring struct and needs the out-parameter route, whereas the property
// of the same name on SpringJoint is a plain float returned directly.
JointSpring HingeJoint::get_spring()
{
    JointSpring value{};
    INTERNAL_get_spring(value);
    return value;
}
void HingeJoint::set_spring(JointSpring value)
{
    INTERNAL_set_spring(value);
}
void HingeJoint::INTERNAL_get_spring(JointSpring& value)
{
    Calls::INTERNAL_get_spring::Call(this, &value);
}
void HingeJoint::INTERNAL_set_spring(JointSpring& value)
{
    Calls::INTERNAL_set_spring::Call(this, &value);
}
bool HingeJoint::get_useMotor()
{
    return Calls::get_useMotor::Call(this);
}
// The flag crosses by itself, separate from the JointMotor struct, so this call does not resend or
// reset the motor settings. The limits and spring flags follow the same split.
void HingeJoint::set_useMotor(bool value)
{
    Calls::set_useMotor::Call(this, value);
}
bool HingeJoint::get_useLimits()
{
    return Calls::get_useLimits::Call(this);
}
void HingeJoint::set_useLimits(bool value)
{
    Calls::set_useLimits::Call(this, value);
}
bool HingeJoint::get_useSpring()
{
    return Calls::get_useSpring::Call(this);
}
void HingeJoint::set_useSpring(bool value)
{
    Calls::set_useSpring::Call(this, value);
}
float HingeJoint::get_angle()
{
    return Calls::get_angle::Call(this);
}
float HingeJoint::get_velocity()
{
    return Calls::get_velocity::Call(this);
}

// Splits the ray into origin and direction and joins the vector overload at Internal_Raycast, so
// both forms share one engine call. Nothing on this path clears hitInfo first, so callers should
// look at the bool before they read its fields.
bool Physics::RaycastBody(Ray ray, RaycastHit& hitInfo, float distance, int32_t layerMask)
{
    return Internal_Raycast(ray.get_origin(), ray.get_direction(), hitInfo, distance, layerMask);
}
// Adds the default layers and passes on to the four-argument form. Raycast(ray, hit, 10) becomes
// Raycast(ray, hit, 10, DefaultRaycastLayers), then Internal_Raycast with the ray's origin and
// direction and the same 10.
bool Physics::RaycastBody(Ray ray, RaycastHit& hitInfo, float distance)
{
    return Raycast(ray, hitInfo, distance, DefaultRaycastLayers);
}
bool Physics::RaycastBody(Ray ray, RaycastHit& hitInfo)
{
    // The distance has to be given explicitly here because it comes before the layer mask.
    // Infinity leaves the ray without an end of its own.
    return Raycast(ray, hitInfo, kInfinity, DefaultRaycastLayers);
}
bool Physics::RaycastBody(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float distance, int32_t layerMask)
{
    return Internal_Raycast(origin, direction, hitInfo, distance, layerMask);
}
bool Physics::Internal_RaycastBody(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float distance,
                                   int32_t layermask)
{
    // Origin and direction arrived by value, so the references made here lead to local copies.
    // hitInfo is different: it is the caller's own record, passed by reference through every step
    // so that the result lands there.
    return INTERNAL_CALL_Internal_Raycast(origin, direction, hitInfo, distance, layermask);
}
bool Physics::INTERNAL_CALL_Internal_RaycastBody(Vector3& origin, Vector3& direction, RaycastHit& hitInfo,
                                                 float distance, int32_t layermask)
{
    // The hit pointer sits between the direction and the distance. The 2D counterpart puts it
    // last, so an argument list cannot be copied from one to the other.
    return Calls::INTERNAL_CALL_Internal_Raycast::Call(&origin, &direction, &hitInfo, distance, layermask);
}
ArrayRef<RaycastHit> Physics::RaycastAllBody(Ray ray, float distance, int32_t layerMask)
{
    // Goes through the vector overload, whose named parameters provide the objects that
    // INTERNAL_CALL_RaycastAll needs for its non-const references.
    return RaycastAll(ray.get_origin(), ray.get_direction(), distance, layerMask);
}
ArrayRef<RaycastHit> Physics::RaycastAllBody(Vector3 origin, Vector3 direction, float distance, int32_t layermask)
{
    return INTERNAL_CALL_RaycastAll(origin, direction, distance, layermask);
}
ArrayRef<RaycastHit> Physics::INTERNAL_CALL_RaycastAllBody(Vector3& origin, Vector3& direction, float distance,
                                                           int32_t layermask)
{
    // The array comes from the engine call as its return value, so unlike Raycast there is no hit
    // record to pass in and no bool to test.
    return Calls::INTERNAL_CALL_RaycastAll::Call(&origin, &direction, distance, layermask);
}

Ref<Rigidbody2D> Collider2D::get_attachedRigidbody()
{
    return Calls::get_attachedRigidbody::Call(this);
}

// Fills in the depth range and leaves the work to the longer overload. A cast with distance 5 goes
// on with the same 5 and mask, plus depths from minus infinity to infinity.
RaycastHit2D Physics2D::RaycastBody(Vector2 origin, Vector2 direction, float distance, int32_t layerMask)
{
    return Raycast(origin, direction, distance, layerMask, -kInfinity, kInfinity);
}
RaycastHit2D Physics2D::RaycastBody(Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                    float minDepth, float maxDepth)
{
    // Starts value-initialised and is returned whatever the cast found. There is no bool as in the
    // 3D version, so a caller has to tell a miss from the contents of the record.
    RaycastHit2D hit{};
    Internal_Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, hit);
    return hit;
}
void Physics2D::Internal_RaycastBody(Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                     float minDepth, float maxDepth, RaycastHit2D& raycastHit)
{
    // The inner call returns an int32_t, which is dropped here because this method returns void.
    // The outcome reaches the caller through raycastHit alone.
    INTERNAL_CALL_Internal_Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, raycastHit);
}
int32_t Physics2D::INTERNAL_CALL_Internal_RaycastBody(Vector2& origin, Vector2& direction, float distance,
                                                      int32_t layerMask, float minDepth, float maxDepth,
                                                      RaycastHit2D& raycastHit)
{
    // The vectors and the hit record cross by address, the distance, mask and depths by value.
    // minDepth and maxDepth are both floats beside each other, so swapping them would compile
    // without complaint.
    return Calls::INTERNAL_CALL_Internal_Raycast::Call(&origin, &direction, distance, layerMask, minDepth, maxDepth,
                                                       &raycastHit);
}
ArrayRef<RaycastHit2D> Physics2D::RaycastAllBody(Vector2 origin, Vector2 direction, float distance, int32_t layerMask)
{
    // Skips the step through a longer public overload that Raycast takes and supplies the
    // unbounded depth range right at the engine-facing call.
    return INTERNAL_CALL_RaycastAll(origin, direction, distance, layerMask, -kInfinity, kInfinity);
}
ArrayRef<RaycastHit2D> Physics2D::INTERNAL_CALL_RaycastAllBody(Vector2& origin, Vector2& direction, float distance,
                                                               int32_t layerMask, float minDepth, float maxDepth)
{
    return Calls::INTERNAL_CALL_RaycastAll::Call(&origin, &direction, distance, layerMask, minDepth, maxDepth);
}
// The caller provides the results array and nothing is allocated in this method. The int32_t from
// the engine is returned unchanged, so it should be consulted before the array's elements are
// read.
int32_t Physics2D::GetRayIntersectionNonAllocBody(Ray ray, ArrayRef<RaycastHit2D> results, float distance,
                                                  int32_t layerMask)
{
    return INTERNAL_CALL_GetRayIntersectionNonAlloc(ray, results, distance, layerMask);
}
int32_t Physics2D::INTERNAL_CALL_GetRayIntersectionNonAllocBody(Ray& ray, ArrayRef<RaycastHit2D> results,
                                                                float distance, int32_t layerMask)
{
    // The ray crosses by address as one struct, not split into origin and direction as in the 3D
    // casts. The array is unwrapped to its raw pointer by Get().
    return Calls::INTERNAL_CALL_GetRayIntersectionNonAlloc::Call(&ray, results.Get(), distance, layerMask);
}
// Takes a mask but no depth range, so the infinite pair is filled in and depth does not narrow the
// search. The result is a single collider reference, which callers should test before use.
Ref<Collider2D> Physics2D::OverlapPointBody(Vector2 point, int32_t layerMask)
{
    return INTERNAL_CALL_OverlapPoint(point, layerMask, -kInfinity, kInfinity);
}
Ref<Collider2D> Physics2D::INTERNAL_CALL_OverlapPointBody(Vector2& point, int32_t layerMask, float minDepth,
                                                          float maxDepth)
{
    return Calls::INTERNAL_CALL_OverlapPoint::Call(&point, layerMask, minDepth, maxDepth);
}

// A plain float, so it is returned straight from the engine call with no local to fill.
float SpringJoint::get_spring()
{
    return Calls::get_spring::Call(this);
}
void SpringJoint::set_spring(float value)
{
    Calls::set_spring::Call(this, value);
}
float SpringJoint::get_damper()
{
    return Calls::get_damper::Call(this);
}
void SpringJoint::set_damper(float value)
{
    Calls::set_damper::Call(this, value);
}
float SpringJoint::get_minDistance()
{
    return Calls::get_minDistance::Call(this);
}
// The minimum and maximum distances are sent by separate calls, and neither setter compares its
// value with the other. Keeping the minimum at or below the maximum is up to the caller.
void SpringJoint::set_minDistance(float value)
{
    Calls::set_minDistance::Call(this, value);
}
float SpringJoint::get_maxDistance()
{
    return Calls::get_maxDistance::Call(this);
}
void SpringJoint::set_maxDistance(float value)
{
    Calls::set_maxDistance::Call(this, value);
}
Vector3 CharacterJoint::get_swingAxis()
{
    Vector3 value{};
    INTERNAL_get_swingAxis(value);
    return value;
}
// The axis goes across as given, without being normalised here.
void CharacterJoint::set_swingAxis(Vector3 value)
{
    INTERNAL_set_swingAxis(value);
}
void CharacterJoint::INTERNAL_get_swingAxis(Vector3& value)
{
    Calls::INTERNAL_get_swingAxis::Call(this, &value);
}
void CharacterJoint::INTERNAL_set_swingAxis(Vector3& value)
{
    Calls::INTERNAL_set_swingAxis::Call(this, &value);
}
// The two twist limits and two swing limits are four separate SoftJointLimit properties. Their
// types are the same, so a call bound to the wrong one would compile; the names in getter,
// INTERNAL_ method and Calls entry have to agree.
SoftJointLimit CharacterJoint::get_lowTwistLimit()
{
    SoftJointLimit value{};
    INTERNAL_get_lowTwistLimit(value);
    return value;
}
// Overwrites the low limit as a whole and sends nothing for the high one. Moving both ends of the
// range takes two calls.
void CharacterJoint::set_lowTwistLimit(SoftJointLimit value)
{
    INTERNAL_set_lowTwistLimit(value);
}
void CharacterJoint::INTERNAL_get_lowTwistLimit(SoftJointLimit& value)
{
    Calls::INTERNAL_get_lowTwistLimit::Call(this, &value);
}
void CharacterJoint::INTERNAL_set_lowTwistLimit(SoftJointLimit& value)
{
    Calls::INTERNAL_set_lowTwistLimit::Call(this, &value);
}
SoftJointLimit CharacterJoint::get_highTwistLimit()
{
    SoftJointLimit value{};
    INTERNAL_get_highTwistLimit(value);
    return value;
}
void CharacterJoint::set_highTwistLimit(SoftJointLimit value)
{
    INTERNAL_set_highTwistLimit(value);
}
void CharacterJoint::INTERNAL_get_highTwistLimit(SoftJointLimit& value)
{
    Calls::INTERNAL_get_highTwistLimit::Call(this, &value);
}
void CharacterJoint::INTERNAL_set_highTwistLimit(SoftJointLimit& value)
{
    Calls::INTERNAL_set_highTwistLimit::Call(this, &value);
}
// Returns a copy, so a change to one field takes effect on the joint when the edited struct is
// passed to set_swing1Limit.
SoftJointLimit CharacterJoint::get_swing1Limit()
{
    SoftJointLimit value{};
    INTERNAL_get_swing1Limit(value);
    return value;
}
void CharacterJoint::set_swing1Limit(SoftJointLimit value)
{
    INTERNAL_set_swing1Limit(value);
}
void CharacterJoint::INTERNAL_get_swing1Limit(SoftJointLimit& value)
{
    Calls::INTERNAL_get_swing1Limit::Call(this, &value);
}
void CharacterJoint::INTERNAL_set_swing1Limit(SoftJointLimit& value)
{
    Calls::INTERNAL_set_swing1Limit::Call(this, &value);
}
SoftJointLimit CharacterJoint::get_swing2Limit()
{
    SoftJointLimit value{};
    INTERNAL_get_swing2Limit(value);
    return value;
}
void CharacterJoint::set_swing2Limit(SoftJointLimit value)
{
    INTERNAL_set_swing2Limit(value);
}
void CharacterJoint::INTERNAL_get_swing2Limit(SoftJointLimit& value)
{
    Calls::INTERNAL_get_swing2Limit::Call(this, &value);
}
void CharacterJoint::INTERNAL_set_swing2Limit(SoftJointLimit& value)
{
    Calls::INTERNAL_set_swing2Limit::Call(this, &value);
}
Vector3 ConfigurableJoint::get_secondaryAxis()
{
    Vector3 value{};
    INTERNAL_get_secondaryAxis(value);
    return value;
}
// Passed on unaltered; no check is made here against the joint's main axis, so a parallel pair is
// not caught at this point.
void ConfigurableJoint::set_secondaryAxis(Vector3 value)
{
    INTERNAL_set_secondaryAxis(value);
}
void ConfigurableJoint::INTERNAL_get_secondaryAxis(Vector3& value)
{
    Calls::INTERNAL_get_secondaryAxis::Call(this, &value);
}
void ConfigurableJoint::INTERNAL_set_secondaryAxis(Vector3& value)
{
    Calls::INTERNAL_set_secondaryAxis::Call(this, &value);
}
// An enum crosses by value like a float or bool, so the motion properties skip the local and the
// INTERNAL_ step that the limit structs need.
ConfigurableJointMotion ConfigurableJoint::get_xMotion()
{
    return Calls::get_xMotion::Call(this);
}
void ConfigurableJoint::set_xMotion(ConfigurableJointMotion value)
{
    Calls::set_xMotion::Call(this, value);
}
ConfigurableJointMotion ConfigurableJoint::get_yMotion()
{
    return Calls::get_yMotion::Call(this);
}
void ConfigurableJoint::set_yMotion(ConfigurableJointMotion value)
{
    Calls::set_yMotion::Call(this, value);
}
ConfigurableJointMotion ConfigurableJoint::get_zMotion()
{
    return Calls::get_zMotion::Call(this);
}
void ConfigurableJoint::set_zMotion(ConfigurableJointMotion value)
{
    Calls::set_zMotion::Call(this, value);
}
ConfigurableJointMotion ConfigurableJoint::get_angularXMotion()
{
    return Calls::get_angularXMotion::Call(this);
}
// Each axis has its own call, for linear and angular motion alike. Restricting all three angular
// axes takes three setter calls, and a setter sends nothing for the other axes.
void ConfigurableJoint::set_angularXMotion(ConfigurableJointMotion value)
{
    Calls::set_angularXMotion::Call(this, value);
}
ConfigurableJointMotion ConfigurableJoint::get_angularYMotion()
{
    return Calls::get_angularYMotion::Call(this);
}
void ConfigurableJoint::set_angularYMotion(ConfigurableJointMotion value)
{
    Calls::set_angularYMotion::Call(this, value);
}
ConfigurableJointMotion ConfigurableJoint::get_angularZMotion()
{
    return Calls::get_angularZMotion::Call(this);
}
void ConfigurableJoint::set_angularZMotion(ConfigurableJointMotion value)
{
    Calls::set_angularZMotion::Call(this, value);
}
SoftJointLimit ConfigurableJoint::get_linearLimit()
{
    SoftJointLimit value{};
    INTERNAL_get_linearLimit(value);
    return value;
}
// Sends the limit struct but no motion mode. Motion along x, y and z is set through separate
// calls, so a caller that changes both must make both.
void ConfigurableJoint::set_linearLimit(SoftJointLimit value)
{
    INTERNAL_set_linearLimit(value);
}
void ConfigurableJoint::INTERNAL_get_linearLimit(SoftJointLimit& value)
{
    Calls::INTERNAL_get_linearLimit::Call(this, &value);
}
void ConfigurableJoint::INTERNAL_set_linearLimit(SoftJointLimit& value)
{
    Calls::INTERNAL_set_linearLimit::Call(this, &value);
}
// X has a low and a high angular limit, while Y and Z have one limit struct each. Code that loops
// over the axes therefore cannot treat X like the other two.
SoftJointLimit ConfigurableJoint::get_lowAngularXLimit()
{
    SoftJointLimit value{};
    INTERNAL_get_lowAngularXLimit(value);
    return value;
}
void ConfigurableJoint::set_lowAngularXLimit(SoftJointLimit value)
{
    INTERNAL_set_lowAngularXLimit(value);
}
void ConfigurableJoint::INTERNAL_get_lowAngularXLimit(SoftJointLimit& value)
{
    Calls::INTERNAL_get_lowAngularXLimit::Call(this, &value);
}
void ConfigurableJoint::INTERNAL_set_lowAngularXLimit(SoftJointLimit& value)
{
    Calls::INTERNAL_set_lowAngularXLimit::Call(this, &value);
}
SoftJointLimit ConfigurableJoint::get_highAngularXLimit()
{
    SoftJointLimit value{};
    INTERNAL_get_highAngularXLimit(value);
    return value;
}
void ConfigurableJoint::set_highAngularXLimit(SoftJointLimit value)
{
    INTERNAL_set_highAngularXLimit(value);
}
void ConfigurableJoint::INTERNAL_get_highAngularXLimit(SoftJointLimit& value)
{
    Calls::INTERNAL_get_highAngularXLimit::Call(this, &value);
}
void ConfigurableJoint::INTERNAL_set_highAngularXLimit(SoftJointLimit& value)
{
    Calls::INTERNAL_set_highAngularXLimit::Call(this, &value);
}
SoftJointLimit ConfigurableJoint::get_angularYLimit()
{
    SoftJointLimit value{};
    INTERNAL_get_angularYLimit(value);
    return value;
}
void ConfigurableJoint::set_angularYLimit(SoftJointLimit value)
{
    INTERNAL_set_angularYLimit(value);
}
void ConfigurableJoint::INTERNAL_get_angularYLimit(SoftJointLimit& value)
{
    Calls::INTERNAL_get_angularYLimit::Call(this, &value);
}
void ConfigurableJoint::INTERNAL_set_angularYLimit(SoftJointLimit& value)
{
    Calls::INTERNAL_set_angularYLimit::Call(this, &value);
}
SoftJointLimit ConfigurableJoint::get_angularZLimit()
{
    SoftJointLimit value{};
    INTERNAL_get_angularZLimit(value);
    return value;
}
void ConfigurableJoint::set_angularZLimit(SoftJointLimit value)
{
    INTERNAL_set_angularZLimit(value);
}
void ConfigurableJoint::INTERNAL_get_angularZLimit(SoftJointLimit& value)
{
    Calls::INTERNAL_get_angularZLimit::Call(this, &value);
}
void ConfigurableJoint::INTERNAL_set_angularZLimit(SoftJointLimit& value)
{
    Calls::INTERNAL_set_angularZLimit::Call(this, &value);
}
Vector3 ConfigurableJoint::get_targetPosition()
{
    Vector3 value{};
    INTERNAL_get_targetPosition(value);
    return value;
}
// Sends the target position by itself. Target velocity and the drive settings are separate
// properties and are not resent with it.
void ConfigurableJoint::set_targetPosition(Vector3 value)
{
    INTERNAL_set_targetPosition(value);
}
void ConfigurableJoint::INTERNAL_get_targetPosition(Vector3& value)
{
    Calls::INTERNAL_get_targetPosition::Call(this, &value);
}
void ConfigurableJoint::INTERNAL_set_targetPosition(Vector3& value)
{
    Calls::INTERNAL_set_targetPosition::Call(this, &value);
}
Quaternion ConfigurableJoint::get_targetRotation()
{
    Quaternion value{};
    INTERNAL_get_targetRotation(value);
    return value;
}
// The quaternion is not normalised on this side, so a caller that builds it by hand has to take
// care of its length.
void ConfigurableJoint::set_targetRotation(Quaternion value)
{
    INTERNAL_set_targetRotation(value);
}
void ConfigurableJoint::INTERNAL_get_targetRotation(Quaternion& value)
{
    Calls::INTERNAL_get_targetRotation::Call(this, &value);
}
void ConfigurableJoint::INTERNAL_set_targetRotation(Quaternion& value)
{
    Calls::INTERNAL_set_targetRotation::Call(this, &value);
}
Vector3 ConfigurableJoint::get_targetVelocity()
{
    Vector3 value{};
    INTERNAL_get_targetVelocity(value);
    return value;
}
void ConfigurableJoint::set_targetVelocity(Vector3 value)
{
    INTERNAL_set_targetVelocity(value);
}
void ConfigurableJoint::INTERNAL_get_targetVelocity(Vector3& value)
{
    Calls::INTERNAL_get_targetVelocity::Call(this, &value);
}
void ConfigurableJoint::INTERNAL_set_targetVelocity(Vector3& value)
{
    Calls::INTERNAL_set_targetVelocity::Call(this, &value);
}
Vector3 ConfigurableJoint::get_targetAngularVelocity()
{
    Vector3 value{};
    INTERNAL_get_targetAngularVelocity(value);
    return value;
}
// Linear and angular target velocity are both Vector3 properties with near-identical names.
// Exchanging their INTERNAL_ calls would compile and send the value to the wrong property.
void ConfigurableJoint::set_targetAngularVelocity(Vector3 value)
{
    INTERNAL_set_targetAngularVelocity(value);
}
void ConfigurableJoint::INTERNAL_get_targetAngularVelocity(Vector3& value)
{
    Calls::INTERNAL_get_targetAngularVelocity::Call(this, &value);
}
void ConfigurableJoint::INTERNAL_set_targetAngularVelocity(Vector3& value)
{
    Calls::INTERNAL_set_targetAngularVelocity::Call(this, &value);
}
JointDrive ConfigurableJoint::get_xDrive()
{
    JointDrive value{};
    INTERNAL_get_xDrive(value);
    return value;
}
// Replaces the whole drive for this axis. To alter one field, start from the copy that get_xDrive
// returns, otherwise the other fields go across with the values of the new struct.
void ConfigurableJoint::set_xDrive(JointDrive value)
{
    INTERNAL_set_xDrive(value);
}
void ConfigurableJoint::INTERNAL_get_xDrive(JointDrive& value)
{
    Calls::INTERNAL_get_xDrive::Call(this, &value);
}
void ConfigurableJoint::INTERNAL_set_xDrive(JointDrive& value)
{
    Calls::INTERNAL_set_xDrive::Call(this, &value);
}
JointDrive ConfigurableJoint::get_yDrive()
{
    JointDrive value{};
    INTERNAL_get_yDrive(value);
    return value;
}
void ConfigurableJoint::set_yDrive(JointDrive value)
{
    INTERNAL_set_yDrive(value);
}
void ConfigurableJoint::INTERNAL_get_yDrive(JointDrive& value)
{
    Calls::INTERNAL_get_yDrive::Call(this, &value);
}
void ConfigurableJoint::INTERNAL_set_yDrive(JointDrive& value)
{
    Calls::INTERNAL_set_yDrive::Call(this, &value);
}
JointDrive ConfigurableJoint::get_zDrive()
{
    JointDrive value{};
    INTERNAL_get_zDrive(value);
    return value;
}
void ConfigurableJoint::set_zDrive(JointDrive value)
{
    INTERNAL_set_zDrive(value);
}
void ConfigurableJoint::INTERNAL_get_zDrive(JointDrive& value)
{
    Calls::INTERNAL_get_zDrive::Call(this, &value);
}
void ConfigurableJoint::INTERNAL_set_zDrive(JointDrive& value)
{
    Calls::INTERNAL_set_zDrive::Call(this, &value);
}
JointDrive ConfigurableJoint::get_angularXDrive()
{
    JointDrive value{};
    INTERNAL_get_angularXDrive(value);
    return value;
}
void ConfigurableJoint::set_angularXDrive(JointDrive value)
{
    INTERNAL_set_angularXDrive(value);
}
void ConfigurableJoint::INTERNAL_get_angularXDrive(JointDrive& value)
{
    Calls::INTERNAL_get_angularXDrive::Call(this, &value);
}
void ConfigurableJoint::INTERNAL_set_angularXDrive(JointDrive& value)
{
    Calls::INTERNAL_set_angularXDrive::Call(this, &value);
}
// Y and Z share one angular drive, though their limits are separate. A caller cannot give the two
// axes different drives through this property.
JointDrive ConfigurableJoint::get_angularYZDrive()
{
    JointDrive value{};
    INTERNAL_get_angularYZDrive(value);
    return value;
}
void ConfigurableJoint::set_angularYZDrive(JointDrive value)
{
    INTERNAL_set_angularYZDrive(value);
}
void ConfigurableJoint::INTERNAL_get_angularYZDrive(JointDrive& value)
{
    Calls::INTERNAL_get_angularYZDrive::Call(this, &value);
}
void ConfigurableJoint::INTERNAL_set_angularYZDrive(JointDrive& value)
{
    Calls::INTERNAL_set_angularYZDrive::Call(this, &value);
}
JointDrive ConfigurableJoint::get_slerpDrive()
{
    JointDrive value{};
    INTERNAL_get_slerpDrive(value);
    return value;
}
// Sends the drive settings without the rotation drive mode, which has its own setter.
void ConfigurableJoint::set_slerpDrive(JointDrive value)
{
    INTERNAL_set_slerpDrive(value);
}
void ConfigurableJoint::INTERNAL_get_slerpDrive(JointDrive& value)
{
    Calls::INTERNAL_get_slerpDrive::Call(this, &value);
}
void ConfigurableJoint::INTERNAL_set_slerpDrive(JointDrive& value)
{
    Calls::INTERNAL_set_slerpDrive::Call(this, &value);
}
RotationDriveMode ConfigurableJoint::get_rotationDriveMode()
{
    return Calls::get_rotationDriveMode::Call(this);
}
// Passes on the mode alone. The angular and slerp drive structs are not read or rewritten here, so
// changing the mode does not resend their settings.
void ConfigurableJoint::set_rotationDriveMode(RotationDriveMode value)
{
    Calls::set_rotationDriveMode::Call(this, value);
}
JointProjectionMode ConfigurableJoint::get_projectionMode()
{
    return Calls::get_projectionMode::Call(this);
}
// Mode, distance and angle for projection are three separate calls. Setting the mode sends neither
// threshold, so those must be set on their own where they matter.
void ConfigurableJoint::set_projectionMode(JointProjectionMode value)
{
    Calls::set_projectionMode::Call(this, value);
}
float ConfigurableJoint::get_projectionDistance()
{
    return Calls::get_projectionDistance::Call(this);
}
void ConfigurableJoint::set_projectionDistance(float value)
{
    Calls::set_projectionDistance::Call(this, value);
}
float ConfigurableJoint::get_projectionAngle()
{
    return Calls::get_projectionAngle::Call(this);
}
void ConfigurableJoint::set_projectionAngle(float value)
{
    Calls::set_projectionAngle::Call(this, value);
}
bool ConfigurableJoint::get_configuredInWorldSpace()
{
    return Calls::get_configuredInWorldSpace::Call(this);
}
// No axis, anchor or target value is converted or resent here; the flag is all that this method
// sends.
void ConfigurableJoint::set_configuredInWorldSpace(bool value)
{
    Calls::set_configuredInWorldSpace::Call(this, value);
}
bool ConfigurableJoint::get_swapBodies()
{
    return Calls::get_swapBodies::Call(this);
}
// Sends the flag and leaves the connected body reference alone: no call to set_connectedBody is
// made along with it.
void ConfigurableJoint::set_swapBodies(bool value)
{
    Calls::set_swapBodies::Call(this, value);
}
}
