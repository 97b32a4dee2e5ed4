// The native halves of the physics classes (Physics.tav): ray queries, the colliders' and the rigid
// body's members, and the 2D queries. The closest-hit ray goes to the engine core's ray-query slot,
// which the physics layer fills (so the UI's and the mouse events' touches take one road); the
// all-hits ray goes to the physics manager. The 2D queries answer from the 2D world's manager
// (nothing is hit while the 2D layer is not up).

#include "Managed/Engine/Physics/Physics.h"
#include "Runtime/ObjectModel/BaseClasses/IRaycast.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"
#include "Runtime/Physics/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/TerrainCollider.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include <cmath>
#include <cstddef>

// The managed hit records are the native ones, field for field (48 and 40 bytes with 8-byte
// references).
static_assert(sizeof(ovrinengine::RaycastHit) == sizeof(RaycastHit));
// Equal sizes alone would not catch two fields of the same size changing places, such as point and
// normal (three floats each), so each field's offset is checked too.
static_assert(offsetof(ovrinengine::RaycastHit, m_Point) == offsetof(RaycastHit, point));
static_assert(offsetof(ovrinengine::RaycastHit, m_Normal) == offsetof(RaycastHit, normal));
static_assert(offsetof(ovrinengine::RaycastHit, m_FaceID) == offsetof(RaycastHit, faceID));
static_assert(offsetof(ovrinengine::RaycastHit, m_Distance) == offsetof(RaycastHit, distance));
static_assert(offsetof(ovrinengine::RaycastHit, m_UV) == offsetof(RaycastHit, uv));
static_assert(offsetof(ovrinengine::RaycastHit, m_Collider) == offsetof(RaycastHit, collider));
// Point (3), normal (3), face ID (1), distance (1) and UV (2) make ten 4-byte slots, so the
// collider starts at byte 40; an 8-byte reference then ends the record at 48.
static_assert(offsetof(ovrinengine::RaycastHit, m_Collider) == 10 * sizeof(float));
// Centroid, point and normal take two floats each, distance and fraction one each: eight floats,
// so the collider starts at byte 32.
static_assert(offsetof(ovrinengine::RaycastHit2D, m_Collider) == 8 * sizeof(float));
// The size is spelled out with sizeof(void*), so it holds for either reference width: 32 + 8 = 40
// bytes, or 32 + 4 = 36. It also proves that no padding follows the collider.
static_assert(sizeof(ovrinengine::RaycastHit2D) == 8 * sizeof(float) + sizeof(void*));
static_assert(sizeof(ovrinengine::RaycastHit2D) == sizeof(RaycastHit2D));
// The last two members are compared with the native record; together with the size check they pin
// the tail of the structure.
static_assert(offsetof(ovrinengine::RaycastHit2D, m_Fraction) == offsetof(RaycastHit2D, fraction));
static_assert(offsetof(ovrinengine::RaycastHit2D, m_Collider) == offsetof(RaycastHit2D, collider));

namespace PhysicsBindings
{
namespace
{
// The length a direction must exceed to point somewhere.
constexpr float kShortestDirection = 0.00001f;

// Native and Managed are overloaded pairs that carry values across the script boundary, Native
// inwards and Managed outwards. More overloads for curves, quaternions, limits, drives and 2D hits
// are declared further down, each above its first use. This pair copies by component name, so it
// does not depend on the two vector types sharing a layout.
Vector3f Native(const ovrinengine::Vector3& v)
{
    return Vector3f(v.x, v.y, v.z);
}
// The braces fill the managed vector in declaration order, which must stay x, y, z.
ovrinengine::Vector3 Managed(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}

// The unit direction, or false for one of length 1e-5 or less (or not a number).
bool UnitDirection(const ovrinengine::Vector3& direction, Vector3f& unit)
{
    // The result goes into the unit parameter only on success; on false the caller's vector is
    // left as it was, so callers must test the return value before using it.
    const Vector3f along = Native(direction);
    const float length = Magnitude(along);
    // The comparison is written negated so that a NaN length fails it: NaN > 0.00001 is false, so
    // the negation is true and the direction is refused. An infinite length passes the first test
    // and is caught by isfinite, since dividing by it would not give a unit vector.
    if (!(length > kShortestDirection) || !std::isfinite(length))
        return false;
    // For example (0, 0, 2) has length 2 and becomes (0, 0, 1), while (0, 0, 0) was refused above,
    // so this never divides by zero.
    unit = along / length;
    return true;
}
} // namespace

// Answers the closest-hit ray in three stages: check the input, ask the registered ray-query
// world, then turn the collider's instance ID back into an object. A failure at any stage is
// reported as a miss, and the hit record is filled after all of them have passed.
bool Physics_INTERNAL_CALL_Internal_Raycast(ovrinengine::Vector3* origin, ovrinengine::Vector3* direction,
                                            ovrinengine::RaycastHit* hitInfo, float distance, int32_t layerMask)
{
    ovrinengine::RaycastHit& hit = Value(hitInfo);
    // The collider is cleared before the first early return, so a script that ignores the return
    // value still finds no collider after a miss. The record's other fields keep what the caller
    // had in them.
    hit.m_Collider = nullptr;
    Vector3f unit;
    // A NaN distance is refused here, but an infinite one passes through to the query, so an
    // unbounded ray can be asked for.
    if (!UnitDirection(Value(direction), unit) || std::isnan(distance))
        return false;
    IRaycast* world = GetIRaycast();
    // With nothing in the ray-query slot the ray simply misses; it is not an error.
    if (world == nullptr)
        return false;
    const Vector3f from = Native(Value(origin));
    RayHit found{};
    // The mask is reinterpreted bit for bit: a script's -1 becomes 0xFFFFFFFF, with all 32 layer
    // bits set.
    if (!world->Raycast(from, unit, distance, static_cast<uint32_t>(layerMask), found))
        return false;
    // The query reports its collider by instance ID, not by pointer. If that ID does not resolve
    // to a Collider, the whole hit is dropped and the script is told that nothing was hit.
    Collider* collider = ResolveInstanceIDAs<Collider>(found.colliderInstanceID);
    if (collider == nullptr)
        return false;
    hit.m_Point = Managed(found.point);
    hit.m_Normal = Managed(found.normal);
    // Face ID and UV are set to fixed zeros on this road, whereas the all-hits version below
    // copies both from the physics manager's record.
    hit.m_FaceID = 0;
    // The distance is measured from the origin to the hit point: a ray from (0, 1, 0) that lands
    // on (0, 1, 5) reports 5. The origin was kept in a local because it is needed for the query
    // and again here.
    hit.m_Distance = Magnitude(found.point - from);
    hit.m_UV = {0.0f, 0.0f};
    // Scripts hold wrappers, so the native collider is exchanged for its wrapper as the last step
    // of filling the record.
    hit.m_Collider = WrapperOf<ovrinengine::Collider>(collider);
    return true;
}

// Returns each hit the physics manager finds along the ray as a new managed array. The result is
// an array in every case: a direction too short to use, or a missing manager, gives one of length
// 0, so scripts can loop over it without a null test.
tavrec::vm::ArrayOf<ovrinengine::RaycastHit>* Physics_INTERNAL_CALL_RaycastAll(ovrinengine::Vector3* origin,
                                                                                ovrinengine::Vector3* direction,
                                                                                float distance, int32_t layerMask)
{
    using Hits = tavrec::vm::ArrayOf<ovrinengine::RaycastHit>;
    Vector3f unit;
    const PhysicsManager* manager = PeekPhysicsManager();
    // The direction is tested before the manager is used, and unit is read below only once this
    // test has passed.
    if (!UnitDirection(Value(direction), unit) || manager == nullptr)
        return Hits::New(0);
    const std::vector<RaycastHit>& found =
        manager->RaycastAll(Ray(Native(Value(origin)), unit), distance, static_cast<uint32_t>(layerMask));
    // The array is made at exactly the number of hits, so a ray that strikes nothing also returns
    // an empty array.
    Hits* hits = Hits::New(int32_t(found.size()));
    ovrinengine::RaycastHit* out = hits->Data();
    // Hits keep the order in which the manager returned them; no sorting by distance happens here.
    for (size_t i = 0; i < found.size(); ++i)
    {
        // The records are converted one by one although their layouts match, because the collider
        // slot holds a native pointer on one side and a managed reference on the other. A block
        // copy would hand native pointers to the script.
        const RaycastHit& in = found[i];
        out[i].m_Point = Managed(in.point);
        out[i].m_Normal = Managed(in.normal);
        out[i].m_FaceID = int32_t(in.faceID);
        out[i].m_Distance = in.distance;
        out[i].m_UV = {in.uv.x, in.uv.y};
        // Here the record already carries the collider itself, so no instance ID has to be
        // resolved as in the closest-hit version.
        out[i].m_Collider = WrapperOf<ovrinengine::Collider>(in.collider);
    }
    return hits;
}

// The simple property bindings from here on share one shape: Self turns the managed receiver into
// the native object, raising for a null or destroyed one, and the native accessor does the work.
// Any range check or clamping is up to that accessor.
void Rigidbody_set_useGravity(ovrinengine::Rigidbody* self, ManagedBoolean value)
{
    Self<Rigidbody>(self).SetUseGravity(value);
}
void Rigidbody_set_isKinematic(ovrinengine::Rigidbody* self, ManagedBoolean value)
{
    Self<Rigidbody>(self).SetIsKinematic(value);
}
// Bindings with INTERNAL_get in their name hand a structure back through a pointer supplied by the
// caller and return nothing themselves; their INTERNAL_set partners read the new value through the
// same kind of pointer.
void Rigidbody_INTERNAL_get_rotation(ovrinengine::Rigidbody* self, ovrinengine::Quaternion* value)
{
    // The rotation is taken as a copy, then written out in x, y, z, w order, which must match the
    // declaration order of the managed quaternion.
    const Quaternionf rotation = Self<Rigidbody>(self).GetRotation();
    Value(value) = {rotation.x, rotation.y, rotation.z, rotation.w};
}
void Rigidbody_INTERNAL_CALL_MovePosition(ovrinengine::Rigidbody* self, ovrinengine::Vector3* position)
{
    // Resolving the body in its own statement makes the order plain: a null or destroyed receiver
    // raises before the position is read.
    Rigidbody& body = Self<Rigidbody>(self);
    body.MovePosition(Native(Value(position)));
}
void Rigidbody_INTERNAL_CALL_MoveRotation(ovrinengine::Rigidbody* self, ovrinengine::Quaternion* rotation)
{
    Rigidbody& body = Self<Rigidbody>(self);
    const ovrinengine::Quaternion& q = Value(rotation);
    // The components are passed one by one because the quaternion overload of Native is declared
    // further down, and a plain function has to be declared before it is used. They are handed on
    // as given, with no normalising here.
    body.MoveRotation(Quaternionf(q.x, q.y, q.z, q.w));
}

bool Collider_get_enabled(ovrinengine::Collider* self)
{
    return Self<Collider>(self).GetEnabled();
}
void Collider_set_enabled(ovrinengine::Collider* self, ManagedBoolean value)
{
    Self<Collider>(self).SetEnabled(value);
}
ovrinengine::Rigidbody* Collider_get_attachedRigidbody(ovrinengine::Collider* self)
{
    // The body is asked for on each call and not cached here, so a script sees the attachment as
    // it stands at that moment.
    return WrapperOf<ovrinengine::Rigidbody>(Self<Collider>(self).GetAttachedRigidbody());
}
void Collider_set_isTrigger(ovrinengine::Collider* self, ManagedBoolean value)
{
    Self<Collider>(self).SetIsTrigger(value);
}
// The managed side gets the point as a return value, while the native call delivers it through
// output parameters. This function bridges the two and drops the second output.
ovrinengine::Vector3 Collider_INTERNAL_CALL_ClosestPointOnBounds(ovrinengine::Collider* self,
                                                                 ovrinengine::Vector3* position)
{
    Collider& collider = Self<Collider>(self);
    // The point starts at the origin, so the value returned is defined even if the native call
    // were to leave it unwritten.
    Vector3f point(0, 0, 0);
    // This is needed just to satisfy the native signature. It has no initial value and must not be
    // read unless the call is known to have filled it.
    float squaredDistance;
    collider.ClosestPointOnBounds(Native(Value(position)), point, squaredDistance);
    return Managed(point);
}

void BoxCollider_INTERNAL_get_center(ovrinengine::BoxCollider* self, ovrinengine::Vector3* value)
{
    // The native centre is converted to a managed vector before being stored, so the caller gets a
    // copy. Changing that copy in a script does not move the box until it is assigned back through
    // the setter.
    Value(value) = Managed(Self<BoxCollider>(self).GetCenter());
}
void BoxCollider_INTERNAL_set_center(ovrinengine::BoxCollider* self, ovrinengine::Vector3* value)
{
    Self<BoxCollider>(self).SetCenter(Native(Value(value)));
}
void BoxCollider_INTERNAL_set_size(ovrinengine::BoxCollider* self, ovrinengine::Vector3* value)
{
    // The size is forwarded unchecked by this binding, negative and zero extents included; what
    // happens to them is decided in SetSize.
    Self<BoxCollider>(self).SetSize(Native(Value(value)));
}
void SphereCollider_INTERNAL_set_center(ovrinengine::SphereCollider* self, ovrinengine::Vector3* value)
{
    Self<SphereCollider>(self).SetCenter(Native(Value(value)));
}
void SphereCollider_set_radius(ovrinengine::SphereCollider* self, float value)
{
    // The radius is passed on without a sign or NaN check at this level.
    Self<SphereCollider>(self).SetRadius(value);
}
void WheelCollider_INTERNAL_get_center(ovrinengine::WheelCollider* self, ovrinengine::Vector3* value)
{
    // The wheel's centre follows the same copy-out, assign-back pattern as the box's.
    Value(value) = Managed(Self<WheelCollider>(self).GetCenter());
}
void WheelCollider_INTERNAL_set_center(ovrinengine::WheelCollider* self, ovrinengine::Vector3* value)
{
    Self<WheelCollider>(self).SetCenter(Native(Value(value)));
}
float WheelCollider_get_radius(ovrinengine::WheelCollider* self)
{
    return Self<WheelCollider>(self).GetRadius();
}
void WheelCollider_set_radius(ovrinengine::WheelCollider* self, float value)
{
    Self<WheelCollider>(self).SetRadius(value);
}
float WheelCollider_get_suspensionDistance(ovrinengine::WheelCollider* self)
{
    // Suspension travel and suspension spring are separate properties, so a script that tunes both
    // makes two native calls, and the wheel holds the mixed state in between.
    return Self<WheelCollider>(self).GetSuspensionDistance();
}
void WheelCollider_set_suspensionDistance(ovrinengine::WheelCollider* self, float value)
{
    Self<WheelCollider>(self).SetSuspensionDistance(value);
}
void WheelCollider_INTERNAL_get_suspensionSpring(ovrinengine::WheelCollider* self, ovrinengine::JointSpring* value)
{
    const JointSpring& spring = Self<WheelCollider>(self).GetSuspensionSpring();
    // The braces fill the managed spring by position: spring, damper, target position. All three
    // are of similar kind, so reordering the fields of either structure could still compile and
    // would silently swap values; change the two conversions together.
    Value(value) = {spring.spring, spring.damper, spring.targetPosition};
}
void WheelCollider_INTERNAL_set_suspensionSpring(ovrinengine::WheelCollider* self, ovrinengine::JointSpring* value)
{
    const ovrinengine::JointSpring& spring = Value(value);
    // A complete native spring replaces the old one. To change the damper alone, a script must
    // read the structure, edit it and assign it back, or the other two values are overwritten with
    // whatever its structure held.
    Self<WheelCollider>(self).SetSuspensionSpring(JointSpring{spring.spring, spring.damper, spring.targetPosition});
}
// Converts a friction curve for scripts. The fields are matched by position, and the last one has
// two names: stiffnessFactor on the native side, stiffness on the managed one.
ovrinengine::WheelFrictionCurve Managed(const WheelFrictionCurve& curve)
{
    return {curve.extremumSlip, curve.extremumValue, curve.asymptoteSlip, curve.asymptoteValue, curve.stiffnessFactor};
}
// The inverse of the conversion above, with the same field order. The two must be edited as a
// pair, or a curve that is read and written back unchanged would alter the wheel.
WheelFrictionCurve Native(const ovrinengine::WheelFrictionCurve& curve)
{
    return {curve.extremumSlip, curve.extremumValue, curve.asymptoteSlip, curve.asymptoteValue, curve.stiffness};
}
void WheelCollider_INTERNAL_get_forwardFriction(ovrinengine::WheelCollider* self,
                                                ovrinengine::WheelFrictionCurve* value)
{
    // Forward and sideways friction are two independent curves of the same type. The four friction
    // bindings differ only in which native accessor they name, so a mix-up between them would not
    // be caught by the compiler.
    Value(value) = Managed(Self<WheelCollider>(self).GetForwardFriction());
}
void WheelCollider_INTERNAL_set_forwardFriction(ovrinengine::WheelCollider* self,
                                                ovrinengine::WheelFrictionCurve* value)
{
    // The whole curve is replaced, so a script keeps the values it does not want to change by
    // starting from the curve it read.
    Self<WheelCollider>(self).SetForwardFriction(Native(Value(value)));
}
void WheelCollider_INTERNAL_get_sidewaysFriction(ovrinengine::WheelCollider* self,
                                                 ovrinengine::WheelFrictionCurve* value)
{
    Value(value) = Managed(Self<WheelCollider>(self).GetSidewaysFriction());
}
void WheelCollider_INTERNAL_set_sidewaysFriction(ovrinengine::WheelCollider* self,
                                                 ovrinengine::WheelFrictionCurve* value)
{
    // Setting the sideways curve does not touch the forward one; a script that wants the same grip
    // both ways has to assign both.
    Self<WheelCollider>(self).SetSidewaysFriction(Native(Value(value)));
}
float WheelCollider_get_mass(ovrinengine::WheelCollider* self)
{
    return Self<WheelCollider>(self).GetMass();
}
void WheelCollider_set_mass(ovrinengine::WheelCollider* self, float value)
{
    Self<WheelCollider>(self).SetMass(value);
}
bool WheelCollider_get_isGrounded(ovrinengine::WheelCollider* self)
{
    // The contact record exists because GetGroundHit wants somewhere to put its details. This
    // property passes on the yes or no and throws the details away.
    PhysicsKit::WheelContactData contact;
    return Self<WheelCollider>(self).GetGroundHit(contact);
}
// Links the collider to its terrain data by instance ID. The collider is a receiver and must
// exist, while the data is an ordinary argument and may be null.
void TerrainCollider_set_terrainData(ovrinengine::TerrainCollider* self, ovrinengine::TerrainData* terrainData)
{
    TerrainCollider& collider = Self<TerrainCollider>(self);
    // ScriptingWrapperTo is used in place of Self because a missing terrain is a legal value here:
    // it comes back as a null pointer to be tested, where Self would raise.
    const Object* data = ScriptingWrapperTo<Object>(Wrapper(terrainData));
    // An instance ID of 0 stands for no terrain data, so assigning null from a script clears the
    // link.
    collider.SetTerrainData(data != nullptr ? data->GetInstanceID() : 0);
}

ovrinengine::Rigidbody* Joint_get_connectedBody(ovrinengine::Joint* self)
{
    // The wrapper is looked up from the joint's current body on each call, as with a collider's
    // attached body.
    return WrapperOf<ovrinengine::Rigidbody>(Self<Joint>(self).GetConnectedBody());
}
void Joint_set_connectedBody(ovrinengine::Joint* self, ovrinengine::Rigidbody* body)
{
    Joint& joint = Self<Joint>(self);
    // The body goes through ScriptingWrapperTo and not Self, so a script can assign null without
    // this binding treating it as a missing receiver.
    joint.SetConnectedBody(ScriptingWrapperTo<Rigidbody>(Wrapper(body)));
    // The setting has to be stored before this call; applied first, the simulated joint would be
    // given the previous body.
    joint.ApplySettings();
}
void Joint_INTERNAL_get_axis(ovrinengine::Joint* self, ovrinengine::Vector3* value)
{
    Value(value) = Managed(Self<Joint>(self).GetAxis());
}
void Joint_INTERNAL_set_axis(ovrinengine::Joint* self, ovrinengine::Vector3* value)
{
    // The axis is passed on exactly as the script gave it; it is not brought to unit length here.
    Self<Joint>(self).SetAxis(Native(Value(value)));
}
void Joint_INTERNAL_get_anchor(ovrinengine::Joint* self, ovrinengine::Vector3* value)
{
    Value(value) = Managed(Self<Joint>(self).GetAnchor());
}
void Joint_INTERNAL_set_anchor(ovrinengine::Joint* self, ovrinengine::Vector3* value)
{
    // The anchor, like the axis, goes straight to the native setter, with nothing but the vector
    // conversion in between.
    Self<Joint>(self).SetAnchor(Native(Value(value)));
}
float Joint_get_breakForce(ovrinengine::Joint* self)
{
    return Self<Joint>(self).GetBreakForce();
}
void Joint_set_breakForce(ovrinengine::Joint* self, float value)
{
    Joint& joint = Self<Joint>(self);
    // The force is stored first and applied after, in the same order as for the connected body. No
    // limit is placed on the value here, so infinity is passed on like any other number.
    joint.SetBreakForce(value);
    joint.ApplySettings();
}
float Joint_get_breakTorque(ovrinengine::Joint* self)
{
    return Self<Joint>(self).GetBreakTorque();
}
void Joint_set_breakTorque(ovrinengine::Joint* self, float value)
{
    Joint& joint = Self<Joint>(self);
    // Break force and break torque are separate thresholds, each stored and applied by its own
    // call.
    joint.SetBreakTorque(value);
    joint.ApplySettings();
}

// Each joint setting is stored, then reaches a simulating kit joint.
template <class JointClass, class ManagedJoint, class Change>
void SetJointSetting(ManagedJoint* self, Change&& change)
{
    // The receiver is resolved once, before the change runs, so a null or destroyed joint raises
    // with nothing stored. JointClass cannot be deduced from the arguments, so callers name it, as
    // in SetJointSetting<SpringJoint>.
    JointClass& joint = Self<JointClass>(self);
    // The change runs here and now, not later, which is why callers may capture pointers and
    // references to their own arguments in the lambda.
    change(joint);
    // Applying comes last so that it sees the new value. A setter that wrote the field without
    // going through this helper would leave a joint already in the simulation on its old setting.
    joint.ApplySettings();
}
// Covers hinge settings that are plain public fields: the caller names the field with a member
// pointer and gives its new value. Setting is deduced from both arguments, so the value must have
// exactly the field's type; this is why the flag setters below pass bool(value) and not the
// ManagedBoolean itself.
template <class Setting>
void SetHingeSetting(ovrinengine::HingeJoint* self, Setting HingeJoint::*field, const Setting& value)
{
    // Capturing by reference is sound because SetJointSetting calls the lambda before it returns,
    // while field and value are still alive.
    SetJointSetting<HingeJoint>(self, [&](HingeJoint& hinge) { hinge.*field = value; });
}
// Quaternion overloads for the joint settings below. Both directions keep the order x, y, z, w,
// with w last, and neither normalises.
Quaternionf Native(const ovrinengine::Quaternion& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}
ovrinengine::Quaternion Managed(const Quaternionf& q)
{
    return {q.x, q.y, q.z, q.w};
}
// Limits are matched by position in both directions: limit, bounciness, spring, damper. All are
// copied without unit conversion or range check, so a script reads back the numbers it stored
// unless the native joint changes them.
SoftJointLimit Native(const ovrinengine::SoftJointLimit& limit)
{
    return {limit.limit, limit.bounciness, limit.spring, limit.damper};
}
ovrinengine::SoftJointLimit Managed(const SoftJointLimit& limit)
{
    return {limit.limit, limit.bounciness, limit.spring, limit.damper};
}
// The native drive keeps its mode as a 32-bit integer, while scripts see an enum. The cast changes
// the type and not the number, and does not test that the number names a known mode.
JointDrive Native(const ovrinengine::JointDrive& drive)
{
    return {static_cast<int32_t>(drive.mode), drive.positionSpring, drive.positionDamper, drive.maximumForce};
}
ovrinengine::JointDrive Managed(const JointDrive& drive)
{
    // The integer goes back to the enum unchecked, so an unlisted number stored earlier reaches
    // the script as the same unlisted number.
    return {static_cast<ovrinengine::JointDriveMode>(drive.mode), drive.positionSpring, drive.positionDamper,
            drive.maximumForce};
}

float SpringJoint_get_spring(ovrinengine::SpringJoint* self)
{
    // Binding the joint to a const reference selects the const accessors and makes clear that
    // reading a property does not change the joint. The other joint getters below do the same.
    const SpringJoint& joint = Self<SpringJoint>(self);
    return joint.GetSpring();
}
void SpringJoint_set_spring(ovrinengine::SpringJoint* self, float value)
{
    // The float is captured by value, and the helper resolves the joint, stores the value and
    // applies it.
    SetJointSetting<SpringJoint>(self, [value](SpringJoint& joint) { joint.SetSpring(value); });
}
float SpringJoint_get_damper(ovrinengine::SpringJoint* self)
{
    const SpringJoint& joint = Self<SpringJoint>(self);
    return joint.GetDamper();
}
void SpringJoint_set_damper(ovrinengine::SpringJoint* self, float value)
{
    SetJointSetting<SpringJoint>(self, [value](SpringJoint& joint) { joint.SetDamper(value); });
}
float SpringJoint_get_minDistance(ovrinengine::SpringJoint* self)
{
    const SpringJoint& joint = Self<SpringJoint>(self);
    return joint.GetMinDistance();
}
void SpringJoint_set_minDistance(ovrinengine::SpringJoint* self, float value)
{
    // Minimum and maximum distance are set by separate calls and are not compared here. A script
    // that moves both can pass through a moment where the minimum exceeds the maximum: going from
    // 1..2 to 5..6 with the minimum first gives 5..2 in between, and that state is applied as
    // well.
    SetJointSetting<SpringJoint>(self, [value](SpringJoint& joint) { joint.SetMinDistance(value); });
}
float SpringJoint_get_maxDistance(ovrinengine::SpringJoint* self)
{
    const SpringJoint& joint = Self<SpringJoint>(self);
    return joint.GetMaxDistance();
}
void SpringJoint_set_maxDistance(ovrinengine::SpringJoint* self, float value)
{
    // The settings are applied again by this call, so after both distances are set the simulated
    // joint has been given the final pair.
    SetJointSetting<SpringJoint>(self, [value](SpringJoint& joint) { joint.SetMaxDistance(value); });
}
void CharacterJoint_INTERNAL_get_swingAxis(ovrinengine::CharacterJoint* self, ovrinengine::Vector3* value)
{
    const CharacterJoint& joint = Self<CharacterJoint>(self);
    // The swing axis belongs to the character joint itself and comes on top of the axis shared by
    // the joint classes above.
    Value(value) = Managed(joint.GetSwingAxis());
}
void CharacterJoint_INTERNAL_set_swingAxis(ovrinengine::CharacterJoint* self, ovrinengine::Vector3* value)
{
    // The lambda captures the pointer and reads the vector when it runs, that is after Self has
    // accepted the joint. A bad receiver is therefore reported before the argument is looked at.
    // The structure setters below work in the same order.
    SetJointSetting<CharacterJoint>(self, [value](CharacterJoint& joint) { joint.SetSwingAxis(Native(Value(value))); });
}
void CharacterJoint_INTERNAL_get_lowTwistLimit(ovrinengine::CharacterJoint* self, ovrinengine::SoftJointLimit* value)
{
    const CharacterJoint& joint = Self<CharacterJoint>(self);
    // The four character joint limits are public fields of the native joint, not accessor pairs,
    // so they are read directly and converted to a copy for the script.
    Value(value) = Managed(joint.m_LowTwistLimit);
}
void CharacterJoint_INTERNAL_set_lowTwistLimit(ovrinengine::CharacterJoint* self, ovrinengine::SoftJointLimit* value)
{
    // The script's whole limit structure replaces the stored one, bounciness, spring and damper
    // included.
    SetJointSetting<CharacterJoint>(self, [value](CharacterJoint& joint) { joint.m_LowTwistLimit = Native(Value(value)); });
}
void CharacterJoint_INTERNAL_get_highTwistLimit(ovrinengine::CharacterJoint* self, ovrinengine::SoftJointLimit* value)
{
    const CharacterJoint& joint = Self<CharacterJoint>(self);
    Value(value) = Managed(joint.m_HighTwistLimit);
}
void CharacterJoint_INTERNAL_set_highTwistLimit(ovrinengine::CharacterJoint* self, ovrinengine::SoftJointLimit* value)
{
    // Low and high twist are stored separately and are not checked against each other here.
    SetJointSetting<CharacterJoint>(self, [value](CharacterJoint& joint) { joint.m_HighTwistLimit = Native(Value(value)); });
}
void CharacterJoint_INTERNAL_get_swing1Limit(ovrinengine::CharacterJoint* self, ovrinengine::SoftJointLimit* value)
{
    const CharacterJoint& joint = Self<CharacterJoint>(self);
    // Each swing direction has one limit, unlike twist, which has a low and a high one.
    Value(value) = Managed(joint.m_Swing1Limit);
}
void CharacterJoint_INTERNAL_set_swing1Limit(ovrinengine::CharacterJoint* self, ovrinengine::SoftJointLimit* value)
{
    SetJointSetting<CharacterJoint>(self, [value](CharacterJoint& joint) { joint.m_Swing1Limit = Native(Value(value)); });
}
void CharacterJoint_INTERNAL_get_swing2Limit(ovrinengine::CharacterJoint* self, ovrinengine::SoftJointLimit* value)
{
    const CharacterJoint& joint = Self<CharacterJoint>(self);
    Value(value) = Managed(joint.m_Swing2Limit);
}
void CharacterJoint_INTERNAL_set_swing2Limit(ovrinengine::CharacterJoint* self, ovrinengine::SoftJointLimit* value)
{
    // The names of these limit fields differ by a single digit and their types are identical, so
    // the compiler would accept the wrong one; the getter and setter of a property must name the
    // same field.
    SetJointSetting<CharacterJoint>(self, [value](CharacterJoint& joint) { joint.m_Swing2Limit = Native(Value(value)); });
}
void ConfigurableJoint_INTERNAL_get_secondaryAxis(ovrinengine::ConfigurableJoint* self, ovrinengine::Vector3* value)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    // The secondary axis goes through accessor methods, whereas most other configurable joint
    // settings are public fields.
    Value(value) = Managed(joint.GetSecondaryAxis());
}
void ConfigurableJoint_INTERNAL_set_secondaryAxis(ovrinengine::ConfigurableJoint* self, ovrinengine::Vector3* value)
{
    // The axis is stored as given. Neither its length nor its angle to the primary axis is checked
    // at this level.
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.SetSecondaryAxis(Native(Value(value))); });
}
ovrinengine::ConfigurableJointMotion ConfigurableJoint_get_xMotion(ovrinengine::ConfigurableJoint* self)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    // Motion modes are kept as integers in the native joint and cast to the script's enum here.
    // The cast keeps the number, so the two sides must agree on the numbering of the modes.
    return static_cast<ovrinengine::ConfigurableJointMotion>(joint.m_XMotion);
}
void ConfigurableJoint_set_xMotion(ovrinengine::ConfigurableJoint* self, ovrinengine::ConfigurableJointMotion value)
{
    // The enum is stored as its number; a value outside the declared modes is not refused here.
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_XMotion = static_cast<int32_t>(value); });
}
ovrinengine::ConfigurableJointMotion ConfigurableJoint_get_yMotion(ovrinengine::ConfigurableJoint* self)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    // Each linear axis has a motion mode of its own, so reading y says nothing about x or z.
    return static_cast<ovrinengine::ConfigurableJointMotion>(joint.m_YMotion);
}
void ConfigurableJoint_set_yMotion(ovrinengine::ConfigurableJoint* self, ovrinengine::ConfigurableJointMotion value)
{
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_YMotion = static_cast<int32_t>(value); });
}
ovrinengine::ConfigurableJointMotion ConfigurableJoint_get_zMotion(ovrinengine::ConfigurableJoint* self)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    return static_cast<ovrinengine::ConfigurableJointMotion>(joint.m_ZMotion);
}
void ConfigurableJoint_set_zMotion(ovrinengine::ConfigurableJoint* self, ovrinengine::ConfigurableJointMotion value)
{
    // Each motion setter applies the settings at once. Changing all three linear axes from a
    // script therefore applies them three times, with the joint in mixed states after the first
    // and second.
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_ZMotion = static_cast<int32_t>(value); });
}
ovrinengine::ConfigurableJointMotion ConfigurableJoint_get_angularXMotion(ovrinengine::ConfigurableJoint* self)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    // The three angular modes are stored apart from the linear ones but use the same enum and the
    // same integer form.
    return static_cast<ovrinengine::ConfigurableJointMotion>(joint.m_AngularXMotion);
}
void ConfigurableJoint_set_angularXMotion(ovrinengine::ConfigurableJoint* self, ovrinengine::ConfigurableJointMotion value)
{
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_AngularXMotion = static_cast<int32_t>(value); });
}
ovrinengine::ConfigurableJointMotion ConfigurableJoint_get_angularYMotion(ovrinengine::ConfigurableJoint* self)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    return static_cast<ovrinengine::ConfigurableJointMotion>(joint.m_AngularYMotion);
}
void ConfigurableJoint_set_angularYMotion(ovrinengine::ConfigurableJoint* self, ovrinengine::ConfigurableJointMotion value)
{
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_AngularYMotion = static_cast<int32_t>(value); });
}
ovrinengine::ConfigurableJointMotion ConfigurableJoint_get_angularZMotion(ovrinengine::ConfigurableJoint* self)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    return static_cast<ovrinengine::ConfigurableJointMotion>(joint.m_AngularZMotion);
}
void ConfigurableJoint_set_angularZMotion(ovrinengine::ConfigurableJoint* self, ovrinengine::ConfigurableJointMotion value)
{
    // Linear and angular fields share one type, so m_ZMotion in place of m_AngularZMotion would
    // compile without complaint; check the field against the property name when copying one of
    // these functions.
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_AngularZMotion = static_cast<int32_t>(value); });
}
void ConfigurableJoint_INTERNAL_get_linearLimit(ovrinengine::ConfigurableJoint* self, ovrinengine::SoftJointLimit* value)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    // There is a single linear limit structure for the joint, whereas each linear axis has its own
    // motion mode.
    Value(value) = Managed(joint.m_LinearLimit);
}
void ConfigurableJoint_INTERNAL_set_linearLimit(ovrinengine::ConfigurableJoint* self, ovrinengine::SoftJointLimit* value)
{
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_LinearLimit = Native(Value(value)); });
}
void ConfigurableJoint_INTERNAL_get_lowAngularXLimit(ovrinengine::ConfigurableJoint* self, ovrinengine::SoftJointLimit* value)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    // Rotation about x has two limits, a low and a high one, while y and z have one each.
    Value(value) = Managed(joint.m_LowAngularXLimit);
}
void ConfigurableJoint_INTERNAL_set_lowAngularXLimit(ovrinengine::ConfigurableJoint* self, ovrinengine::SoftJointLimit* value)
{
    // The low limit is not compared with the high one. Each is stored and applied alone, so a
    // script that moves both goes through a mixture of old and new.
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_LowAngularXLimit = Native(Value(value)); });
}
void ConfigurableJoint_INTERNAL_get_highAngularXLimit(ovrinengine::ConfigurableJoint* self, ovrinengine::SoftJointLimit* value)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    Value(value) = Managed(joint.m_HighAngularXLimit);
}
void ConfigurableJoint_INTERNAL_set_highAngularXLimit(ovrinengine::ConfigurableJoint* self, ovrinengine::SoftJointLimit* value)
{
    // This mirrors the low limit's setter, but on the other field; neither touches its partner.
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_HighAngularXLimit = Native(Value(value)); });
}
void ConfigurableJoint_INTERNAL_get_angularYLimit(ovrinengine::ConfigurableJoint* self, ovrinengine::SoftJointLimit* value)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    // One structure describes the y limit, so there is no low and high pair to keep in step.
    Value(value) = Managed(joint.m_AngularYLimit);
}
void ConfigurableJoint_INTERNAL_set_angularYLimit(ovrinengine::ConfigurableJoint* self, ovrinengine::SoftJointLimit* value)
{
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_AngularYLimit = Native(Value(value)); });
}
void ConfigurableJoint_INTERNAL_get_angularZLimit(ovrinengine::ConfigurableJoint* self, ovrinengine::SoftJointLimit* value)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    Value(value) = Managed(joint.m_AngularZLimit);
}
void ConfigurableJoint_INTERNAL_set_angularZLimit(ovrinengine::ConfigurableJoint* self, ovrinengine::SoftJointLimit* value)
{
    // The z limit is independent of y, although the drive further down treats the two axes
    // together.
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_AngularZLimit = Native(Value(value)); });
}
void ConfigurableJoint_INTERNAL_get_targetPosition(ovrinengine::ConfigurableJoint* self, ovrinengine::Vector3* value)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    // The target is reported as it was set, not as the joint's present position: the getter reads
    // the stored field and asks nothing of the simulation.
    Value(value) = Managed(joint.m_TargetPosition);
}
void ConfigurableJoint_INTERNAL_set_targetPosition(ovrinengine::ConfigurableJoint* self, ovrinengine::Vector3* value)
{
    // Storing a new target goes through the same helper as any other setting, so it is applied to
    // the joint at once and does not wait for another property to change.
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_TargetPosition = Native(Value(value)); });
}
void ConfigurableJoint_INTERNAL_get_targetRotation(ovrinengine::ConfigurableJoint* self, ovrinengine::Quaternion* value)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    // The quaternion overload of Managed is chosen by the field's type, so this line looks just
    // like the vector getters.
    Value(value) = Managed(joint.m_TargetRotation);
}
void ConfigurableJoint_INTERNAL_set_targetRotation(ovrinengine::ConfigurableJoint* self, ovrinengine::Quaternion* value)
{
    // The rotation is stored unchanged. A quaternion that is not of unit length, such as (0, 0, 0,
    // 0), is not corrected here.
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_TargetRotation = Native(Value(value)); });
}
void ConfigurableJoint_INTERNAL_get_targetVelocity(ovrinengine::ConfigurableJoint* self, ovrinengine::Vector3* value)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    // This is the velocity the joint was told to aim for, not a measured one; compare the hinge's
    // velocity, which is asked of the simulated joint.
    Value(value) = Managed(joint.m_TargetVelocity);
}
void ConfigurableJoint_INTERNAL_set_targetVelocity(ovrinengine::ConfigurableJoint* self, ovrinengine::Vector3* value)
{
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_TargetVelocity = Native(Value(value)); });
}
void ConfigurableJoint_INTERNAL_get_targetAngularVelocity(ovrinengine::ConfigurableJoint* self, ovrinengine::Vector3* value)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    Value(value) = Managed(joint.m_TargetAngularVelocity);
}
void ConfigurableJoint_INTERNAL_set_targetAngularVelocity(ovrinengine::ConfigurableJoint* self, ovrinengine::Vector3* value)
{
    // Angular velocity is passed on in the same numbers the script gave, with no conversion
    // between degrees and radians in this binding.
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_TargetAngularVelocity = Native(Value(value)); });
}
void ConfigurableJoint_INTERNAL_get_xDrive(ovrinengine::ConfigurableJoint* self, ovrinengine::JointDrive* value)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    // A drive comes back as a copy with its mode turned into the script's enum and its three
    // floats unchanged.
    Value(value) = Managed(joint.m_XDrive);
}
void ConfigurableJoint_INTERNAL_set_xDrive(ovrinengine::ConfigurableJoint* self, ovrinengine::JointDrive* value)
{
    // The complete drive is replaced, mode included. A script that wants to change just the spring
    // should read the drive, edit it and assign it back.
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_XDrive = Native(Value(value)); });
}
void ConfigurableJoint_INTERNAL_get_yDrive(ovrinengine::ConfigurableJoint* self, ovrinengine::JointDrive* value)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    // The x, y and z drives are separate fields of one type, read and written independently of
    // each other.
    Value(value) = Managed(joint.m_YDrive);
}
void ConfigurableJoint_INTERNAL_set_yDrive(ovrinengine::ConfigurableJoint* self, ovrinengine::JointDrive* value)
{
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_YDrive = Native(Value(value)); });
}
void ConfigurableJoint_INTERNAL_get_zDrive(ovrinengine::ConfigurableJoint* self, ovrinengine::JointDrive* value)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    Value(value) = Managed(joint.m_ZDrive);
}
void ConfigurableJoint_INTERNAL_set_zDrive(ovrinengine::ConfigurableJoint* self, ovrinengine::JointDrive* value)
{
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_ZDrive = Native(Value(value)); });
}
void ConfigurableJoint_INTERNAL_get_angularXDrive(ovrinengine::ConfigurableJoint* self, ovrinengine::JointDrive* value)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    // Rotation has a drive for x and a second one that y and z share, plus the slerp drive below,
    // so there are three rotation drives and not one for each axis.
    Value(value) = Managed(joint.m_AngularXDrive);
}
void ConfigurableJoint_INTERNAL_set_angularXDrive(ovrinengine::ConfigurableJoint* self, ovrinengine::JointDrive* value)
{
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_AngularXDrive = Native(Value(value)); });
}
void ConfigurableJoint_INTERNAL_get_angularYZDrive(ovrinengine::ConfigurableJoint* self, ovrinengine::JointDrive* value)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    Value(value) = Managed(joint.m_AngularYZDrive);
}
void ConfigurableJoint_INTERNAL_set_angularYZDrive(ovrinengine::ConfigurableJoint* self, ovrinengine::JointDrive* value)
{
    // Setting this drive affects the y and z axes together; this set of bindings offers no way to
    // give them different values.
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_AngularYZDrive = Native(Value(value)); });
}
void ConfigurableJoint_INTERNAL_get_slerpDrive(ovrinengine::ConfigurableJoint* self, ovrinengine::JointDrive* value)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    Value(value) = Managed(joint.m_SlerpDrive);
}
void ConfigurableJoint_INTERNAL_set_slerpDrive(ovrinengine::ConfigurableJoint* self, ovrinengine::JointDrive* value)
{
    // The slerp drive is stored whatever the rotation drive mode is; this setter does not look at
    // the mode and does not change it.
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_SlerpDrive = Native(Value(value)); });
}
ovrinengine::RotationDriveMode ConfigurableJoint_get_rotationDriveMode(ovrinengine::ConfigurableJoint* self)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    // The mode is a stored number like the motion modes, and the same agreement on numbering
    // applies.
    return static_cast<ovrinengine::RotationDriveMode>(joint.m_RotationDriveMode);
}
void ConfigurableJoint_set_rotationDriveMode(ovrinengine::ConfigurableJoint* self, ovrinengine::RotationDriveMode value)
{
    // Only the mode is changed. The drives themselves keep their stored values, so switching the
    // mode and back again loses none of them.
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_RotationDriveMode = static_cast<int32_t>(value); });
}
ovrinengine::JointProjectionMode ConfigurableJoint_get_projectionMode(ovrinengine::ConfigurableJoint* self)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    return static_cast<ovrinengine::JointProjectionMode>(joint.m_ProjectionMode);
}
void ConfigurableJoint_set_projectionMode(ovrinengine::ConfigurableJoint* self, ovrinengine::JointProjectionMode value)
{
    // The mode is stored on its own; projection distance and angle keep their values and have to
    // be set separately.
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_ProjectionMode = static_cast<int32_t>(value); });
}
float ConfigurableJoint_get_projectionDistance(ovrinengine::ConfigurableJoint* self)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    return joint.m_ProjectionDistance;
}
void ConfigurableJoint_set_projectionDistance(ovrinengine::ConfigurableJoint* self, float value)
{
    // The distance is stored without a sign check.
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_ProjectionDistance = value; });
}
float ConfigurableJoint_get_projectionAngle(ovrinengine::ConfigurableJoint* self)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    // The angle is returned in the unit it was stored in. JointDegrees is not applied here, unlike
    // in the hinge angle below, because this is a setting read back and not a value taken from the
    // simulated joint.
    return joint.m_ProjectionAngle;
}
void ConfigurableJoint_set_projectionAngle(ovrinengine::ConfigurableJoint* self, float value)
{
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_ProjectionAngle = value; });
}
bool ConfigurableJoint_get_configuredInWorldSpace(ovrinengine::ConfigurableJoint* self)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    return joint.m_ConfiguredInWorldSpace;
}
void ConfigurableJoint_set_configuredInWorldSpace(ovrinengine::ConfigurableJoint* self, ManagedBoolean value)
{
    // bool(value) turns the script's boolean type into a plain C++ one before it reaches the
    // native field.
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_ConfiguredInWorldSpace = bool(value); });
}
bool ConfigurableJoint_get_swapBodies(ovrinengine::ConfigurableJoint* self)
{
    const ConfigurableJoint& joint = Self<ConfigurableJoint>(self);
    return joint.m_SwapBodies;
}
void ConfigurableJoint_set_swapBodies(ovrinengine::ConfigurableJoint* self, ManagedBoolean value)
{
    // This flag too goes through the helper, so flipping it takes effect in the settings applied
    // straight away.
    SetJointSetting<ConfigurableJoint>(self, [value](ConfigurableJoint& joint) { joint.m_SwapBodies = bool(value); });
}

void HingeJoint_INTERNAL_get_motor(ovrinengine::HingeJoint* self, ovrinengine::JointMotor* value)
{
    const JointMotor& motor = Self<HingeJoint>(self).m_Motor;
    // The native motor keeps free spin as an integer, and any value other than 0 reads as true.
    Value(value) = {motor.targetVelocity, motor.force, motor.freeSpin != 0};
}
void HingeJoint_INTERNAL_set_motor(ovrinengine::HingeJoint* self, ovrinengine::JointMotor* value)
{
    const ovrinengine::JointMotor& motor = Value(value);
    // Going in, the flag becomes exactly 1 or 0. A native value of 5, for instance, would read as
    // true and be stored as 1 if the script wrote the motor back. Setting the motor does not
    // switch it on; that is the separate useMotor flag.
    SetHingeSetting(self, &HingeJoint::m_Motor, JointMotor{motor.targetVelocity, motor.force, motor.freeSpin ? 1 : 0});
}
void HingeJoint_INTERNAL_get_limits(ovrinengine::HingeJoint* self, ovrinengine::JointLimits* value)
{
    const JointLimits& limits = Self<HingeJoint>(self).m_Limits;
    // The managed limits are filled by position, and their order alternates: min, minBounce, max,
    // maxBounce. Writing min, max first would compile and exchange a bound with a bounce.
    Value(value) = {limits.min, limits.minBounce, limits.max, limits.maxBounce};
}
void HingeJoint_INTERNAL_set_limits(ovrinengine::HingeJoint* self, ovrinengine::JointLimits* value)
{
    const ovrinengine::JointLimits& limits = Value(value);
    // The fields are assigned by name, so this direction does not depend on the order in which the
    // native structure declares them.
    JointLimits native;
    native.min = limits.min;
    native.minBounce = limits.minBounce;
    native.max = limits.max;
    native.maxBounce = limits.maxBounce;
    // The native structure is a local that the helper holds by reference while it copies it into
    // the joint, so it needs to live no longer than this call.
    SetHingeSetting(self, &HingeJoint::m_Limits, native);
}
void HingeJoint_INTERNAL_get_spring(ovrinengine::HingeJoint* self, ovrinengine::JointSpring* value)
{
    const JointSpring& spring = Self<HingeJoint>(self).m_Spring;
    // The hinge uses the same spring structure as the wheel's suspension, with the same order of
    // fields.
    Value(value) = {spring.spring, spring.damper, spring.targetPosition};
}
void HingeJoint_INTERNAL_set_spring(ovrinengine::HingeJoint* self, ovrinengine::JointSpring* value)
{
    const ovrinengine::JointSpring& spring = Value(value);
    SetHingeSetting(self, &HingeJoint::m_Spring, JointSpring{spring.spring, spring.damper, spring.targetPosition});
}
bool HingeJoint_get_useMotor(ovrinengine::HingeJoint* self)
{
    return Self<HingeJoint>(self).m_UseMotor;
}
void HingeJoint_set_useMotor(ovrinengine::HingeJoint* self, ManagedBoolean value)
{
    // The explicit bool makes the value's type equal to the field's. Without it Setting would be
    // deduced as two different types and the call would not compile.
    SetHingeSetting(self, &HingeJoint::m_UseMotor, bool(value));
}
bool HingeJoint_get_useLimits(ovrinengine::HingeJoint* self)
{
    return Self<HingeJoint>(self).m_UseLimits;
}
void HingeJoint_set_useLimits(ovrinengine::HingeJoint* self, ManagedBoolean value)
{
    // The flag and the limits are stored apart, so limits set while the flag is off are kept for
    // when it is turned on.
    SetHingeSetting(self, &HingeJoint::m_UseLimits, bool(value));
}
bool HingeJoint_get_useSpring(ovrinengine::HingeJoint* self)
{
    return Self<HingeJoint>(self).m_UseSpring;
}
void HingeJoint_set_useSpring(ovrinengine::HingeJoint* self, ManagedBoolean value)
{
    // As with the motor and the limits, this switches the spring on or off without changing its
    // stored numbers.
    SetHingeSetting(self, &HingeJoint::m_UseSpring, bool(value));
}
float HingeJoint_get_angle(ovrinengine::HingeJoint* self)
{
    // Angle and velocity are read from the kit joint that takes part in the simulation, not from a
    // stored setting, and that joint may not exist.
    const PhysicsKit::Joint* kitJoint = Self<HingeJoint>(self).GetKitJoint();
    // Without a kit joint the answer is 0 and not an error, so a script cannot tell from this
    // number alone a hinge at rest from one that is not being simulated.
    return kitJoint != nullptr ? JointDegrees(kitJoint->GetAngle()) : 0.0f;
}
float HingeJoint_get_velocity(ovrinengine::HingeJoint* self)
{
    const PhysicsKit::Joint* kitJoint = Self<HingeJoint>(self).GetKitJoint();
    // The kit's velocity goes through the same JointDegrees conversion as the angle, so both
    // properties reach scripts on the same scale.
    return kitJoint != nullptr ? JointDegrees(kitJoint->GetVelocity()) : 0.0f;
}

ovrinengine::Rigidbody2D* Collider2D_get_attachedRigidbody(ovrinengine::Collider2D* self)
{
    // This is the 2D twin of the 3D property, with separate collider and body types; the two
    // worlds do not share bodies here.
    return WrapperOf<ovrinengine::Rigidbody2D>(Self<Collider2D>(self).GetAttachedRigidbody());
}

// A native hit as the script sees it: the collider as its wrapper.
ovrinengine::RaycastHit2D Managed(const RaycastHit2D& hit)
{
    // The record starts zeroed and is then filled field by field. As with the 3D hits, the
    // collider slot changes from a native pointer to a script reference, so the matching layout
    // cannot be used for a block copy.
    ovrinengine::RaycastHit2D managed{};
    managed.m_Centroid = {hit.centroid.x, hit.centroid.y};
    managed.m_Point = {hit.point.x, hit.point.y};
    managed.m_Normal = {hit.normal.x, hit.normal.y};
    managed.m_Distance = hit.distance;
    managed.m_Fraction = hit.fraction;
    managed.m_Collider = WrapperOf<ovrinengine::Collider2D>(hit.collider);
    return managed;
}

// Asks the 2D manager for a single hit and reports the number found, 0 or 1. The script's record
// is reset first and filled when there was a hit, so after a miss it holds zeros and no collider.
// The 3D version clears just the collider.
int32_t Physics2D_INTERNAL_CALL_Internal_Raycast(ovrinengine::Vector2* origin, ovrinengine::Vector2* direction,
                                                 float distance, int32_t layerMask, float minDepth, float maxDepth,
                                                 ovrinengine::RaycastHit2D* hit)
{
    // Origin and direction are copied out before the result is cleared, so they stay intact even
    // if the caller's pointers were to overlap.
    const ovrinengine::Vector2 from = Value(origin);
    const ovrinengine::Vector2 along = Value(direction);
    ovrinengine::RaycastHit2D& result = Value(hit);
    result = ovrinengine::RaycastHit2D{};
    Physics2DManager* manager = GetPhysics2DManager();
    RaycastHit2D found{};
    // The null test comes first, and the short circuit keeps the query from being called without a
    // manager. The final 1 is the capacity of the output: found is a single record, so it must not
    // be raised without a larger buffer. The direction is passed on without being normalised here.
    if (manager == nullptr || manager->Raycast(Vector2f(from.x, from.y), Vector2f(along.x, along.y), distance,
                                               uint32_t(layerMask), minDepth, maxDepth, &found, 1) == 0)
        return 0;
    result = Managed(found);
    return 1;
}
tavrec::vm::ArrayOf<ovrinengine::RaycastHit2D>* Physics2D_INTERNAL_CALL_RaycastAll(ovrinengine::Vector2* origin,
                                                                                    ovrinengine::Vector2* direction,
                                                                                    float distance, int32_t layerMask,
                                                                                    float minDepth, float maxDepth)
{
    const ovrinengine::Vector2 from = Value(origin);
    const ovrinengine::Vector2 along = Value(direction);
    // The list is filled by the manager. If there is none it stays empty, and the function goes on
    // to return an array of length 0, never null.
    std::vector<RaycastHit2D> hits;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RaycastAll(Vector2f(from.x, from.y), Vector2f(along.x, along.y), distance, uint32_t(layerMask),
                            minDepth, maxDepth, hits);
    auto managed = tavrec::vm::ArrayOf<ovrinengine::RaycastHit2D>::New(int32_t(hits.size()));
    // Each native hit is converted into the slot with the same index, so the manager's order is
    // kept.
    for (size_t i = 0; i < hits.size(); ++i)
        managed->Data()[i] = Managed(hits[i]);
    return managed;
}
// Fills an array owned by the script and returns how many entries were written, so repeated
// queries can reuse one managed array. The array's length is the largest number of hits that can
// be reported.
int32_t Physics2D_INTERNAL_CALL_GetRayIntersectionNonAlloc(ovrinengine::Ray* ray,
                                                           tavrec::vm::ArrayOf<ovrinengine::RaycastHit2D>* results,
                                                           float distance, int32_t layerMask)
{
    const ovrinengine::Ray& cast = Value(ray);
    // A null results array raises a null reference for the script before its length is read just
    // below.
    if (results == nullptr)
        ScriptingThrowNullReference(nullptr);
    Physics2DManager* manager = GetPhysics2DManager();
    const int32_t length = results->Length();
    // An empty array has no room for a hit, so the query is skipped and the answer is 0, the same
    // as with no 2D manager.
    if (manager == nullptr || length == 0)
        return 0;
    // The hits are gathered in a native buffer as long as the script's array, because the query
    // writes native records whose collider slot is not a managed reference. What is saved is the
    // managed array; this buffer is still allocated on each call.
    std::vector<RaycastHit2D> hits(static_cast<size_t>(length));
    const int count = manager->GetRayIntersectionNonAlloc(Native(cast.m_Origin), Native(cast.m_Direction), distance,
                                                          uint32_t(layerMask), hits.data(), length);
    // Entries past count are left alone. With a script array of 8 and 3 hits, slots 0 to 2 are
    // overwritten and 3 to 7 keep what an earlier query put there, so scripts must go by the
    // returned count.
    for (int i = 0; i < count; ++i)
        results->Data()[i] = Managed(hits[size_t(i)]);
    return count;
}
ovrinengine::Collider2D* Physics2D_INTERNAL_CALL_OverlapPoint(ovrinengine::Vector2* point, int32_t layerMask,
                                                             float minDepth, float maxDepth)
{
    const ovrinengine::Vector2 at = Value(point);
    Physics2DManager* manager = GetPhysics2DManager();
    // A missing 2D manager gives null, the same answer a script would expect for a point that lies
    // on no collider.
    return manager != nullptr
               ? WrapperOf<ovrinengine::Collider2D>(
                     manager->OverlapPoint(Vector2f(at.x, at.y), uint32_t(layerMask), minDepth, maxDepth))
               : nullptr;
}

// The managed Collision of one side of a contact record; every object is looked up as it is now.
void* ConvertCollisionToScripting(const Collision& collision)
{
    // Builds the script's collision object from a native record: first the object, then its
    // contact array, then the contacts. It is reached through the converter slot that it is
    // installed in below, not through the binding list.
    auto managed = tavrec::vm::New<ovrinengine::Collision>();
    managed->m_RelativeVelocity = Managed(collision.GetRelativeVelocity());
    managed->m_Rigidbody = WrapperOf<ovrinengine::Rigidbody>(collision.GetOtherBody());
    managed->m_Collider = WrapperOf<ovrinengine::Collider>(collision.GetOtherCollider());
    // The count is read once and used for both the array's length and the loop, so the two cannot
    // disagree.
    const size_t count = collision.GetContactCount();
    auto contacts = tavrec::vm::ArrayOf<ovrinengine::ContactPoint>::New(int32_t(count));
    // The array is attached before it is filled, so it can be reached from the collision object
    // during the whole loop of wrapper lookups.
    managed->m_Contacts = contacts;
    for (size_t i = 0; i < count; ++i)
    {
        ovrinengine::ContactPoint& point = contacts->Data()[i];
        point.m_Point = Managed(collision.GetPoint(i));
        // Each 3D contact has a normal of its own, so it is read with the point's index; the 2D
        // version below shares one normal.
        point.m_Normal = Managed(collision.GetNormal(i));
        // The two colliders are looked up per contact, because one body can touch with several
        // colliders and the pairs may differ from point to point.
        point.m_ThisCollider = WrapperOf<ovrinengine::Collider>(collision.GetThisCollider(i));
        point.m_OtherCollider = WrapperOf<ovrinengine::Collider>(collision.GetOtherCollider(i));
    }
    // The handle is first turned into a typed pointer and then into its object header, and that
    // address is what leaves as void*. The receiver can only treat it as a header if the
    // conversion happens before the type is lost.
    return static_cast<TavrecObjectHeader*>(static_cast<ovrinengine::Collision*>(managed));
}

// Installed with the bindings: the physics layer cannot call up to build script objects.
const bool s_CollisionConverterInstalled = (SetCollisionConverter(&ConvertCollisionToScripting), true);

// The managed Collision2D of a 2D contact record for the receiver it is being delivered to.
void* ConvertCollision2DToScripting(const ContactRecord2D& record)
{
    // The view presents the record from the receiver's side, so other means the object it collided
    // with and own means the receiver's collider. Everything below reads the view and not the raw
    // record.
    const Collision2DView view = ViewCollision2D(record);
    auto managed = tavrec::vm::New<ovrinengine::Collision2D>();
    managed->m_Rigidbody = WrapperOf<ovrinengine::Rigidbody2D>(view.otherRigidbody);
    managed->m_Collider = WrapperOf<ovrinengine::Collider2D>(view.otherCollider);
    managed->m_RelativeVelocity = {view.relativeVelocity.x, view.relativeVelocity.y};
    // With no contact points the script gets an empty array, not a null one.
    auto contacts = tavrec::vm::ArrayOf<ovrinengine::ContactPoint2D>::New(int32_t(view.pointCount));
    managed->m_Contacts = contacts;
    for (int i = 0; i < view.pointCount; ++i)
    {
        ovrinengine::ContactPoint2D& point = contacts->Data()[i];
        point.m_Point = {view.points[i].x, view.points[i].y};
        // The same normal is written to each point, since the view has one for the whole contact.
        point.m_Normal = {view.normal.x, view.normal.y};
        // In a 2D contact point the plain name holds the incoming collider and the Other name
        // holds the receiver's own. That is the reverse of the 3D contacts above, where Other
        // means the object that was hit, so these lines should not be made to look alike.
        point.m_Collider = WrapperOf<ovrinengine::Collider2D>(view.otherCollider);
        point.m_OtherCollider = WrapperOf<ovrinengine::Collider2D>(view.ownCollider);
    }
    // The same two-step cast as in the 3D converter, so that the void* holds the address of the
    // object header.
    return static_cast<TavrecObjectHeader*>(static_cast<ovrinengine::Collision2D*>(managed));
}

// The bool has no use of its own. The comma expression runs the install call while the namespace's
// constants are being initialised and then yields true to give the constant a value.
const bool s_Collision2DConverterInstalled = (SetCollision2DConverter(&ConvertCollision2DToScripting), true);

// The managed hit of one shape a character controller touched.
ScriptingObject* ConvertControllerHitToScripting(CharacterController& controller, const ControllerHitRecord& hit)
{
    // Describes one touch during a controller's move. Unlike the two collision converters it
    // receives the controller itself, and it returns a ScriptingObject pointer instead of a void
    // pointer.
    auto managed = tavrec::vm::New<ovrinengine::ControllerColliderHit>();
    // The controller is passed to WrapperOf as a Collider, the same managed base that is used for
    // the collider it touched.
    managed->m_Controller = WrapperOf<ovrinengine::Collider>(&controller);
    managed->m_Collider = WrapperOf<ovrinengine::Collider>(hit.collider);
    managed->m_Point = Managed(hit.point);
    managed->m_Normal = Managed(hit.normal);
    // Direction and length of the move are kept apart, as they are in the native record; a script
    // that wants the displacement multiplies them.
    managed->m_MoveDirection = Managed(hit.moveDirection);
    managed->m_MoveLength = hit.moveLength;
    // The record has no value for this field, so it is given a fixed 0.
    managed->m_Push = 0;
    // The object is converted to its header first, as in the other converters, and
    // ToScriptingObject then gives the type this slot expects.
    return ToScriptingObject(static_cast<TavrecObjectHeader*>(static_cast<ovrinengine::ControllerColliderHit*>(managed)));
}

// Installed in the same way as the two collision converters. Constants in one source file are
// initialised from top to bottom, so all three are in place before the binding list below is
// built.
const bool s_ControllerHitConverterInstalled = (SetControllerHitConverter(&ConvertControllerHitToScripting), true);

// Pairs each declared script call with its native half. The functions carry their class name as a
// prefix because several classes have calls of the same name, such as the raycasts of Physics and
// Physics2D. A new binding needs both a function and a row here, and getter and setter rows should
// be checked against the property they name.
const ScriptBindingList s_Bindings{
    Bind<ovrinengine::Physics::Calls::INTERNAL_CALL_Internal_Raycast>(&Physics_INTERNAL_CALL_Internal_Raycast),
    Bind<ovrinengine::Physics::Calls::INTERNAL_CALL_RaycastAll>(&Physics_INTERNAL_CALL_RaycastAll),
    Bind<ovrinengine::Rigidbody::Calls::set_useGravity>(&Rigidbody_set_useGravity),
    Bind<ovrinengine::Rigidbody::Calls::set_isKinematic>(&Rigidbody_set_isKinematic),
    Bind<ovrinengine::Rigidbody::Calls::INTERNAL_get_rotation>(&Rigidbody_INTERNAL_get_rotation),
    Bind<ovrinengine::Rigidbody::Calls::INTERNAL_CALL_MovePosition>(&Rigidbody_INTERNAL_CALL_MovePosition),
    Bind<ovrinengine::Rigidbody::Calls::INTERNAL_CALL_MoveRotation>(&Rigidbody_INTERNAL_CALL_MoveRotation),
    Bind<ovrinengine::Collider::Calls::get_enabled>(&Collider_get_enabled),
    Bind<ovrinengine::Collider::Calls::set_enabled>(&Collider_set_enabled),
    Bind<ovrinengine::Collider::Calls::get_attachedRigidbody>(&Collider_get_attachedRigidbody),
    Bind<ovrinengine::Collider::Calls::set_isTrigger>(&Collider_set_isTrigger),
    Bind<ovrinengine::Collider::Calls::INTERNAL_CALL_ClosestPointOnBounds>(&Collider_INTERNAL_CALL_ClosestPointOnBounds),
    Bind<ovrinengine::BoxCollider::Calls::INTERNAL_get_center>(&BoxCollider_INTERNAL_get_center),
    Bind<ovrinengine::BoxCollider::Calls::INTERNAL_set_center>(&BoxCollider_INTERNAL_set_center),
    Bind<ovrinengine::BoxCollider::Calls::INTERNAL_set_size>(&BoxCollider_INTERNAL_set_size),
    Bind<ovrinengine::SphereCollider::Calls::INTERNAL_set_center>(&SphereCollider_INTERNAL_set_center),
    Bind<ovrinengine::SphereCollider::Calls::set_radius>(&SphereCollider_set_radius),
    Bind<ovrinengine::TerrainCollider::Calls::set_terrainData>(&TerrainCollider_set_terrainData),
    Bind<ovrinengine::WheelCollider::Calls::INTERNAL_get_center>(&WheelCollider_INTERNAL_get_center),
    Bind<ovrinengine::WheelCollider::Calls::INTERNAL_set_center>(&WheelCollider_INTERNAL_set_center),
    Bind<ovrinengine::WheelCollider::Calls::get_radius>(&WheelCollider_get_radius),
    Bind<ovrinengine::WheelCollider::Calls::set_radius>(&WheelCollider_set_radius),
    Bind<ovrinengine::WheelCollider::Calls::get_suspensionDistance>(&WheelCollider_get_suspensionDistance),
    Bind<ovrinengine::WheelCollider::Calls::set_suspensionDistance>(&WheelCollider_set_suspensionDistance),
    Bind<ovrinengine::WheelCollider::Calls::INTERNAL_get_suspensionSpring>(&WheelCollider_INTERNAL_get_suspensionSpring),
    Bind<ovrinengine::WheelCollider::Calls::INTERNAL_set_suspensionSpring>(&WheelCollider_INTERNAL_set_suspensionSpring),
    Bind<ovrinengine::WheelCollider::Calls::INTERNAL_get_forwardFriction>(&WheelCollider_INTERNAL_get_forwardFriction),
    Bind<ovrinengine::WheelCollider::Calls::INTERNAL_set_forwardFriction>(&WheelCollider_INTERNAL_set_forwardFriction),
    Bind<ovrinengine::WheelCollider::Calls::INTERNAL_get_sidewaysFriction>(&WheelCollider_INTERNAL_get_sidewaysFriction),
    Bind<ovrinengine::WheelCollider::Calls::INTERNAL_set_sidewaysFriction>(&WheelCollider_INTERNAL_set_sidewaysFriction),
    Bind<ovrinengine::WheelCollider::Calls::get_mass>(&WheelCollider_get_mass),
    Bind<ovrinengine::WheelCollider::Calls::set_mass>(&WheelCollider_set_mass),
    Bind<ovrinengine::WheelCollider::Calls::get_isGrounded>(&WheelCollider_get_isGrounded),
    Bind<ovrinengine::Joint::Calls::get_connectedBody>(&Joint_get_connectedBody),
    Bind<ovrinengine::Joint::Calls::set_connectedBody>(&Joint_set_connectedBody),
    Bind<ovrinengine::Joint::Calls::INTERNAL_get_axis>(&Joint_INTERNAL_get_axis),
    Bind<ovrinengine::Joint::Calls::INTERNAL_set_axis>(&Joint_INTERNAL_set_axis),
    Bind<ovrinengine::Joint::Calls::INTERNAL_get_anchor>(&Joint_INTERNAL_get_anchor),
    Bind<ovrinengine::Joint::Calls::INTERNAL_set_anchor>(&Joint_INTERNAL_set_anchor),
    Bind<ovrinengine::Joint::Calls::get_breakForce>(&Joint_get_breakForce),
    Bind<ovrinengine::Joint::Calls::set_breakForce>(&Joint_set_breakForce),
    Bind<ovrinengine::Joint::Calls::get_breakTorque>(&Joint_get_breakTorque),
    Bind<ovrinengine::Joint::Calls::set_breakTorque>(&Joint_set_breakTorque),
    Bind<ovrinengine::HingeJoint::Calls::INTERNAL_get_motor>(&HingeJoint_INTERNAL_get_motor),
    Bind<ovrinengine::HingeJoint::Calls::INTERNAL_set_motor>(&HingeJoint_INTERNAL_set_motor),
    Bind<ovrinengine::HingeJoint::Calls::INTERNAL_get_limits>(&HingeJoint_INTERNAL_get_limits),
    Bind<ovrinengine::HingeJoint::Calls::INTERNAL_set_limits>(&HingeJoint_INTERNAL_set_limits),
    Bind<ovrinengine::HingeJoint::Calls::INTERNAL_get_spring>(&HingeJoint_INTERNAL_get_spring),
    Bind<ovrinengine::HingeJoint::Calls::INTERNAL_set_spring>(&HingeJoint_INTERNAL_set_spring),
    Bind<ovrinengine::HingeJoint::Calls::get_useMotor>(&HingeJoint_get_useMotor),
    Bind<ovrinengine::HingeJoint::Calls::set_useMotor>(&HingeJoint_set_useMotor),
    Bind<ovrinengine::HingeJoint::Calls::get_useLimits>(&HingeJoint_get_useLimits),
    Bind<ovrinengine::HingeJoint::Calls::set_useLimits>(&HingeJoint_set_useLimits),
    Bind<ovrinengine::HingeJoint::Calls::get_useSpring>(&HingeJoint_get_useSpring),
    Bind<ovrinengine::HingeJoint::Calls::set_useSpring>(&HingeJoint_set_useSpring),
    Bind<ovrinengine::HingeJoint::Calls::get_angle>(&HingeJoint_get_angle),
    Bind<ovrinengine::HingeJoint::Calls::get_velocity>(&HingeJoint_get_velocity),
    Bind<ovrinengine::SpringJoint::Calls::get_spring>(&SpringJoint_get_spring),
    Bind<ovrinengine::SpringJoint::Calls::set_spring>(&SpringJoint_set_spring),
    Bind<ovrinengine::SpringJoint::Calls::get_damper>(&SpringJoint_get_damper),
    Bind<ovrinengine::SpringJoint::Calls::set_damper>(&SpringJoint_set_damper),
    Bind<ovrinengine::SpringJoint::Calls::get_minDistance>(&SpringJoint_get_minDistance),
    Bind<ovrinengine::SpringJoint::Calls::set_minDistance>(&SpringJoint_set_minDistance),
    Bind<ovrinengine::SpringJoint::Calls::get_maxDistance>(&SpringJoint_get_maxDistance),
    Bind<ovrinengine::SpringJoint::Calls::set_maxDistance>(&SpringJoint_set_maxDistance),
    Bind<ovrinengine::CharacterJoint::Calls::INTERNAL_get_swingAxis>(&CharacterJoint_INTERNAL_get_swingAxis),
    Bind<ovrinengine::CharacterJoint::Calls::INTERNAL_set_swingAxis>(&CharacterJoint_INTERNAL_set_swingAxis),
    Bind<ovrinengine::CharacterJoint::Calls::INTERNAL_get_lowTwistLimit>(&CharacterJoint_INTERNAL_get_lowTwistLimit),
    Bind<ovrinengine::CharacterJoint::Calls::INTERNAL_set_lowTwistLimit>(&CharacterJoint_INTERNAL_set_lowTwistLimit),
    Bind<ovrinengine::CharacterJoint::Calls::INTERNAL_get_highTwistLimit>(&CharacterJoint_INTERNAL_get_highTwistLimit),
    Bind<ovrinengine::CharacterJoint::Calls::INTERNAL_set_highTwistLimit>(&CharacterJoint_INTERNAL_set_highTwistLimit),
    Bind<ovrinengine::CharacterJoint::Calls::INTERNAL_get_swing1Limit>(&CharacterJoint_INTERNAL_get_swing1Limit),
    Bind<ovrinengine::CharacterJoint::Calls::INTERNAL_set_swing1Limit>(&CharacterJoint_INTERNAL_set_swing1Limit),
    Bind<ovrinengine::CharacterJoint::Calls::INTERNAL_get_swing2Limit>(&CharacterJoint_INTERNAL_get_swing2Limit),
    Bind<ovrinengine::CharacterJoint::Calls::INTERNAL_set_swing2Limit>(&CharacterJoint_INTERNAL_set_swing2Limit),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_get_secondaryAxis>(&ConfigurableJoint_INTERNAL_get_secondaryAxis),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_set_secondaryAxis>(&ConfigurableJoint_INTERNAL_set_secondaryAxis),
    Bind<ovrinengine::ConfigurableJoint::Calls::get_xMotion>(&ConfigurableJoint_get_xMotion),
    Bind<ovrinengine::ConfigurableJoint::Calls::set_xMotion>(&ConfigurableJoint_set_xMotion),
    Bind<ovrinengine::ConfigurableJoint::Calls::get_yMotion>(&ConfigurableJoint_get_yMotion),
    Bind<ovrinengine::ConfigurableJoint::Calls::set_yMotion>(&ConfigurableJoint_set_yMotion),
    Bind<ovrinengine::ConfigurableJoint::Calls::get_zMotion>(&ConfigurableJoint_get_zMotion),
    Bind<ovrinengine::ConfigurableJoint::Calls::set_zMotion>(&ConfigurableJoint_set_zMotion),
    Bind<ovrinengine::ConfigurableJoint::Calls::get_angularXMotion>(&ConfigurableJoint_get_angularXMotion),
    Bind<ovrinengine::ConfigurableJoint::Calls::set_angularXMotion>(&ConfigurableJoint_set_angularXMotion),
    Bind<ovrinengine::ConfigurableJoint::Calls::get_angularYMotion>(&ConfigurableJoint_get_angularYMotion),
    Bind<ovrinengine::ConfigurableJoint::Calls::set_angularYMotion>(&ConfigurableJoint_set_angularYMotion),
    Bind<ovrinengine::ConfigurableJoint::Calls::get_angularZMotion>(&ConfigurableJoint_get_angularZMotion),
    Bind<ovrinengine::ConfigurableJoint::Calls::set_angularZMotion>(&ConfigurableJoint_set_angularZMotion),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_get_linearLimit>(&ConfigurableJoint_INTERNAL_get_linearLimit),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_set_linearLimit>(&ConfigurableJoint_INTERNAL_set_linearLimit),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_get_lowAngularXLimit>(&ConfigurableJoint_INTERNAL_get_lowAngularXLimit),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_set_lowAngularXLimit>(&ConfigurableJoint_INTERNAL_set_lowAngularXLimit),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_get_highAngularXLimit>(&ConfigurableJoint_INTERNAL_get_highAngularXLimit),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_set_highAngularXLimit>(&ConfigurableJoint_INTERNAL_set_highAngularXLimit),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_get_angularYLimit>(&ConfigurableJoint_INTERNAL_get_angularYLimit),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_set_angularYLimit>(&ConfigurableJoint_INTERNAL_set_angularYLimit),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_get_angularZLimit>(&ConfigurableJoint_INTERNAL_get_angularZLimit),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_set_angularZLimit>(&ConfigurableJoint_INTERNAL_set_angularZLimit),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_get_targetPosition>(&ConfigurableJoint_INTERNAL_get_targetPosition),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_set_targetPosition>(&ConfigurableJoint_INTERNAL_set_targetPosition),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_get_targetRotation>(&ConfigurableJoint_INTERNAL_get_targetRotation),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_set_targetRotation>(&ConfigurableJoint_INTERNAL_set_targetRotation),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_get_targetVelocity>(&ConfigurableJoint_INTERNAL_get_targetVelocity),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_set_targetVelocity>(&ConfigurableJoint_INTERNAL_set_targetVelocity),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_get_targetAngularVelocity>(&ConfigurableJoint_INTERNAL_get_targetAngularVelocity),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_set_targetAngularVelocity>(&ConfigurableJoint_INTERNAL_set_targetAngularVelocity),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_get_xDrive>(&ConfigurableJoint_INTERNAL_get_xDrive),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_set_xDrive>(&ConfigurableJoint_INTERNAL_set_xDrive),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_get_yDrive>(&ConfigurableJoint_INTERNAL_get_yDrive),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_set_yDrive>(&ConfigurableJoint_INTERNAL_set_yDrive),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_get_zDrive>(&ConfigurableJoint_INTERNAL_get_zDrive),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_set_zDrive>(&ConfigurableJoint_INTERNAL_set_zDrive),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_get_angularXDrive>(&ConfigurableJoint_INTERNAL_get_angularXDrive),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_set_angularXDrive>(&ConfigurableJoint_INTERNAL_set_angularXDrive),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_get_angularYZDrive>(&ConfigurableJoint_INTERNAL_get_angularYZDrive),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_set_angularYZDrive>(&ConfigurableJoint_INTERNAL_set_angularYZDrive),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_get_slerpDrive>(&ConfigurableJoint_INTERNAL_get_slerpDrive),
    Bind<ovrinengine::ConfigurableJoint::Calls::INTERNAL_set_slerpDrive>(&ConfigurableJoint_INTERNAL_set_slerpDrive),
    Bind<ovrinengine::ConfigurableJoint::Calls::get_rotationDriveMode>(&ConfigurableJoint_get_rotationDriveMode),
    Bind<ovrinengine::ConfigurableJoint::Calls::set_rotationDriveMode>(&ConfigurableJoint_set_rotationDriveMode),
    Bind<ovrinengine::ConfigurableJoint::Calls::get_projectionMode>(&ConfigurableJoint_get_projectionMode),
    Bind<ovrinengine::ConfigurableJoint::Calls::set_projectionMode>(&ConfigurableJoint_set_projectionMode),
    Bind<ovrinengine::ConfigurableJoint::Calls::get_projectionDistance>(&ConfigurableJoint_get_projectionDistance),
    Bind<ovrinengine::ConfigurableJoint::Calls::set_projectionDistance>(&ConfigurableJoint_set_projectionDistance),
    Bind<ovrinengine::ConfigurableJoint::Calls::get_projectionAngle>(&ConfigurableJoint_get_projectionAngle),
    Bind<ovrinengine::ConfigurableJoint::Calls::set_projectionAngle>(&ConfigurableJoint_set_projectionAngle),
    Bind<ovrinengine::ConfigurableJoint::Calls::get_configuredInWorldSpace>(&ConfigurableJoint_get_configuredInWorldSpace),
    Bind<ovrinengine::ConfigurableJoint::Calls::set_configuredInWorldSpace>(&ConfigurableJoint_set_configuredInWorldSpace),
    Bind<ovrinengine::ConfigurableJoint::Calls::get_swapBodies>(&ConfigurableJoint_get_swapBodies),
    Bind<ovrinengine::ConfigurableJoint::Calls::set_swapBodies>(&ConfigurableJoint_set_swapBodies),
    Bind<ovrinengine::Physics2D::Calls::INTERNAL_CALL_Internal_Raycast>(&Physics2D_INTERNAL_CALL_Internal_Raycast),
    Bind<ovrinengine::Physics2D::Calls::INTERNAL_CALL_RaycastAll>(&Physics2D_INTERNAL_CALL_RaycastAll),
    Bind<ovrinengine::Physics2D::Calls::INTERNAL_CALL_GetRayIntersectionNonAlloc>(
        &Physics2D_INTERNAL_CALL_GetRayIntersectionNonAlloc),
    Bind<ovrinengine::Physics2D::Calls::INTERNAL_CALL_OverlapPoint>(&Physics2D_INTERNAL_CALL_OverlapPoint),
    Bind<ovrinengine::Collider2D::Calls::get_attachedRigidbody>(&Collider2D_get_attachedRigidbody),
};
} // namespace PhysicsBindings
