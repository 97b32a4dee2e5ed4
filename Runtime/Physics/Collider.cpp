/*
 * Keeps a collider's single kit shape in step with its component. A derived Create fills a shape
 * description and hands it to CreateWithShape, which puts the shape on a rigid body's actor or on
 * a new static actor and then poses it through SyncStaticPose and PlaceShape. The carrying actor's
 * userData tells the two cases apart later: it is read as the Rigidbody, and null is treated as
 * the collider's own static actor; release, placement, mass and message groups all branch on it.
 * The trigger and material setters store their value first and touch the kit only when m_Shape is
 * set, so a value set without a shape waits for the next creation. Layer, transform and recreation
 * messages enter through the handlers registered near the top.
 */
#include "Runtime/Physics/Collider.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

#include <cmath>

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Collider)

namespace
{
constexpr uint32_t kMetaMaterial = 0x800;
constexpr uint32_t kMetaTrigger = 0x800;
constexpr uint32_t kMetaEnabled = 0x101;
constexpr uint16_t kActorGroupStay = 2;
constexpr uint16_t kActorGroupEnterExit = 1;
const char* const kIllegalParameters =
    "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.";
const char* const kCouldNotCreateActor =
    "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";

void OnColliderLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->ApplyLayer();
}

void OnColliderForceRecreate(Object* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->ForceRecreate();
}

void OnColliderTransformChanged(Object* receiver, int, MessageData& data)
{
    // The manager's own pose writes never come back into the kit.
    const PhysicsManager* manager = PeekPhysicsManager();
    // Without a manager the message still goes through; only a manager that has switched transform
    // messages off stops it.
    if (manager != nullptr && !manager->AreTransformMessagesEnabled())
        return;
    static_cast<Collider*>(receiver)->TransformChanged(static_cast<uint32_t>(data.data));
}

void InitializeColliderClass()
{
    if (MessageRegistry* registry = MessageRegistry::Get())
    {
        registry->RegisterHandler(Collider::kClassID, kMsgOnLayersChanged, &OnColliderLayersChanged, 0);
        registry->RegisterHandler(Collider::kClassID, kMsgForceRecreateCollider, &OnColliderForceRecreate, 0);
        // This handler is the only one of the three that reads its message data: the integer
        // parameter carries the change mask that TransformChanged tests.
        registry->RegisterHandler(Collider::kClassID, kMsgOnTransformChanged, &OnColliderTransformChanged,
                                  kMessageParameterInteger);
    }
}
} // namespace

// Stay is tested first and wins when both bits are set: masks 1 and 3 give group 2, mask 2 gives
// group 1, and a mask with neither bit, such as 32, gives 0.
uint16_t ActorGroupForMessages(uint32_t mask)
{
    if ((mask & kSupportsCollisionStay) != 0)
        return kActorGroupStay;
    return (mask & kSupportsCollisionEnterExit) != 0 ? kActorGroupEnterExit : 0;
}

PhysicsKit::Vec3 ToKit(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}

PhysicsKit::Quat ToKit(const Quaternionf& q)
{
    return {q.x, q.y, q.z, q.w};
}

bool IsFiniteVector(const Vector3f& v)
{
    return PhysicsKit::IsUsableValue(v.x) && PhysicsKit::IsUsableValue(v.y) && PhysicsKit::IsUsableValue(v.z);
}

bool IsFinitePose(const Vector3f& position, const Quaternionf& rotation)
{
    return IsFiniteVector(position) && PhysicsKit::IsUsableValue(rotation.x) && PhysicsKit::IsUsableValue(rotation.y) &&
           PhysicsKit::IsUsableValue(rotation.z) && PhysicsKit::IsUsableValue(rotation.w);
}

Collider::Collider(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Shape(nullptr), m_IsTrigger(false), m_Enabled(true)
{
}

Collider::~Collider()
{
    // The qualified call names the version that runs here: the derived part is already destroyed,
    // so an override of Cleanup can no longer take part.
    Collider::Cleanup();
}

template <class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Types that report no material support leave this field out of their stored data, so changing
    // SupportsMaterial for a type also changes its stored layout.
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material", kMetaMaterial);
    transfer.Transfer(m_IsTrigger, "m_IsTrigger", kMetaTrigger);
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaEnabled);
    // Two one-byte flags precede this point; the padding lets the fields a derived type transfers
    // next start aligned.
    transfer.Align();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Collider)
OVRIN_INSTANTIATE_TRANSFER(Collider)

Transform* Collider::GetTransformPtr() const
{
    return QueryComponent<Transform>();
}

Vector3f Collider::GetLossyScale() const
{
    const Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
}

// A mesh filter settles the answer alone, and the renderer is asked only when there is no filter.
// On false, bounds is left as the caller passed it.
bool Collider::FindFitBounds(AABB& bounds) const
{
    // A mesh filter without a mesh has no bounds to give, whatever its renderer holds.
    if (const MeshFilter* filter = QueryComponent<MeshFilter>())
    {
        const Mesh* mesh = filter->GetSharedMeshPPtr();
        if (mesh != nullptr)
            bounds = mesh->GetBounds();
        return mesh != nullptr;
    }
    if (Renderer* renderer = QueryComponent<Renderer>())
    {
        bounds = renderer->FitLocalAABB();
        return true;
    }
    return false;
}

PhysicsKit::CcdSkeleton* Collider::MakeCCDSkeleton(const float* points, uint32_t pointCount,
                                                   const uint32_t* triangles, uint32_t triangleCount)
{
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return nullptr;
    // A size the shape refused leaves no skeleton rather than one the kit would refuse.
    for (uint32_t i = 0; i < 3 * pointCount; ++i)
        if (!PhysicsKit::IsUsableValue(points[i]))
            return nullptr;
    // The description only points at the caller's arrays, so both must stay alive until
    // CreateCCDSkeleton returns.
    PhysicsKit::SimpleTriangleMesh mesh;
    mesh.numVertices = pointCount;
    mesh.numTriangles = triangleCount;
    mesh.points = points;
    mesh.triangles = triangles;
    return sdk->CreateCCDSkeleton(mesh);
}

void Collider::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    if (!IsActiveInHierarchy() || !m_Enabled)
    {
        Cleanup();
        return;
    }
    // A live shape may predate the values just loaded, so they are pushed again through the
    // setters. That works because neither setter returns early on an unchanged value. A missing
    // shape skips this, since creation reads the same fields.
    if (m_Shape != nullptr)
    {
        if (SupportsMaterial())
            SetMaterial(m_Material);
        SetIsTrigger(m_IsTrigger);
    }
    EnsureCreated();
}

void Collider::Deactivate(int mode)
{
    Cleanup();
    Super::Deactivate(mode);
}

// Create can fail, so the result can be null even for an enabled, active collider. Calling this
// again with a live shape changes nothing.
PhysicsKit::Shape* Collider::EnsureCreated()
{
    if (m_Shape == nullptr && m_Enabled && IsActiveInHierarchy())
        Create(nullptr);
    return m_Shape;
}

// Unlike EnsureCreated, this does not test m_Shape, so a derived Create can be entered while a
// shape is still live. The ignored body is passed on to FindAttachedRigidbody, which then looks
// further up the hierarchy.
void Collider::CreateIgnoringBody(Rigidbody* body)
{
    if (m_Enabled && IsActiveInHierarchy())
        Create(body);
}

void Collider::ForceRecreate()
{
    if (m_Enabled && IsActiveInHierarchy())
        Create(nullptr);
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // The flag has to change before the two calls below, because EnsureCreated reads it. The same
    // pair serves both directions: when disabling, Cleanup releases the shape and EnsureCreated
    // does nothing; when enabling, Cleanup normally finds no shape and EnsureCreated makes one.
    m_Enabled = enabled;
    Cleanup();
    EnsureCreated();
}

void Collider::Cleanup()
{
    if (m_Shape == nullptr)
        return;
    // The member is cleared before any kit or body call, so code reached from here already sees a
    // collider without a shape. The skeleton and the actor are read now because the shape cannot
    // be asked once it is released.
    PhysicsKit::Shape* shape = m_Shape;
    m_Shape = nullptr;
    PhysicsKit::CcdSkeleton* skeleton = shape->GetCCDSkeleton();
    PhysicsKit::Actor& actor = shape->GetActor();
    if (auto* body = static_cast<Rigidbody*>(actor.userData))
    {
        // Off the body, whose mass the remaining shapes carry.
        actor.ReleaseShape(*shape);
        body->UpdateMassDistribution();
    }
    else
    {
        // A static actor exists for this one shape, so releasing the actor takes the shape with
        // it.
        actor.GetScene().ReleaseActor(actor);
    }
    // The skeleton goes last, when no shape refers to it any more.
    ReleaseCCDSkeleton(skeleton);
}

void Collider::ReleaseCCDSkeleton(PhysicsKit::CcdSkeleton* skeleton)
{
    if (skeleton != nullptr)
        if (PhysicsKit::Sdk* sdk = GetPhysicsSDK())
            sdk->ReleaseCCDSkeleton(*skeleton);
}

void Collider::RefreshCCDSkeleton()
{
    // A body found here also proves that m_Shape is set, because GetAttachedRigidbody returns null
    // without a shape; the lines below rely on it.
    const Rigidbody* body = GetAttachedRigidbody();
    if (body == nullptr || body->GetCollisionDetectionMode() == kCollisionDetectionDiscrete)
        return;
    PhysicsKit::CcdSkeleton* old = m_Shape->GetCCDSkeleton();
    // The new skeleton is installed before the old one is released, so the shape never refers to a
    // released skeleton. A type that builds none installs null.
    m_Shape->SetCCDSkeleton(BuildCCDSkeleton(0.5f));
    ReleaseCCDSkeleton(old);
}

void Collider::ApplyCollisionDetection(int mode)
{
    if (m_Shape == nullptr)
        return;
    // The flag follows the argument, but RefreshCCDSkeleton reads the mode from the attached body.
    // The body must therefore already report the new mode, or the refresh returns early and the
    // old skeleton stays.
    m_Shape->SetFlag(PhysicsKit::kShapeDynamicDynamicCcd, mode == kCollisionDetectionContinuousDynamic);
    if (mode != kCollisionDetectionDiscrete)
    {
        RefreshCCDSkeleton();
        return;
    }
    // Discrete: no sweeps, so no skeleton.
    PhysicsKit::CcdSkeleton* old = m_Shape->GetCCDSkeleton();
    m_Shape->SetCCDSkeleton(nullptr);
    ReleaseCCDSkeleton(old);
}

// Does nothing without a live shape, so a collider that was released is not brought back by it.
// Both steps are virtual calls, so a derived type's own release and creation run.
void Collider::Rebuild()
{
    if (m_Shape == nullptr)
        return;
    Cleanup();
    Create(nullptr);
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    const PhysicsManager* manager = PeekPhysicsManager();
    const bool hitsTriggers = manager == nullptr || manager->GetRaycastsHitTriggers();
    m_Shape->SetFlag(PhysicsKit::kShapeTriggerEnable, trigger);
    // Ray casts skip the shape only when it is a trigger and the manager excludes triggers;
    // clearing the trigger flag makes it hittable again. A missing manager counts as hitting
    // triggers.
    m_Shape->SetFlag(PhysicsKit::kShapeDisableRaycasting, trigger && !hitsTriggers);
    UpdateBodyMass();
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    if (!SupportsMaterial())
        ErrorStringObject(("Setting the Material property is not supported for Colliders of type " + GetClassName() +
                           ".")
                              .c_str(),
                          GetInstanceID());
    // Only the stored reference depends on this comparison. The kit index below is pushed even for
    // the same material, which AfterLoad needs when it passes m_Material itself.
    if (!(material == m_Material))
        m_Material = material;
    // A collider without materials keeps the kit material it was made with.
    if (m_Shape != nullptr && SupportsMaterial())
        m_Shape->SetMaterial(GetMaterialIndex());
}

uint16_t Collider::GetMaterialIndex() const
{
    const PhysicMaterial* material = m_Material;
    return material != nullptr ? material->GetKitMaterialIndex() : 0;
}

void Collider::ApplyLayer()
{
    if (m_Shape != nullptr)
        if (GameObject* gameObject = GetGameObjectPtr())
            m_Shape->SetGroup(static_cast<uint16_t>(gameObject->GetLayer()));
}

// A shape on a body shares that body's actor, so its group is left alone here. CreateWithShape
// calls this for a new static actor, which has not yet been given a group.
void Collider::SupportedMessagesChanged(uint32_t mask)
{
    if (m_Shape != nullptr && m_Shape->GetActor().userData == nullptr)
        m_Shape->GetActor().SetGroup(ActorGroupForMessages(mask));
}

// The walk starts at the collider's own transform, and a body that is inactive or ignored does not
// end it. With an inactive body on the parent and an active one on the grandparent, the
// grandparent's body is returned.
Rigidbody* Collider::FindAttachedRigidbody(Rigidbody* ignore) const
{
    for (const Transform* transform = GetTransformPtr(); transform != nullptr; transform = transform->GetParent())
    {
        Rigidbody* body = transform->QueryComponent<Rigidbody>();
        if (body != nullptr && body != ignore && body->IsActiveInHierarchy())
            return body;
    }
    return nullptr;
}

Rigidbody* Collider::GetAttachedRigidbody() const
{
    return m_Shape != nullptr ? static_cast<Rigidbody*>(m_Shape->GetActor().userData) : nullptr;
}

void Collider::UpdateBodyMass()
{
    if (Rigidbody* body = GetAttachedRigidbody())
        body->UpdateMassDistribution();
}

AABB Collider::GetBounds() const
{
    if (m_Shape == nullptr)
    {
        const Transform* transform = GetTransformPtr();
        return AABB(transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    }
    PhysicsKit::Bounds bounds;
    m_Shape->GetWorldBounds(bounds);
    const Vector3f min(bounds.min.x, bounds.min.y, bounds.min.z), max(bounds.max.x, bounds.max.y, bounds.max.z);
    // The kit gives corners, while AABB takes a center and half sizes: min (1, 0, 0) and max (3,
    // 4, 2) become center (2, 2, 1) and extents (1, 2, 1).
    return AABB((min + max) * 0.5f, (max - min) * 0.5f);
}

void Collider::ClosestPointOnBounds(const Vector3f& position, Vector3f& point, float& sqrDistance) const
{
    sqrDistance = std::numeric_limits<float>::infinity();
    if (m_Shape == nullptr)
    {
        const Transform* transform = GetTransformPtr();
        point = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
        sqrDistance = SqrMagnitude(point - position);
        return;
    }
    // Always the kit's box, for spheres and capsules too.
    ClosestPointOnAABB(position, Collider::GetBounds(), point, sqrDistance);
}

// Every refusal returns before a shape is kept: no scene or game object, an invalid description,
// or a kit that makes no shape or actor. The last three also log an error on this object.
bool Collider::CreateWithShape(PhysicsKit::ShapeDesc& desc, bool useMaterial, Rigidbody* ignore)
{
    PhysicsKit::Scene* scene = GetPhysicsScene();
    GameObject* gameObject = GetGameObjectPtr();
    if (scene == nullptr || gameObject == nullptr)
        return false;
    if (m_IsTrigger)
    {
        desc.shapeFlags |= PhysicsKit::kShapeTriggerEnable;
        const PhysicsManager* manager = PeekPhysicsManager();
        if (manager != nullptr && !manager->GetRaycastsHitTriggers())
            desc.shapeFlags |= PhysicsKit::kShapeDisableRaycasting;
    }
    desc.userData = this;
    if (useMaterial)
        desc.materialIndex = GetMaterialIndex();
    const uint32_t layer = gameObject->GetLayer();
    // The kit's group has 16 bits, so a larger layer is clamped instead of wrapping: 70000 becomes
    // 65535, not 4464.
    desc.group = static_cast<uint16_t>(layer < 0xFFFF ? layer : 0xFFFF);
    // The test comes after the fields above are filled in, so it covers them too, and before the
    // skeleton is built, so a refusal here has nothing to release.
    if (!desc.IsValid())
    {
        ErrorStringObject(kIllegalParameters, GetInstanceID());
        return false;
    }
    // On the nearest body's actor, else on a static actor of its own.
    Rigidbody* body = FindAttachedRigidbody(ignore);
    // The search is not resumed when the body found has no actor yet or is outside the main scene;
    // the shape then goes on a static actor.
    if (body != nullptr && body->GetActor() != nullptr && body->IsInMainScene())
    {
        const int mode = body->GetCollisionDetectionMode();
        if (mode == kCollisionDetectionContinuousDynamic)
            desc.shapeFlags |= PhysicsKit::kShapeDynamicDynamicCcd;
        // The skeleton is built before m_Shape is assigned, so BuildCCDSkeleton cannot rely on the
        // new shape.
        if (mode != kCollisionDetectionDiscrete)
            desc.ccdSkeleton = BuildCCDSkeleton(0.5f);
        m_Shape = body->GetActor()->CreateShape(desc);
        if (m_Shape == nullptr)
        {
            // No shape took the skeleton over, so it is released here; for a discrete body the
            // pointer is normally null and the call does nothing.
            ReleaseCCDSkeleton(desc.ccdSkeleton);
            ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
            return false;
        }
        // The pose is set before the mass is spread, so the body works from the shape's final
        // place.
        SyncStaticPose();
        body->UpdateMassDistribution();
        return true;
    }
    PhysicsKit::ActorDesc actorDesc;
    // The actor description holds a pointer to desc, which must stay alive until CreateActor
    // returns.
    actorDesc.shapes.push_back(&desc);
    PhysicsKit::Actor* actor = scene->CreateActor(actorDesc);
    if (actor == nullptr)
    {
        ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
        return false;
    }
    // The description listed one shape, so the actor's first shape is this collider's.
    m_Shape = actor->GetShapes()[0];
    SyncStaticPose();
    SupportedMessagesChanged(gameObject->GetSupportedMessages());
    return true;
}

void Collider::SyncStaticPose()
{
    SyncStaticPoseWithCenter(Vector3f(0, 0, 0));
}

void Collider::SyncStaticPoseWithCenter(const Vector3f& center)
{
    const Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return;
    // The center goes through the whole transform, scale included, while the rotation is taken as
    // it is. A zero center gives the transform's own position.
    PlaceShape(PhysicsKit::Pose{ToKit(transform->GetRotation()), ToKit(transform->TransformPoint(center))}, false);
}

void Collider::PlaceShape(const PhysicsKit::Pose& worldPose, bool moveStaticActor)
{
    if (m_Shape == nullptr)
        return;
    Vector3f position(worldPose.position.x, worldPose.position.y, worldPose.position.z);
    Quaternionf rotation(worldPose.rotation.x, worldPose.rotation.y, worldPose.rotation.z, worldPose.rotation.w);
    const auto* body = static_cast<const Rigidbody*>(m_Shape->GetActor().userData);
    const Transform* bodyTransform = body != nullptr ? body->QueryComponent<Transform>() : nullptr;
    if (bodyTransform != nullptr)
    {
        // On a body the kit wants a pose relative to that body, so its translation and rotation
        // are undone. With the body at (10, 0, 0) turned 180 degrees about y, a collider at (12,
        // 0, 0) has the offset (2, 0, 0) and the local position (-2, 0, 0).
        const Quaternionf inverse = Inverse(bodyTransform->GetRotation());
        position = RotateVectorByQuat(inverse, position - bodyTransform->GetPosition());
        rotation = inverse * rotation;
    }
    // Tested after the conversion, so a bad value in the body's transform is caught as well as one
    // in worldPose. The shape keeps its previous pose.
    if (!IsFinitePose(position, rotation))
    {
        ErrorString("Invalid parameter because it was infinity or nan.");
        return;
    }
    const PhysicsKit::Pose pose{ToKit(rotation), ToKit(position)};
    if (bodyTransform != nullptr)
    {
        m_Shape->SetLocalPose(pose);
        return;
    }
    if (!moveStaticActor)
    {
        m_Shape->SetGlobalPose(pose);
        return;
    }
    PhysicsKit::Actor& actor = m_Shape->GetActor();
    actor.SetGlobalPosition(pose.position);
    actor.SetGlobalOrientationQuat(pose.rotation);
}

void Collider::TransformChanged(uint32_t changeMask)
{
    // Moving between a body and a static actor recreates the shape; bodies come with their actors.
    if (m_Shape == nullptr || (changeMask & kColliderParentChanged) == 0)
        return;
    // The body the shape is on is compared with the one the hierarchy now gives; null on both
    // sides means it stays static. Re-parenting under the same body keeps the shape.
    if (m_Shape->GetActor().userData != FindAttachedRigidbody(nullptr))
        Rebuild();
}

void Collider::PrimitiveTransformChanged(uint32_t changeMask)
{
    // The qualified call runs the base check even if the type overrides TransformChanged, so an
    // override can call this method without recursing. The check may rebuild and fail, hence the
    // second test of m_Shape.
    Collider::TransformChanged(changeMask);
    if (m_Shape == nullptr)
        return;
    SyncStaticPose();
    // Scale is applied after the pose and only when its bit is set: mask 1 moves the shape, while
    // mask 9 moves and resizes it.
    if ((changeMask & kColliderScaleChanged) != 0)
        ApplyScale();
}

// Hands its argument back, so a caller can report and decide whether to skip the kit call in one
// condition.
bool Collider::CheckLiveValue(bool finite) const
{
    if (!finite)
        ErrorStringObject(kIllegalParameters, GetInstanceID());
    return finite;
}

void RegisterClassCallbacks_Collider()
{
    RegisterClassCallbacks(Collider::kClassID, &Collider::RegisterClass, &InitializeColliderClass, nullptr, nullptr);
}
