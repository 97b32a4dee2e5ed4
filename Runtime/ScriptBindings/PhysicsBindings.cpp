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
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include <cmath>
#include <cstddef>

// The managed hit records are the native ones, field for field (48 and 40 bytes with 8-byte
// references).
static_assert(sizeof(ovrinengine::RaycastHit) == sizeof(RaycastHit));
static_assert(offsetof(ovrinengine::RaycastHit, m_Point) == offsetof(RaycastHit, point));
static_assert(offsetof(ovrinengine::RaycastHit, m_Normal) == offsetof(RaycastHit, normal));
static_assert(offsetof(ovrinengine::RaycastHit, m_FaceID) == offsetof(RaycastHit, faceID));
static_assert(offsetof(ovrinengine::RaycastHit, m_Distance) == offsetof(RaycastHit, distance));
static_assert(offsetof(ovrinengine::RaycastHit, m_UV) == offsetof(RaycastHit, uv));
static_assert(offsetof(ovrinengine::RaycastHit, m_Collider) == offsetof(RaycastHit, collider));
static_assert(offsetof(ovrinengine::RaycastHit, m_Collider) == 10 * sizeof(float));
static_assert(offsetof(ovrinengine::RaycastHit2D, m_Collider) == 8 * sizeof(float));
static_assert(sizeof(ovrinengine::RaycastHit2D) == 8 * sizeof(float) + sizeof(void*));
static_assert(sizeof(ovrinengine::RaycastHit2D) == sizeof(RaycastHit2D));
static_assert(offsetof(ovrinengine::RaycastHit2D, m_Fraction) == offsetof(RaycastHit2D, fraction));
static_assert(offsetof(ovrinengine::RaycastHit2D, m_Collider) == offsetof(RaycastHit2D, collider));

namespace PhysicsBindings
{
namespace
{
// The length a direction must exceed to point somewhere.
constexpr float kShortestDirection = 0.00001f;

Vector3f Native(const ovrinengine::Vector3& v)
{
    return Vector3f(v.x, v.y, v.z);
}
ovrinengine::Vector3 Managed(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}

// The unit direction, or false for one of length 1e-5 or less (or not a number).
bool UnitDirection(const ovrinengine::Vector3& direction, Vector3f& unit)
{
    const Vector3f along = Native(direction);
    const float length = Magnitude(along);
    if (!(length > kShortestDirection) || !std::isfinite(length))
        return false;
    unit = along / length;
    return true;
}
} // namespace

bool Physics_INTERNAL_CALL_Internal_Raycast(ovrinengine::Vector3* origin, ovrinengine::Vector3* direction,
                                            ovrinengine::RaycastHit* hitInfo, float distance, int32_t layerMask)
{
    ovrinengine::RaycastHit& hit = Value(hitInfo);
    hit.m_Collider = nullptr;
    Vector3f unit;
    if (!UnitDirection(Value(direction), unit) || std::isnan(distance))
        return false;
    IRaycast* world = GetIRaycast();
    if (world == nullptr)
        return false;
    const Vector3f from = Native(Value(origin));
    RayHit found{};
    if (!world->Raycast(from, unit, distance, static_cast<uint32_t>(layerMask), found))
        return false;
    Collider* collider = ResolveInstanceIDAs<Collider>(found.colliderInstanceID);
    if (collider == nullptr)
        return false;
    hit.m_Point = Managed(found.point);
    hit.m_Normal = Managed(found.normal);
    hit.m_FaceID = 0;
    hit.m_Distance = Magnitude(found.point - from);
    hit.m_UV = {0.0f, 0.0f};
    hit.m_Collider = WrapperOf<ovrinengine::Collider>(collider);
    return true;
}

tavrec::vm::ArrayOf<ovrinengine::RaycastHit>* Physics_INTERNAL_CALL_RaycastAll(ovrinengine::Vector3* origin,
                                                                                ovrinengine::Vector3* direction,
                                                                                float distance, int32_t layerMask)
{
    using Hits = tavrec::vm::ArrayOf<ovrinengine::RaycastHit>;
    Vector3f unit;
    const PhysicsManager* manager = PeekPhysicsManager();
    if (!UnitDirection(Value(direction), unit) || manager == nullptr)
        return Hits::New(0);
    const std::vector<RaycastHit>& found =
        manager->RaycastAll(Ray(Native(Value(origin)), unit), distance, static_cast<uint32_t>(layerMask));
    Hits* hits = Hits::New(int32_t(found.size()));
    ovrinengine::RaycastHit* out = hits->Data();
    for (size_t i = 0; i < found.size(); ++i)
    {
        const RaycastHit& in = found[i];
        out[i].m_Point = Managed(in.point);
        out[i].m_Normal = Managed(in.normal);
        out[i].m_FaceID = int32_t(in.faceID);
        out[i].m_Distance = in.distance;
        out[i].m_UV = {in.uv.x, in.uv.y};
        out[i].m_Collider = WrapperOf<ovrinengine::Collider>(in.collider);
    }
    return hits;
}

void Rigidbody_set_useGravity(ovrinengine::Rigidbody* self, ManagedBoolean value)
{
    Self<Rigidbody>(self).SetUseGravity(value);
}
void Rigidbody_set_isKinematic(ovrinengine::Rigidbody* self, ManagedBoolean value)
{
    Self<Rigidbody>(self).SetIsKinematic(value);
}
void Rigidbody_INTERNAL_get_rotation(ovrinengine::Rigidbody* self, ovrinengine::Quaternion* value)
{
    const Quaternionf rotation = Self<Rigidbody>(self).GetRotation();
    Value(value) = {rotation.x, rotation.y, rotation.z, rotation.w};
}
void Rigidbody_INTERNAL_CALL_MovePosition(ovrinengine::Rigidbody* self, ovrinengine::Vector3* position)
{
    Rigidbody& body = Self<Rigidbody>(self);
    body.MovePosition(Native(Value(position)));
}
void Rigidbody_INTERNAL_CALL_MoveRotation(ovrinengine::Rigidbody* self, ovrinengine::Quaternion* rotation)
{
    Rigidbody& body = Self<Rigidbody>(self);
    const ovrinengine::Quaternion& q = Value(rotation);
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
    return WrapperOf<ovrinengine::Rigidbody>(Self<Collider>(self).GetAttachedRigidbody());
}
void Collider_set_isTrigger(ovrinengine::Collider* self, ManagedBoolean value)
{
    Self<Collider>(self).SetIsTrigger(value);
}
ovrinengine::Vector3 Collider_INTERNAL_CALL_ClosestPointOnBounds(ovrinengine::Collider* self,
                                                                 ovrinengine::Vector3* position)
{
    Collider& collider = Self<Collider>(self);
    Vector3f point(0, 0, 0);
    float squaredDistance;
    collider.ClosestPointOnBounds(Native(Value(position)), point, squaredDistance);
    return Managed(point);
}

void BoxCollider_INTERNAL_get_center(ovrinengine::BoxCollider* self, ovrinengine::Vector3* value)
{
    Value(value) = Managed(Self<BoxCollider>(self).GetCenter());
}
void BoxCollider_INTERNAL_set_center(ovrinengine::BoxCollider* self, ovrinengine::Vector3* value)
{
    Self<BoxCollider>(self).SetCenter(Native(Value(value)));
}
void BoxCollider_INTERNAL_set_size(ovrinengine::BoxCollider* self, ovrinengine::Vector3* value)
{
    Self<BoxCollider>(self).SetSize(Native(Value(value)));
}
void SphereCollider_INTERNAL_set_center(ovrinengine::SphereCollider* self, ovrinengine::Vector3* value)
{
    Self<SphereCollider>(self).SetCenter(Native(Value(value)));
}
void SphereCollider_set_radius(ovrinengine::SphereCollider* self, float value)
{
    Self<SphereCollider>(self).SetRadius(value);
}
void TerrainCollider_set_terrainData(ovrinengine::TerrainCollider* self, ovrinengine::TerrainData* terrainData)
{
    TerrainCollider& collider = Self<TerrainCollider>(self);
    const Object* data = ScriptingWrapperTo<Object>(Wrapper(terrainData));
    collider.SetTerrainData(data != nullptr ? data->GetInstanceID() : 0);
}

ovrinengine::Rigidbody* Joint_get_connectedBody(ovrinengine::Joint* self)
{
    return WrapperOf<ovrinengine::Rigidbody>(Self<Joint>(self).GetConnectedBody());
}
void Joint_set_connectedBody(ovrinengine::Joint* self, ovrinengine::Rigidbody* body)
{
    Joint& joint = Self<Joint>(self);
    joint.SetConnectedBody(ScriptingWrapperTo<Rigidbody>(Wrapper(body)));
    joint.ApplySettings();
}
void Joint_INTERNAL_get_axis(ovrinengine::Joint* self, ovrinengine::Vector3* value)
{
    Value(value) = Managed(Self<Joint>(self).GetAxis());
}
void Joint_INTERNAL_set_axis(ovrinengine::Joint* self, ovrinengine::Vector3* value)
{
    Self<Joint>(self).SetAxis(Native(Value(value)));
}
void Joint_INTERNAL_get_anchor(ovrinengine::Joint* self, ovrinengine::Vector3* value)
{
    Value(value) = Managed(Self<Joint>(self).GetAnchor());
}
void Joint_INTERNAL_set_anchor(ovrinengine::Joint* self, ovrinengine::Vector3* value)
{
    Self<Joint>(self).SetAnchor(Native(Value(value)));
}
float Joint_get_breakForce(ovrinengine::Joint* self)
{
    return Self<Joint>(self).GetBreakForce();
}
void Joint_set_breakForce(ovrinengine::Joint* self, float value)
{
    Joint& joint = Self<Joint>(self);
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
    joint.SetBreakTorque(value);
    joint.ApplySettings();
}

// Each hinge setting is stored, then reaches a simulating kit joint.
template <class Setting>
void SetHingeSetting(ovrinengine::HingeJoint* self, Setting HingeJoint::*field, const Setting& value)
{
    HingeJoint& hinge = Self<HingeJoint>(self);
    hinge.*field = value;
    hinge.ApplySettings();
}
void HingeJoint_INTERNAL_get_motor(ovrinengine::HingeJoint* self, ovrinengine::JointMotor* value)
{
    const JointMotor& motor = Self<HingeJoint>(self).m_Motor;
    Value(value) = {motor.targetVelocity, motor.force, motor.freeSpin != 0};
}
void HingeJoint_INTERNAL_set_motor(ovrinengine::HingeJoint* self, ovrinengine::JointMotor* value)
{
    const ovrinengine::JointMotor& motor = Value(value);
    SetHingeSetting(self, &HingeJoint::m_Motor, JointMotor{motor.targetVelocity, motor.force, motor.freeSpin ? 1 : 0});
}
void HingeJoint_INTERNAL_get_limits(ovrinengine::HingeJoint* self, ovrinengine::JointLimits* value)
{
    const JointLimits& limits = Self<HingeJoint>(self).m_Limits;
    Value(value) = {limits.min, limits.minBounce, limits.max, limits.maxBounce};
}
void HingeJoint_INTERNAL_set_limits(ovrinengine::HingeJoint* self, ovrinengine::JointLimits* value)
{
    const ovrinengine::JointLimits& limits = Value(value);
    JointLimits native;
    native.min = limits.min;
    native.minBounce = limits.minBounce;
    native.max = limits.max;
    native.maxBounce = limits.maxBounce;
    SetHingeSetting(self, &HingeJoint::m_Limits, native);
}
void HingeJoint_INTERNAL_get_spring(ovrinengine::HingeJoint* self, ovrinengine::JointSpring* value)
{
    const JointSpring& spring = Self<HingeJoint>(self).m_Spring;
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
    SetHingeSetting(self, &HingeJoint::m_UseMotor, bool(value));
}
bool HingeJoint_get_useLimits(ovrinengine::HingeJoint* self)
{
    return Self<HingeJoint>(self).m_UseLimits;
}
void HingeJoint_set_useLimits(ovrinengine::HingeJoint* self, ManagedBoolean value)
{
    SetHingeSetting(self, &HingeJoint::m_UseLimits, bool(value));
}
bool HingeJoint_get_useSpring(ovrinengine::HingeJoint* self)
{
    return Self<HingeJoint>(self).m_UseSpring;
}
void HingeJoint_set_useSpring(ovrinengine::HingeJoint* self, ManagedBoolean value)
{
    SetHingeSetting(self, &HingeJoint::m_UseSpring, bool(value));
}
float HingeJoint_get_angle(ovrinengine::HingeJoint* self)
{
    const PhysicsKit::Joint* kitJoint = Self<HingeJoint>(self).GetKitJoint();
    return kitJoint != nullptr ? JointDegrees(kitJoint->GetAngle()) : 0.0f;
}
float HingeJoint_get_velocity(ovrinengine::HingeJoint* self)
{
    const PhysicsKit::Joint* kitJoint = Self<HingeJoint>(self).GetKitJoint();
    return kitJoint != nullptr ? JointDegrees(kitJoint->GetVelocity()) : 0.0f;
}

ovrinengine::Rigidbody2D* Collider2D_get_attachedRigidbody(ovrinengine::Collider2D* self)
{
    return WrapperOf<ovrinengine::Rigidbody2D>(Self<Collider2D>(self).GetAttachedRigidbody());
}

// A native hit as the script sees it: the collider as its wrapper.
ovrinengine::RaycastHit2D Managed(const RaycastHit2D& hit)
{
    ovrinengine::RaycastHit2D managed{};
    managed.m_Centroid = {hit.centroid.x, hit.centroid.y};
    managed.m_Point = {hit.point.x, hit.point.y};
    managed.m_Normal = {hit.normal.x, hit.normal.y};
    managed.m_Distance = hit.distance;
    managed.m_Fraction = hit.fraction;
    managed.m_Collider = WrapperOf<ovrinengine::Collider2D>(hit.collider);
    return managed;
}

int32_t Physics2D_INTERNAL_CALL_Internal_Raycast(ovrinengine::Vector2* origin, ovrinengine::Vector2* direction,
                                                 float distance, int32_t layerMask, float minDepth, float maxDepth,
                                                 ovrinengine::RaycastHit2D* hit)
{
    const ovrinengine::Vector2 from = Value(origin);
    const ovrinengine::Vector2 along = Value(direction);
    ovrinengine::RaycastHit2D& result = Value(hit);
    result = ovrinengine::RaycastHit2D{};
    Physics2DManager* manager = GetPhysics2DManager();
    RaycastHit2D found{};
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
    std::vector<RaycastHit2D> hits;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RaycastAll(Vector2f(from.x, from.y), Vector2f(along.x, along.y), distance, uint32_t(layerMask),
                            minDepth, maxDepth, hits);
    auto managed = tavrec::vm::ArrayOf<ovrinengine::RaycastHit2D>::New(int32_t(hits.size()));
    for (size_t i = 0; i < hits.size(); ++i)
        managed->Data()[i] = Managed(hits[i]);
    return managed;
}
int32_t Physics2D_INTERNAL_CALL_GetRayIntersectionNonAlloc(ovrinengine::Ray* ray,
                                                           tavrec::vm::ArrayOf<ovrinengine::RaycastHit2D>* results,
                                                           float distance, int32_t layerMask)
{
    const ovrinengine::Ray& cast = Value(ray);
    if (results == nullptr)
        ScriptingThrowNullReference(nullptr);
    Physics2DManager* manager = GetPhysics2DManager();
    const int32_t length = results->Length();
    if (manager == nullptr || length == 0)
        return 0;
    std::vector<RaycastHit2D> hits(static_cast<size_t>(length));
    const int count = manager->GetRayIntersectionNonAlloc(Native(cast.m_Origin), Native(cast.m_Direction), distance,
                                                          uint32_t(layerMask), hits.data(), length);
    for (int i = 0; i < count; ++i)
        results->Data()[i] = Managed(hits[size_t(i)]);
    return count;
}
ovrinengine::Collider2D* Physics2D_INTERNAL_CALL_OverlapPoint(ovrinengine::Vector2* point, int32_t layerMask,
                                                             float minDepth, float maxDepth)
{
    const ovrinengine::Vector2 at = Value(point);
    Physics2DManager* manager = GetPhysics2DManager();
    return manager != nullptr
               ? WrapperOf<ovrinengine::Collider2D>(
                     manager->OverlapPoint(Vector2f(at.x, at.y), uint32_t(layerMask), minDepth, maxDepth))
               : nullptr;
}

// The managed Collision of one side of a contact record; every object is looked up as it is now.
void* ConvertCollisionToScripting(const Collision& collision)
{
    auto managed = tavrec::vm::New<ovrinengine::Collision>();
    managed->m_RelativeVelocity = Managed(collision.GetRelativeVelocity());
    managed->m_Rigidbody = WrapperOf<ovrinengine::Rigidbody>(collision.GetOtherBody());
    managed->m_Collider = WrapperOf<ovrinengine::Collider>(collision.GetOtherCollider());
    const size_t count = collision.GetContactCount();
    auto contacts = tavrec::vm::ArrayOf<ovrinengine::ContactPoint>::New(int32_t(count));
    managed->m_Contacts = contacts;
    for (size_t i = 0; i < count; ++i)
    {
        ovrinengine::ContactPoint& point = contacts->Data()[i];
        point.m_Point = Managed(collision.GetPoint(i));
        point.m_Normal = Managed(collision.GetNormal(i));
        point.m_ThisCollider = WrapperOf<ovrinengine::Collider>(collision.GetThisCollider(i));
        point.m_OtherCollider = WrapperOf<ovrinengine::Collider>(collision.GetOtherCollider(i));
    }
    return static_cast<TavrecObjectHeader*>(static_cast<ovrinengine::Collision*>(managed));
}

// Installed with the bindings: the physics layer cannot call up to build script objects.
const bool s_CollisionConverterInstalled = (SetCollisionConverter(&ConvertCollisionToScripting), true);

// The managed Collision2D of a 2D contact record for the receiver it is being delivered to.
void* ConvertCollision2DToScripting(const ContactRecord2D& record)
{
    const Collision2DView view = ViewCollision2D(record);
    auto managed = tavrec::vm::New<ovrinengine::Collision2D>();
    managed->m_Rigidbody = WrapperOf<ovrinengine::Rigidbody2D>(view.otherRigidbody);
    managed->m_Collider = WrapperOf<ovrinengine::Collider2D>(view.otherCollider);
    managed->m_RelativeVelocity = {view.relativeVelocity.x, view.relativeVelocity.y};
    auto contacts = tavrec::vm::ArrayOf<ovrinengine::ContactPoint2D>::New(int32_t(view.pointCount));
    managed->m_Contacts = contacts;
    for (int i = 0; i < view.pointCount; ++i)
    {
        ovrinengine::ContactPoint2D& point = contacts->Data()[i];
        point.m_Point = {view.points[i].x, view.points[i].y};
        point.m_Normal = {view.normal.x, view.normal.y};
        point.m_Collider = WrapperOf<ovrinengine::Collider2D>(view.otherCollider);
        point.m_OtherCollider = WrapperOf<ovrinengine::Collider2D>(view.ownCollider);
    }
    return static_cast<TavrecObjectHeader*>(static_cast<ovrinengine::Collision2D*>(managed));
}

const bool s_Collision2DConverterInstalled = (SetCollision2DConverter(&ConvertCollision2DToScripting), true);

// The managed hit of one shape a character controller touched.
ScriptingObject* ConvertControllerHitToScripting(CharacterController& controller, const ControllerHitRecord& hit)
{
    auto managed = tavrec::vm::New<ovrinengine::ControllerColliderHit>();
    managed->m_Controller = WrapperOf<ovrinengine::Collider>(&controller);
    managed->m_Collider = WrapperOf<ovrinengine::Collider>(hit.collider);
    managed->m_Point = Managed(hit.point);
    managed->m_Normal = Managed(hit.normal);
    managed->m_MoveDirection = Managed(hit.moveDirection);
    managed->m_MoveLength = hit.moveLength;
    managed->m_Push = 0;
    return ToScriptingObject(static_cast<TavrecObjectHeader*>(static_cast<ovrinengine::ControllerColliderHit*>(managed)));
}

const bool s_ControllerHitConverterInstalled = (SetControllerHitConverter(&ConvertControllerHitToScripting), true);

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
    Bind<ovrinengine::Physics2D::Calls::INTERNAL_CALL_Internal_Raycast>(&Physics2D_INTERNAL_CALL_Internal_Raycast),
    Bind<ovrinengine::Physics2D::Calls::INTERNAL_CALL_RaycastAll>(&Physics2D_INTERNAL_CALL_RaycastAll),
    Bind<ovrinengine::Physics2D::Calls::INTERNAL_CALL_GetRayIntersectionNonAlloc>(
        &Physics2D_INTERNAL_CALL_GetRayIntersectionNonAlloc),
    Bind<ovrinengine::Physics2D::Calls::INTERNAL_CALL_OverlapPoint>(&Physics2D_INTERNAL_CALL_OverlapPoint),
    Bind<ovrinengine::Collider2D::Calls::get_attachedRigidbody>(&Collider2D_get_attachedRigidbody),
};
} // namespace PhysicsBindings
