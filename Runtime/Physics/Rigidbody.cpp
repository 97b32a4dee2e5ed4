/*
 * Keeps a component's kit actor in step with its stored settings, its transform and the colliders
 * around it. AfterLoad ties this together: it creates the actor in the main or the inactive scene,
 * pushes the stored values through the setters, copies the transform's pose and has the colliders
 * made again. Mass, drag, flags and the like are stored as well as sent, so they outlive an actor,
 * while velocities and forces exist only on a live one. Later transform edits arrive as messages
 * and pass through OnTransformChanged to PushTransformPose. m_Actor is null before the first
 * creation, after a release and after a failed creation, so code here tests it before use.
 */
#include "Runtime/Physics/Rigidbody.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"

#include <cmath>
#include <vector>

OVRIN_IMPLEMENT_OBJECT_CLASS(Rigidbody)

namespace
{
constexpr uint32_t kMetaBodyValue = 0x800;
constexpr uint32_t kMetaConstraints = 0x400001;
constexpr int kConstraintBits = PhysicsKit::kBodyFrozen;
constexpr float kWakeCounter = 0.4f;
constexpr float kSmallestMass = 1e-7f;
// Actor groups tell the kit how much collision reporting the game object wants;
// SupportedMessagesChanged picks one, and an actor whose object handles neither kind gets 0.
constexpr uint16_t kActorGroupStay = 2;
constexpr uint16_t kActorGroupEnterExit = 1;
// Travels in the same mask as the kCollider*Changed bits, so it must not overlap them.
constexpr uint32_t kAnimationWrite = 16;

// The integer parameter of the message is the change mask. The unchecked cast relies on the
// handler being registered for this class ID.
void OnRigidbodyTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Rigidbody*>(receiver)->OnTransformChanged(static_cast<uint32_t>(data.data));
}

void InitializeRigidbodyClass()
{
    if (MessageRegistry* registry = MessageRegistry::Get())
        registry->RegisterHandler(Rigidbody::kClassID, kMsgOnTransformChanged, &OnRigidbodyTransformChanged,
                                  kMessageParameterInteger);
}

PhysicsKit::Pose PoseOf(const Transform& transform)
{
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    return PhysicsKit::Pose{ToKit(rotation), ToKit(position)};
}

// Tests all seven components, because one NaN or infinity is enough to spoil the pose given to an
// actor.
bool IsUsablePose(const PhysicsKit::Pose& pose)
{
    const float values[] = {pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w,
                            pose.position.x, pose.position.y, pose.position.z};
    for (float value : values)
        if (!PhysicsKit::IsUsableValue(value))
            return false;
    return true;
}

// The colliders whose shapes sit on the actor.
std::vector<Collider*> CollidersOn(const PhysicsKit::Actor& actor)
{
    // Returns a copy, so callers can clean up or recreate colliders without walking the actor's
    // own shape array meanwhile. Shapes with no userData are skipped.
    std::vector<Collider*> colliders;
    for (uint32_t i = 0; i < actor.GetNbShapes(); ++i)
        if (auto* collider = static_cast<Collider*>(actor.GetShapes()[i]->userData))
            colliders.push_back(collider);
    return colliders;
}
} // namespace

// The defaults here are repeated in Reset, and partly in MakeBodyDesc and CheckConsistency (mass
// 1, drag 0, angular drag 0.05); a change must be made in each of them.
Rigidbody::Rigidbody(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_DepthNode(this), m_Actor(nullptr), m_Mass(1.0f), m_Drag(0.0f), m_AngularDrag(0.05f),
      m_InMainScene(false), m_UseGravity(true), m_IsKinematic(false), m_Constraints(0), m_CollisionDetection(0),
      m_AppliedCollisionDetection(0), m_Interpolate(kInterpolateNone), m_PoseFollowsTransform(false),
      m_InterpolationNode(this)
{
}

Rigidbody::~Rigidbody()
{
    m_DepthNode.RemoveFromList();
    // No recreation here: the colliders lose their shapes along with the body, and whoever
    // destroys the hierarchy is not handed new ones.
    ReleaseActor(false);
}

// Reads straight into the fields, past the setters, so a live actor knows nothing of new values
// until AfterLoad pushes them. The order, names and version are the stored format.
template <class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass", kMetaBodyValue);
    transfer.Transfer(m_Drag, "m_Drag", kMetaBodyValue);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", kMetaBodyValue);
    transfer.Transfer(m_UseGravity, "m_UseGravity", kMetaBodyValue);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic", 0);
    transfer.Transfer(m_Interpolate, "m_Interpolate", 0);
    transfer.Align();
    transfer.Transfer(m_Constraints, "m_Constraints", kMetaConstraints);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection", 0);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Rigidbody)

bool Rigidbody::CheckFinite(float value, const char* what) const
{
    if (PhysicsKit::IsUsableValue(value))
        return true;
    // The message promises that the old value is kept, so callers must return before storing
    // anything when this gives false.
    ErrorStringObject((std::string(what) + " of a Rigidbody must be a finite number; the old value is kept.").c_str(),
                      GetInstanceID());
    return false;
}

bool Rigidbody::CheckFinite(const Vector3f& value, const char* what) const
{
    // Hands the scalar overload a 0 or a NaN as a stand-alone verdict, so the refusal is logged in
    // one place and once per vector, not once per component.
    return CheckFinite(IsFiniteVector(value) ? 0.0f : NAN, what);
}

bool Rigidbody::CheckFinite(const Quaternionf& value, const char* what) const
{
    const bool finite = PhysicsKit::IsUsableValue(value.x) && PhysicsKit::IsUsableValue(value.y) &&
                        PhysicsKit::IsUsableValue(value.z) && PhysicsKit::IsUsableValue(value.w);
    return CheckFinite(finite ? 0.0f : NAN, what);
}

// Builds the starting state from the stored fields. CreateActor overwrites it with the live state
// when the body only changes scene.
PhysicsKit::BodyDesc Rigidbody::MakeBodyDesc() const
{
    PhysicsKit::BodyDesc desc;
    // Stored values the kit would refuse (a file may hold anything) start from its defaults; the
    // setters then log them.
    desc.mass = PhysicsKit::IsUsableValue(m_Mass) && m_Mass > 0.0f ? m_Mass : 1.0f;
    // Negative damping is raised to 0 (a stored -0.5 starts as 0), while a NaN or infinity falls
    // back to the default, which is 0.05 for the angular one.
    desc.linearDamping = PhysicsKit::IsUsableValue(m_Drag) ? std::fmax(0.0f, m_Drag) : 0.0f;
    desc.angularDamping = PhysicsKit::IsUsableValue(m_AngularDrag) ? std::fmax(0.0f, m_AngularDrag) : 0.05f;
    desc.wakeUpCounter = kWakeCounter;
    // Without a manager the description keeps its own iteration count; with one, a count of 0 or
    // less becomes 1 before the cast, which would turn a negative number into a huge unsigned one.
    if (const PhysicsManager* manager = PeekPhysicsManager())
        desc.solverIterationCount = static_cast<uint32_t>(std::max(1, manager->GetSolverIterationCount()));
    desc.flags = PhysicsKit::kBodyVisualization | PhysicsKit::kBodyEnergySleepTest;
    if (!m_UseGravity)
        desc.flags |= PhysicsKit::kBodyDisableGravity;
    if (m_IsKinematic)
        desc.flags |= PhysicsKit::kBodyKinematic;
    // The mask keeps stray bits in a stored value from switching on unrelated body flags.
    desc.flags |= static_cast<uint32_t>(m_Constraints & kConstraintBits);
    return desc;
}

// Puts the actor in the main scene when active, else in the inactive one. An actor already in the
// right scene is left alone, so repeated calls cost nothing; one in the other scene is released
// and made anew there.
void Rigidbody::CreateActor(bool active)
{
    PhysicsKit::Scene* scene = active ? GetPhysicsScene() : GetInactivePhysicsScene();
    if (scene == nullptr || (m_Actor != nullptr && &m_Actor->GetScene() == scene))
        return;
    PhysicsKit::BodyDesc body = MakeBodyDesc();
    PhysicsKit::ActorDesc desc;
    if (m_Actor != nullptr)
    {
        // Moving between the scenes keeps the whole body state.
        m_Actor->SaveBodyToDesc(body);
        // The pose and body state must be read before ReleaseActor, which destroys their source
        // and clears m_Actor.
        desc.globalPose = m_Actor->GetGlobalPose();
        ReleaseActor(true);
    }
    else if (const Transform* transform = QueryComponent<Transform>())
    {
        const PhysicsKit::Pose pose = PoseOf(*transform);
        // An unusable transform pose leaves the description's default pose, so the body still gets
        // an actor; SyncPoseFromTransform reports the bad pose later if the body is active.
        if (IsUsablePose(pose))
            desc.globalPose = pose;
    }
    desc.body = &body;
    // The way back from a kit actor to its component.
    desc.userData = this;
    m_Actor = scene->CreateActor(desc);
    if (m_Actor == nullptr)
    {
        ErrorStringObject("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?",
                          GetInstanceID());
        // After a failed move between scenes the old actor is already gone, so the component
        // carries on with a null m_Actor and its stored values.
        return;
    }
    m_InMainScene = active;
    // A new actor has not been given its reporting group yet, and no message change may come to
    // set it, so the object's current mask is applied here.
    if (active)
        if (GameObject* gameObject = GetGameObjectPtr())
            SupportedMessagesChanged(gameObject->GetSupportedMessages());
    // ReleaseActor took the body off the interpolation list; this puts it back with a blank record
    // if it still qualifies.
    UpdateInterpolationRecord();
}

// Takes the shapes off first, then releases the actor, then optionally lets the colliders settle
// elsewhere. The destructor passes false, a change of scene true.
void Rigidbody::ReleaseActor(bool recreateColliders)
{
    if (m_Actor != nullptr)
    {
        PhysicsKit::Actor* actor = m_Actor;
        std::vector<Collider*> colliders = CollidersOn(*actor);
        for (Collider* collider : colliders)
            collider->Cleanup();
        // Cleared before the kit release and the recreation below, so anything that asks this
        // component meanwhile finds no actor rather than a dying one.
        m_Actor = nullptr;
        actor->GetScene().ReleaseActor(*actor);
        // Each collider finds another body up the hierarchy or becomes static; a collider's
        // creation runs no script, so the list stays valid.
        if (recreateColliders)
            for (Collider* collider : colliders)
                collider->CreateIgnoringBody(this);
        m_InterpolationNode.RemoveFromList();
        // No shape is left with an older mode, so nothing is pending for SetCollisionDetectionMode
        // to apply.
        m_AppliedCollisionDetection = m_CollisionDetection;
    }
    m_DepthNode.RemoveFromList();
}

void Rigidbody::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    const bool active = IsActiveInHierarchy();
    // Must be read before CreateActor, which updates both m_Actor and m_InMainScene; the collider
    // broadcast below depends on the state before the call.
    const bool wasInMainScene = m_Actor != nullptr && m_InMainScene;
    CreateActor(active);
    if (m_Actor == nullptr)
        return;
    // With the lowest bit of the mode set, the setters are skipped and the actor keeps the values
    // it was created or moved with.
    if ((mode & 1) == 0)
    {
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        SetDrag(m_Drag);
        SetAngularDrag(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        // Loading writes m_CollisionDetection directly, so the setter compares with the applied
        // mode instead; otherwise a loaded change would look like no change.
        SetCollisionDetectionMode(m_CollisionDetection);
        SetConstraints(m_Constraints);
    }
    UpdateInterpolationRecord();
    if (active)
        SyncPoseFromTransform();
    if (!m_IsKinematic)
        m_PoseFollowsTransform = false;
    // A body new to the main scene takes over the colliders of its game object and the children
    // with no closer body.
    if (active && !wasInMainScene)
        if (Transform* transform = QueryComponent<Transform>())
        {
            // Without this broadcast a body entering the main scene would stay without shapes,
            // since its colliders were made before its actor existed there. An already active body
            // skips it, so reloading does not rebuild every shape.
            MessageData data{0, 0, nullptr};
            transform->BroadcastMessageToHierarchy(kMsgForceRecreateCollider, data);
        }
    UpdateDepthList();
}

// Without an actor the defaults go straight into the fields; with one they go through the setters,
// so the live body changes as well.
void Rigidbody::Reset()
{
    Super::Reset();
    m_Interpolate = kInterpolateNone;
    if (m_Actor == nullptr)
    {
        m_Mass = 1.0f;
        m_AngularDrag = 0.05f;
        m_Drag = 0.0f;
        m_Constraints = 0;
        m_IsKinematic = false;
        m_UseGravity = true;
        // Both copies are set together, so the next SetCollisionDetectionMode compares against the
        // true state.
        m_CollisionDetection = m_AppliedCollisionDetection = 0;
        return;
    }
    SetMass(1.0f);
    SetAngularDrag(0.05f);
    SetDrag(0.0f);
    SetConstraints(0);
    SetIsKinematic(false);
    SetUseGravity(true);
    SetCollisionDetectionMode(0);
    UpdateInterpolationRecord();
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // Stored values the kit cannot take get the defaults, each said as a setter refusing it would.
    const auto finiteOrDefault = [this](float& value, float fallback, const char* what)
    {
        // A usable value passes through silently, even a negative one; only the mass has a lower
        // limit, applied after these checks.
        if (PhysicsKit::IsUsableValue(value))
            return;
        ErrorStringObjectFormat(GetInstanceID(), "%s of a Rigidbody must be a finite number; the default %g is used.",
                                what, double(fallback));
        value = fallback;
    };
    finiteOrDefault(m_Mass, 1.0f, "The stored mass");
    finiteOrDefault(m_Drag, 0.0f, "The stored drag");
    finiteOrDefault(m_AngularDrag, 0.05f, "The stored angular drag");
    // Runs after the NaN replacement, so a NaN mass becomes 1 and not the minimum, while 0 or -3
    // becomes 1e-7.
    if (!(m_Mass > kSmallestMass))
        m_Mass = kSmallestMass;
}

// Stay outranks enter and exit: an object that handles both kinds gets group 2, one with only
// enter or exit gets 1.
void Rigidbody::SupportedMessagesChanged(uint32_t mask)
{
    if (m_Actor == nullptr)
        return;
    const uint16_t group = (mask & kSupportsCollisionStay) != 0         ? kActorGroupStay
                           : (mask & kSupportsCollisionEnterExit) != 0 ? kActorGroupEnterExit
                                                                       : 0;
    m_Actor->SetGroup(group);
}

void Rigidbody::Deactivate(int mode)
{
    // Mode 3 leaves the actor where it is; the other modes move it to the inactive scene with its
    // velocity and pose kept. The depth node comes off the list either way.
    if (mode != 3)
        CreateActor(false);
    m_DepthNode.RemoveFromList();
    Super::Deactivate(mode);
}

// Files the body under its number of ancestors: a root is at depth 0, a grandchild at 2. It is
// unlinked first, so a body that was re-parented or no longer qualifies does not stay under its
// old depth.
void Rigidbody::UpdateDepthList()
{
    m_DepthNode.RemoveFromList();
    PhysicsManager* manager = PeekPhysicsManager();
    const Transform* transform = QueryComponent<Transform>();
    if (m_Actor == nullptr || !m_InMainScene || manager == nullptr || transform == nullptr)
        return;
    int depth = 0;
    for (const Transform* parent = transform->GetParent(); parent != nullptr; parent = parent->GetParent())
        ++depth;
    manager->AddToDepthList(depth, m_DepthNode);
}

// Call it after any change of the mode, the actor or the scene: it joins or leaves the manager's
// list to match.
void Rigidbody::UpdateInterpolationRecord()
{
    PhysicsManager* manager = PeekPhysicsManager();
    if (m_Interpolate == kInterpolateNone || m_Actor == nullptr || !m_InMainScene || manager == nullptr)
    {
        m_InterpolationNode.RemoveFromList();
        return;
    }
    // A body already listed keeps its record, so a repeated call does not throw away its
    // interpolation state.
    if (m_InterpolationNode.IsInList())
        return;
    m_Interpolation = InterpolationRecord{};
    manager->AddToInterpolationList(m_InterpolationNode);
}

void Rigidbody::MarkTeleported()
{
    // Off the list the record is unused, and it is blanked on joining, so there is nothing to
    // mark.
    if (m_InterpolationNode.IsInList())
        m_Interpolation.teleported = true;
}

// Spreads the mass over the solid shapes when there are any, otherwise treats the body as a point.
// Its result depends on the shapes attached at the time of the call.
void Rigidbody::SetMass(float mass)
{
    if (!CheckFinite(mass, "The mass"))
        return;
    m_Mass = mass;
    if (m_Actor == nullptr)
        return;
    // Shapes that are neither triggers, wheels nor ray-cast colliders carry the mass; else it is a point.
    bool solid = false;
    for (uint32_t i = 0; i < m_Actor->GetNbShapes(); ++i)
    {
        const PhysicsKit::Shape& shape = *m_Actor->GetShapes()[i];
        const auto* collider = static_cast<const Collider*>(shape.userData);
        // 140 is RaycastCollider's class ID; its capsule collides but must not count as mass. A
        // solid shape without a collider still counts.
        solid = solid || (shape.IsSolid() && (collider == nullptr || collider->GetClassID() != 140));
    }
    if (solid && m_Actor->UpdateMassFromShapes(0.0f, mass))
        return;
    // Reached with no solid shape or when the kit cannot derive the mass from them: the centre of
    // mass returns to the actor's origin and the inertia becomes 1 on each axis, replacing what
    // earlier shapes left behind.
    m_Actor->SetMass(mass);
    m_Actor->SetCMassOffsetLocalPosition({0, 0, 0});
    m_Actor->SetMassSpaceInertiaTensor({1, 1, 1});
}

float Rigidbody::GetMass() const
{
    // The live actor's mass wins over the stored one, so the two may differ if the kit settled on
    // another value.
    return m_Actor != nullptr ? m_Actor->GetMass() : m_Mass;
}

void Rigidbody::SetDrag(float drag)
{
    if (!CheckFinite(drag, "The drag"))
        return;
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->SetLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    if (!CheckFinite(drag, "The angular drag"))
        return;
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->SetAngularDamping(drag);
}

void Rigidbody::SetUseGravity(bool value)
{
    m_UseGravity = value;
    if (m_Actor == nullptr)
        return;
    if (value)
    {
        m_Actor->ClearBodyFlag(PhysicsKit::kBodyDisableGravity);
        // A sleeping body would otherwise hang in place after gravity comes back. Turning gravity
        // off needs no wake.
        m_Actor->WakeUp(kWakeCounter);
    }
    else
    {
        m_Actor->RaiseBodyFlag(PhysicsKit::kBodyDisableGravity);
    }
}

void Rigidbody::SetIsKinematic(bool value)
{
    if (m_Actor != nullptr)
    {
        if (value)
            m_Actor->RaiseBodyFlag(PhysicsKit::kBodyKinematic);
        else
            m_Actor->ClearBodyFlag(PhysicsKit::kBodyKinematic);
    }
    m_IsKinematic = value;
    // The stored flag is kept even without an actor, for MakeBodyDesc to use. Until the next
    // transform write the pose no longer counts as following the transform.
    UpdateInterpolationRecord();
    m_PoseFollowsTransform = false;
}

void Rigidbody::SetConstraints(int constraints)
{
    const int kept = constraints & kConstraintBits;
    if (m_Actor != nullptr)
    {
        // Wakes the body only when a constraint is lifted: going from A and B to A leaves B in
        // this test, going from A to A and B leaves nothing. It needs the old m_Constraints, so
        // the field is stored last.
        if ((m_Constraints & ~kept & kConstraintBits) != 0)
            m_Actor->WakeUp(kWakeCounter);
        // Raising flags only adds bits, so all the constraint bits are cleared first; otherwise a
        // lifted constraint would stay on.
        m_Actor->ClearBodyFlag(PhysicsKit::kBodyFrozen);
        m_Actor->RaiseBodyFlag(static_cast<uint32_t>(kept));
    }
    m_Constraints = kept;
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = m_AppliedCollisionDetection = mode;
    if (m_Actor == nullptr)
        return;
    for (Collider* collider : CollidersOn(*m_Actor))
        collider->ApplyCollisionDetection(mode);
}

void Rigidbody::SetInterpolation(uint8_t mode)
{
    // Any value above kExtrapolate counts as no interpolation.
    m_Interpolate = mode <= kExtrapolate ? mode : kInterpolateNone;
    UpdateInterpolationRecord();
}

// Reports the actor's pose, which can differ from the transform's until the two are next
// synchronised; the transform answers only when there is no actor.
Vector3f Rigidbody::GetPosition() const
{
    if (m_Actor == nullptr)
    {
        const Transform* transform = QueryComponent<Transform>();
        return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    }
    const PhysicsKit::Vec3 p = m_Actor->GetGlobalPose().position;
    return Vector3f(p.x, p.y, p.z);
}

Quaternionf Rigidbody::GetRotation() const
{
    if (m_Actor == nullptr)
    {
        const Transform* transform = QueryComponent<Transform>();
        return transform != nullptr ? transform->GetRotation() : Quaternionf(0, 0, 0, 1);
    }
    const PhysicsKit::Quat q = m_Actor->GetGlobalPose().rotation;
    return Quaternionf(q.x, q.y, q.z, q.w);
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    if (m_Actor == nullptr || !CheckFinite(position, "The position"))
        return;
    if (!m_IsKinematic)
    {
        // A jump must not be smoothed over as if it were motion, so the interpolation record is
        // told of it.
        MarkTeleported();
        m_Actor->SetGlobalPosition(ToKit(position));
        return;
    }
    m_Actor->SetGlobalPosition(ToKit(position));
    // A kinematic body also gets the new place as its move target, so a target left from an
    // earlier MovePosition does not pull it away again.
    m_Actor->MoveGlobalPosition(ToKit(position));
    m_PoseFollowsTransform = false;
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr || !CheckFinite(rotation, "The rotation"))
        return;
    if (!m_IsKinematic)
    {
        MarkTeleported();
        m_Actor->SetGlobalOrientationQuat(ToKit(rotation));
        return;
    }
    m_Actor->SetGlobalOrientationQuat(ToKit(rotation));
    m_Actor->MoveGlobalOrientationQuat(ToKit(rotation));
    m_PoseFollowsTransform = false;
}

// A kinematic body is given a target to move to; any other is placed at once, but unlike in
// SetPosition its interpolation record is not marked as teleported.
void Rigidbody::MovePosition(const Vector3f& position)
{
    if (m_Actor == nullptr || !CheckFinite(position, "The position"))
        return;
    if (m_IsKinematic)
    {
        m_Actor->MoveGlobalPosition(ToKit(position));
        m_PoseFollowsTransform = false;
        return;
    }
    m_Actor->SetGlobalPosition(ToKit(position));
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr || !CheckFinite(rotation, "The rotation"))
        return;
    // Normalized after the finite check, so both branches hand the kit the same unit rotation.
    const Quaternionf unit = Normalize(rotation);
    if (m_IsKinematic)
    {
        m_Actor->MoveGlobalOrientationQuat(ToKit(unit));
        m_PoseFollowsTransform = false;
        return;
    }
    m_Actor->SetGlobalOrientationQuat(ToKit(unit));
}

Vector3f Rigidbody::GetVelocity() const
{
    if (m_Actor == nullptr)
        return Vector3f(0, 0, 0);
    const PhysicsKit::Vec3 v = m_Actor->GetLinearVelocity();
    return Vector3f(v.x, v.y, v.z);
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    // Velocities are not stored in the component: without an actor the value is dropped.
    if (m_Actor != nullptr && CheckFinite(velocity, "The velocity"))
        m_Actor->SetLinearVelocity(ToKit(velocity));
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    if (m_Actor == nullptr)
        return Vector3f(0, 0, 0);
    const PhysicsKit::Vec3 v = m_Actor->GetAngularVelocity();
    return Vector3f(v.x, v.y, v.z);
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr && CheckFinite(velocity, "The angular velocity"))
        m_Actor->SetAngularVelocity(ToKit(velocity));
}

void Rigidbody::AddForce(const Vector3f& force, ForceMode mode)
{
    // Forces on a kinematic body are ignored before the value is checked, so a bad vector logs
    // nothing there. The cast needs ForceMode's numbers to match the kit's; the three methods
    // below share both rules.
    if (m_Actor != nullptr && !m_IsKinematic && CheckFinite(force, "The force"))
        m_Actor->AddForce(ToKit(force), static_cast<PhysicsKit::ForceMode>(mode), true);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, ForceMode mode)
{
    if (m_Actor != nullptr && !m_IsKinematic && CheckFinite(force, "The force"))
        m_Actor->AddLocalForce(ToKit(force), static_cast<PhysicsKit::ForceMode>(mode), true);
}

void Rigidbody::AddTorque(const Vector3f& torque, ForceMode mode)
{
    if (m_Actor != nullptr && !m_IsKinematic && CheckFinite(torque, "The torque"))
        m_Actor->AddTorque(ToKit(torque), static_cast<PhysicsKit::ForceMode>(mode), true);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, ForceMode mode)
{
    if (m_Actor != nullptr && !m_IsKinematic && CheckFinite(torque, "The torque"))
        m_Actor->AddLocalTorque(ToKit(torque), static_cast<PhysicsKit::ForceMode>(mode), true);
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor != nullptr && m_Actor->IsSleeping();
}

void Rigidbody::Sleep()
{
    if (m_Actor != nullptr)
        m_Actor->PutToSleep();
}

void Rigidbody::WakeUp()
{
    if (m_Actor != nullptr)
        m_Actor->WakeUp(kWakeCounter);
}

// Copies the whole pose at once, as AfterLoad needs for an active body. Unlike OnTransformChanged
// it logs an unusable pose.
void Rigidbody::SyncPoseFromTransform()
{
    const Transform* transform = QueryComponent<Transform>();
    if (m_Actor == nullptr || transform == nullptr)
        return;
    const PhysicsKit::Pose pose = PoseOf(*transform);
    if (!IsUsablePose(pose))
    {
        ErrorStringObject("Invalid parameter because it was infinity or nan.", GetInstanceID());
        return;
    }
    m_Actor->SetGlobalPose(pose);
    if (m_IsKinematic)
    {
        // The target is set along with the pose, so a kinematic body rests where its transform is
        // instead of heading for an older target.
        m_Actor->MoveGlobalPose(pose);
        m_PoseFollowsTransform = true;
    }
}

void Rigidbody::OnTransformChanged(uint32_t mask)
{
    const PhysicsManager* manager = PeekPhysicsManager();
    if (m_Actor == nullptr)
        return;
    // While the manager has transform messages off, an awake non-kinematic body ignores the
    // change, as the simulation owns its pose. Kinematic and sleeping bodies still follow their
    // transform.
    if (manager != nullptr && !manager->AreTransformMessagesEnabled() && !m_IsKinematic && !m_Actor->IsSleeping())
        return;
    const Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    const PhysicsKit::Pose pose = PoseOf(*transform);
    if (!IsUsablePose(pose))
        return;
    // Sends only the part that changed, so a pure rotation does not overwrite the position the
    // simulation has reached. A scale change sends the full pose, and a mask with none of the
    // three bits sends nothing.
    const bool both = (mask & kColliderPositionChanged) != 0 && (mask & kColliderRotationChanged) != 0;
    if (both || (mask & kColliderScaleChanged) != 0)
        PushTransformPose(pose, kColliderPositionChanged | kColliderRotationChanged, mask);
    else if ((mask & kColliderRotationChanged) != 0)
        PushTransformPose(pose, kColliderRotationChanged, mask);
    else if ((mask & kColliderPositionChanged) != 0)
        PushTransformPose(pose, kColliderPositionChanged, mask);
}

// Expects a live actor and a usable pose, both checked by OnTransformChanged. The parts say what
// to write; the mask is needed only for its animation bit.
void Rigidbody::PushTransformPose(const PhysicsKit::Pose& pose, uint32_t parts, uint32_t mask)
{
    auto set = [&] {
        if (parts == (kColliderPositionChanged | kColliderRotationChanged))
            m_Actor->SetGlobalPose(pose);
        else if (parts == kColliderRotationChanged)
            m_Actor->SetGlobalOrientationQuat(pose.rotation);
        else
            m_Actor->SetGlobalPosition(pose.position);
    };
    if (!m_IsKinematic)
    {
        set();
        MarkTeleported();
        return;
    }
    // An animation's write moves a kinematic body without teleporting it there first.
    if ((mask & kAnimationWrite) == 0)
        set();
    if (parts == (kColliderPositionChanged | kColliderRotationChanged))
        m_Actor->MoveGlobalPose(pose);
    else if (parts == kColliderRotationChanged)
        m_Actor->MoveGlobalOrientationQuat(pose.rotation);
    else
        m_Actor->MoveGlobalPosition(pose.position);
    // Any later SetPosition, MovePosition or their rotation counterparts on the kinematic body
    // clears this again.
    m_PoseFollowsTransform = true;
}

void RegisterClassCallbacks_Rigidbody()
{
    // The initializer is what hooks up the transform message; without it transform edits would not
    // reach the actor.
    RegisterClassCallbacks(Rigidbody::kClassID, &Rigidbody::RegisterClass, &InitializeRigidbodyClass, nullptr,
                           nullptr);
}
