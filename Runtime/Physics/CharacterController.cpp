/*
 * Keeps a kit capsule controller in step with a game object's transform. Create builds it from the
 * stored sizes and the world center, and Cleanup releases it; while it lives, size setters and
 * scale changes resize it through ApplyScale, and outside position changes place it again. Move
 * sweeps it, sends the recorded hits as messages, then stores flags and velocity and writes the
 * transform. ApplyRootMotion turns gravity and an animation delta into one displacement for Move.
 * Hits of all controllers pass through one shared report, so Move takes them out before it sends
 * anything.
 */
#include "Runtime/Physics/CharacterController.h"

#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Physics/PhysicsManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

OVRIN_IMPLEMENT_OBJECT_CLASS(CharacterController)

namespace
{
// Floor for both kit sizes, so a zero scale or a height below the diameter still gives a positive
// capsule.
constexpr float kSmallestControllerDimension = 1e-5f;
constexpr float kDegreesToRadians = 2.0f * 3.14159265358979323846f / 360.0f;

ControllerHitConverter g_ControllerHitConverter = nullptr;

Vector3f FromKit(const PhysicsKit::Vec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// The kit's hit callback: the records of the move under way, for controllers whose game object
// has a component that handles the message; touched controllers are not recorded.
struct ControllerHitReport final : PhysicsKit::ControllerHitReport
{
    // Runs during the kit's sweep, so it records and sends nothing itself. The controller's user
    // data is the component Create stored there. With no handler on the game object the list stays
    // empty and Move skips its message loop.
    uint32_t OnShapeHit(const PhysicsKit::ControllerShapeHit& hit) override
    {
        auto* controller = static_cast<CharacterController*>(hit.controller->userData);
        GameObject* gameObject = controller != nullptr ? controller->GetGameObjectPtr() : nullptr;
        if (gameObject != nullptr && MessageRegistry::AnyComponentHandles(*gameObject, kMsgOnControllerColliderHit))
            records.push_back(ControllerHitRecord{static_cast<Collider*>(hit.shape->userData),
                                                  FromKit(hit.worldPosition), FromKit(hit.worldNormal),
                                                  FromKit(hit.direction), hit.length});
        return 0;
    }
    uint32_t OnControllerHit(PhysicsKit::Controller&, PhysicsKit::Controller&) override { return 0; }
    std::vector<ControllerHitRecord> records;
};

// Create gives this one report to each kit controller, so the records belong to whichever move
// runs last.
ControllerHitReport g_HitReport;
}

void SetControllerHitConverter(ControllerHitConverter converter)
{
    g_ControllerHitConverter = converter;
}

ControllerHitConverter GetControllerHitConverter()
{
    return g_ControllerHitConverter;
}

// No kit object is made here: m_Controller stays null until Create, and the methods that use it
// test for that.
CharacterController::CharacterController(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Controller(nullptr), m_MinMoveDistance(0.0f), m_SkinWidth(0.08f), m_SlopeLimit(45.0f),
      m_StepOffset(0.3f), m_Height(2.0f), m_Radius(0.3f), m_Center(0, 0, 0), m_DetectCollisions(true),
      m_VerticalSpeed(0.0f), m_Velocity(0, 0, 0), m_LastCollisionFlags(0), m_WritingTransform(false)
{
}

CharacterController::~CharacterController()
{
    // Virtual calls in a destructor stop at the class being destroyed, so this has to run here for
    // the controller's own clean-up to be reached.
    Cleanup();
}

// Not the collider base's stored form: the component's field, then the controller's own.
template <class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    // Vertical speed, velocity, collision flags and m_DetectCollisions are not transferred: they
    // are state of the running object.
    Component::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Height, "m_Height", kMetaColliderDimension);
    transfer.Transfer(m_Radius, "m_Radius", kMetaColliderDimension);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", kMetaColliderDimension);
    transfer.Transfer(m_StepOffset, "m_StepOffset", kMetaColliderDimension);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", kMetaColliderDimension);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center", kMetaColliderVector);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(CharacterController)

void CharacterController::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0, 0, 0);
    m_MinMoveDistance = 0.0f;
    m_SkinWidth = 0.08f;
    m_StepOffset = 0.3f;
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_SlopeLimit = 45.0f;
}

void CharacterController::PostReset()
{
    // The fit measures from the local origin to the far positive side of the bounds. With center
    // (0, 1, 0) and extent (0.5, 1, 0.3) the radius is max(0.5, 0.3) = 0.5 and the height 2 * (1 +
    // 1) = 4, centered on the origin. Without bounds to fit, 0.5 and 2 replace the constructor's
    // sizes. The setters also resize a live controller.
    Super::PostReset();
    AABB bounds;
    if (FindFitBounds(bounds))
    {
        const Vector3f c = bounds.GetCenter(), e = bounds.GetExtent();
        SetRadius(std::max(c.x + e.x, c.z + e.z));
        SetHeight(2.0f * (c.y + e.y));
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
}

void CharacterController::AfterLoad(int mode)
{
    // An inactive object gets no kit controller here. Create releases an earlier one first, so
    // loading again replaces it instead of adding a second.
    if (GetGameObjectPtr() != nullptr && IsActiveInHierarchy())
        Create(nullptr);
    Super::AfterLoad(mode);
}

void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        ErrorStringObject("A Character Controller cannot be a trigger.", GetInstanceID());
    // Cleared whatever was asked; a request for true differs just by the error.
    m_IsTrigger = false;
}

CharacterController::KitSize CharacterController::GetScaledSize() const
{
    const Vector3f scale = GetLossyScale();
    // The clamps below would turn a NaN into a size: one that is not finite stays so, for the
    // check before the kit to refuse.
    if (!std::isfinite(m_Radius) || !std::isfinite(m_Height) || !IsFiniteVector(scale))
        return KitSize{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    // The capsule is round, so the larger horizontal scale sizes it, and signs are dropped for
    // mirrored objects. Radius 0.3 and height 2 under scale (2, 3, -1) give a radius of 0.6 and a
    // length of 6.
    const float across = std::max(std::fabs(scale.x), std::fabs(scale.z));
    const float radius = m_Radius * across;
    const float length = std::max(kSmallestControllerDimension, std::fabs(m_Height * scale.y));
    // The kit counts height between the cap centers, so both caps come off the length: 6 - 2 * 0.6
    // = 4.8. A capsule shorter than its diameter, such as height 0.5 with radius 0.3, would give
    // -0.1 and gets the floor, nearly a sphere.
    return KitSize{std::max(kSmallestControllerDimension, radius),
                   std::max(kSmallestControllerDimension, length - 2.0f * radius)};
}

float CharacterController::GetKitSlopeLimit() const
{
    // 45 degrees gives about 0.707 and 120 degrees, whose cosine is -0.5, gives 0. A NaN angle
    // also gives 0, because std::max keeps its first argument when the comparison fails.
    return std::max(0.0f, std::cos(m_SlopeLimit * kDegreesToRadians));
}

Vector3f CharacterController::GetWorldCenter() const
{
    const Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->TransformPoint(m_Center) : m_Center;
}

AABB CharacterController::GetBounds() const
{
    if (m_Shape == nullptr)
        return Super::GetBounds();
    const KitSize size = GetScaledSize();
    // Half extents: upward, half the cylinder plus one cap, so 4.8 and 0.6 give 2.4 + 0.6 = 3.
    // Rotation plays no part, since the capsule stays upright.
    return AABB(GetWorldCenter(), Vector3f(size.radius, 0.5f * size.height + size.radius, size.radius));
}

void CharacterController::Create(Rigidbody* ignore)
{
    (void)ignore;
    PhysicsKit::Scene* scene = GetPhysicsScene();
    // Without a scene the method leaves before Cleanup, so an existing controller is kept.
    if (scene == nullptr)
        return;
    const Vector3f centre = GetWorldCenter();
    const KitSize size = GetScaledSize();
    // The old controller goes before the new values are tested: refused values leave the component
    // with no controller, not with an outdated one.
    Cleanup();
    // Tested here, not left to the kit: nothing that is not finite reaches it.
    if (!CheckLiveValue(IsFiniteVector(centre) && PhysicsKit::IsUsableValue(size.radius) &&
                        PhysicsKit::IsUsableValue(size.height) && PhysicsKit::IsUsableValue(m_SkinWidth) &&
                        PhysicsKit::IsUsableValue(m_StepOffset) && m_SkinWidth >= 0.0f && m_StepOffset >= 0.0f))
        return;
    PhysicsKit::CapsuleControllerDesc desc;
    desc.position[0] = centre.x;
    desc.position[1] = centre.y;
    desc.position[2] = centre.z;
    desc.slopeLimit = GetKitSlopeLimit();
    desc.skinWidth = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.interactionFlag = 2;
    desc.callback = &g_HitReport;
    // OnShapeHit casts this back to CharacterController, so it must stay a pointer of exactly that
    // type.
    desc.userData = this;
    desc.radius = size.radius;
    desc.height = size.height;
    m_Controller = scene->CreateCapsuleController(desc);
    if (m_Controller == nullptr)
    {
        CheckLiveValue(false); // the collider's illegal-parameters message
        return;
    }
    m_Shape = m_Controller->GetActor()->GetShapes()[0];
    m_Shape->userData = this;
    // The shape's group is the layer number, the same number Move uses to pick its row of the
    // collision matrix.
    m_Shape->SetGroup(static_cast<uint16_t>(GetGameObject().GetLayer()));
    m_Controller->SetCollision(m_DetectCollisions);
}

void CharacterController::Cleanup()
{
    if (m_Controller == nullptr)
        return;
    // Both members are cleared before the release, so code reached from it finds no half-released
    // controller here. The shape belongs to the controller's actor and goes with it.
    PhysicsKit::Controller* controller = m_Controller;
    m_Controller = nullptr;
    m_Shape = nullptr;
    controller->GetActor()->GetScene().ReleaseController(*controller);
}

void CharacterController::ApplyScale()
{
    if (m_Controller == nullptr)
        return;
    // Both sizes are sent even if one field changed, because the kit height depends on the radius:
    // at scale 1 and height 2, going from radius 0.3 to 0.5 takes it from 1.4 to 1. Refused values
    // leave the live capsule as it was, while the fields keep them for the next Create.
    const KitSize size = GetScaledSize();
    if (!CheckLiveValue(PhysicsKit::IsUsableValue(size.radius) && PhysicsKit::IsUsableValue(size.height)))
        return;
    m_Controller->SetRadius(size.radius);
    m_Controller->SetHeight(size.height);
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    ApplyScale();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ApplyScale();
}

void CharacterController::SetStepOffset(float offset)
{
    m_StepOffset = offset;
    // The field has already changed; a value that fails the check leaves the live controller's
    // step offset alone.
    if (m_Controller != nullptr && CheckLiveValue(PhysicsKit::IsUsableValue(offset)))
        m_Controller->SetStepOffset(offset);
}

void CharacterController::TransformChanged(uint32_t changeMask)
{
    if (m_Controller == nullptr || m_WritingTransform)
        return;
    if ((changeMask & kColliderScaleChanged) != 0)
        ApplyScale();
    if ((changeMask & kColliderPositionChanged) != 0)
    {
        const Vector3f centre = GetWorldCenter();
        if (!CheckLiveValue(IsFiniteVector(centre)))
            return;
        const double position[3]{centre.x, centre.y, centre.z};
        m_Controller->SetPosition(position);
        // Being placed from outside ends the fall: the speed gathered before would otherwise carry
        // on from the new place in the next root motion.
        m_VerticalSpeed = 0.0f;
    }
}

uint32_t CharacterController::Move(const Vector3f& displacement)
{
    if (m_Controller == nullptr)
        return 0;
    // A NaN or infinite move would be swept as given: refused, the controller where it is.
    if (!IsFiniteVector(displacement))
    {
        ErrorStringObject("CharacterController.Move: the motion is not finite; the controller stays where it is.",
                          GetInstanceID());
        return 0;
    }
    double p0[3];
    m_Controller->GetPosition(p0);
    m_Controller->ReportSceneChanged();
    const uint32_t layer = GetGameObject().GetLayer();
    const PhysicsManager* manager = PeekPhysicsManager();
    // Masking with 31 keeps the index within 32 rows. Without a manager every bit is set, so no
    // group is filtered out.
    const uint32_t groups = manager != nullptr ? manager->GetLayerCollisionMatrix()[layer & 31u] : 0xFFFFFFFFu;
    g_HitReport.records.clear();
    const uint32_t flags = m_Controller->Move(ToKit(displacement), groups, m_MinMoveDistance, 1.0f);
    std::vector<ControllerHitRecord> hits;
    // The records move to a local list before any message goes out: a handler may call Move on
    // this or another controller, which clears the shared list and would break the loop below.
    hits.swap(g_HitReport.records);
    if (!hits.empty())
    {
        // The earlier setting is restored on both ways out, so a Move called from a handler does
        // not lift the refusal of the outer one.
        const bool disallowed = GetDisallowImmediateDestroy();
        SetDisallowImmediateDestroy(true);
        for (const ControllerHitRecord& hit : hits)
        {
            // The managed hit lives on this stack frame while it is sent, where the collector sees it.
            ScriptingObject* managed = g_ControllerHitConverter != nullptr ? g_ControllerHitConverter(*this, hit) : nullptr;
            // The message carries the address of a local record, valid during the send; a handler
            // that needs it later has to copy it.
            MessageData data{kMessageParameterScriptObject, reinterpret_cast<intptr_t>(&hit), managed};
            GetGameObject().SendMessageToComponents(kMsgOnControllerColliderHit, data);
            // Immediate destruction is refused, so this component is still here; its controller may not be.
            if (m_Controller == nullptr)
            {
                SetDisallowImmediateDestroy(disallowed);
                return flags;
            }
        }
        SetDisallowImmediateDestroy(disallowed);
    }
    // Stored after the messages, so a handler that asks IsGrounded still gets the answer of the
    // previous move.
    m_LastCollisionFlags = flags;
    // Landing ends the fall, or gravity would keep adding speed on the ground. An upward speed is
    // kept, so a jump survives touching the floor as it starts.
    if ((flags & PhysicsKit::kControllerCollisionDown) != 0 && m_VerticalSpeed < 0.0f)
        m_VerticalSpeed = 0.0f;
    double p1[3];
    m_Controller->GetFilteredPosition(p1);
    // Time at rest (no manager) has no inverse delta: a zero velocity then.
    const float inverseDelta = GetPolledTime().activeClock.inverseDelta;
    // Measured from the distance covered, not the one asked for: a blocked move gives a small
    // velocity. Covering 0.1 in a step of 0.02 gives 0.1 * 50 = 5 per second.
    m_Velocity = Vector3f(static_cast<float>(p1[0]) - static_cast<float>(p0[0]),
                          static_cast<float>(p1[1]) - static_cast<float>(p0[1]),
                          static_cast<float>(p1[2]) - static_cast<float>(p0[2])) *
                 inverseDelta;
    if (Transform* transform = GetTransformPtr())
    {
        m_WritingTransform = true;
        // The kit's position is the capsule's center, so the transform is placed to bring m_Center
        // there, not its own origin.
        transform->MoveLocalPointTo(
            Vector3f(static_cast<float>(p1[0]), static_cast<float>(p1[1]), static_cast<float>(p1[2])), m_Center);
        m_WritingTransform = false;
    }
    return flags;
}

bool CharacterController::ApplyRootMotion(const Vector3f& deltaPosition, const Quaternionf& targetRotation,
                                          float gravityWeight, float deltaTime)
{
    if (!m_Enabled)
        return false;
    // A NaN or infinite delta would be swept as given: refused, the controller where it is.
    if (!IsFinitePose(deltaPosition, targetRotation))
    {
        ErrorStringObject("CharacterController: the root motion is not finite; the controller stays where it is.",
                          GetInstanceID());
        return false;
    }
    const PhysicsManager* manager = PeekPhysicsManager();
    const float gravityY = manager != nullptr ? manager->GetGravity().y : 0.0f;
    // Gravity adds up whatever the weight, so a weight raised later starts from the full fall
    // speed. From rest, with gravity -9.81 and a step of 0.02, the speed becomes -0.1962.
    m_VerticalSpeed += gravityY * deltaTime;
    // NaN weights count as 0, like those below it.
    const float w = gravityWeight > 0.0f ? std::min(gravityWeight, 1.0f) : 0.0f;
    Vector3f motion = deltaPosition;
    // Continuing that step with weight 0.5 and an animation delta of 0.01: -0.1962 * 0.02 * 0.5 +
    // 0.01 * 0.5 = 0.003038, a slight rise.
    motion.y = m_VerticalSpeed * deltaTime * w + deltaPosition.y * (1.0f - w);
    // Uses the speed just updated and may set it back to 0 on landing, so gravity has to be added
    // before this call.
    Move(motion);
    if (Transform* transform = GetTransformPtr())
    {
        m_WritingTransform = true;
        transform->SetRotation(targetRotation);
        m_WritingTransform = false;
    }
    return true;
}

void RegisterClassCallbacks_CharacterController()
{
    RegisterClassCallbacks(CharacterController::kClassID, &CharacterController::RegisterClass, nullptr, nullptr, nullptr);
}
