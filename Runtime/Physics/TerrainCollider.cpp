/*
 * Builds a height field shape from a terrain asset and, in play, a capsule actor for each tree
 * whose prefab has a CapsuleCollider. Create does the main work: it clears what exists, asks the
 * ITerrainManager for the field and its size, makes the shape, links this collider to the asset
 * and then adds the trees. Cleanup undoes these steps, both at the start of Create and when a
 * message announces the asset's end. The link is remembered by instance ID, apart from the asset
 * reference, so that it can be undone after the reference has changed.
 */
#include "Runtime/Physics/TerrainCollider.h"

#include "Platform/PhysicsKit/PhysicsKit.h"

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ITerrainManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include <algorithm>
#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(TerrainCollider)

namespace
{
// The raw height range the heightmap's samples span: its top maps to the terrain's height.
constexpr float kMaxSampleValue = 32766.0f;
// The seven low bits of the material index travel in every height sample.
constexpr int kSampleMaterialBits = 0x7F;

void OnTerrainColliderTerrainChanged(Object* receiver, int, MessageData& data)
{
    // Exactly the asset's end; combined with other changes it is some other news.
    if (data.data == TerrainCollider::kTerrainWillBeDestroyed)
        static_cast<TerrainCollider*>(receiver)->Cleanup();
}

void InitializeTerrainColliderClass()
{
    if (MessageRegistry* registry = MessageRegistry::Get())
        registry->RegisterHandler(TerrainCollider::kClassID, kMsgOnTerrainChanged,
                                  &OnTerrainColliderTerrainChanged, kMessageParameterInteger);
}
} // namespace

TerrainCollider::TerrainCollider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

// Both calls do nothing if Cleanup has already run, since it leaves the tree list empty and the
// linked ID at 0.
TerrainCollider::~TerrainCollider()
{
    ReleaseTreeColliders();
    Unlink();
}

template <class TransferFunction> void TerrainCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_TerrainData, "m_TerrainData");
    transfer.Transfer(m_CreateTreeColliders, "m_CreateTreeColliders");
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(TerrainCollider)

void TerrainCollider::SetTerrainData(int32_t instanceID)
{
    if (m_TerrainData.GetInstanceID() == instanceID)
        return;
    // The new reference is stored before Create runs its Cleanup, so the old asset can be found
    // only through m_LinkedTerrainData.
    m_TerrainData = PPtr<Object>(instanceID);
    Create(nullptr);
}

void TerrainCollider::Create(Rigidbody* ignore)
{
    // This comes before the early returns: with no asset or no usable field, the collider ends up
    // with no shape, no trees and no link.
    Cleanup();
    const Object* data = m_TerrainData;
    ITerrainManager* terrains = GetITerrainManager();
    if (data == nullptr || terrains == nullptr)
        return;
    PhysicsKit::HeightField* field = terrains->GetHeightField(data);
    // The spacing below divides by the count minus one, so a single row or column would divide by
    // zero.
    if (field == nullptr || field->GetNbRows() < 2 || field->GetNbColumns() < 2)
        return;
    const Vector3f size = terrains->GetTerrainSize(data);
    PhysicsKit::HeightFieldShapeDesc desc;
    desc.heightField = field;
    desc.heightScale = size.y / kMaxSampleValue;
    // Rows run along x and columns along z, and n samples have n - 1 gaps: 513 rows over a size of
    // 1024 lie 2 apart.
    desc.rowScale = size.x / static_cast<float>(field->GetNbRows() - 1);
    desc.columnScale = size.z / static_cast<float>(field->GetNbColumns() - 1);
    // Only the bits above the low seven go here, as the samples carry the rest: index 300 gives
    // 256, leaving 44 to the samples.
    desc.materialIndexHighBits =
        static_cast<uint16_t>(terrains->GetMaterialIndex(data) & ~kSampleMaterialBits);
    desc.holeMaterial = 1;
    desc.meshFlags = PhysicsKit::kMeshSmoothSphereCollisions;
    if (!CreateWithShape(desc, true, ignore) || m_Shape == nullptr)
        return;
    // Linked only once a shape exists. The ID recorded next is what Unlink needs to take this
    // collider off the asset's list again.
    terrains->LinkCollider(data, this);
    m_LinkedTerrainData = data->GetInstanceID();
    // The flag is read only here, so a call to SetCreateTreeColliders takes effect at the next
    // Create.
    if (m_CreateTreeColliders && IsWorldPlaying())
        CreateTreeColliders();
}

void TerrainCollider::CreateTreeColliders()
{
    const Object* data = m_TerrainData;
    ITerrainManager* terrains = GetITerrainManager();
    PhysicsKit::Scene* scene = GetPhysicsScene();
    GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = GetTransformPtr();
    if (data == nullptr || terrains == nullptr || scene == nullptr || gameObject == nullptr ||
        transform == nullptr)
        return;
    std::vector<TerrainTreeInstance> trees;
    terrains->GetTreeInstances(data, trees);
    const Vector3f origin = transform->GetPosition();
    const Vector3f size = terrains->GetTerrainSize(data);
    const uint16_t actorGroup = ActorGroupForMessages(gameObject->GetSupportedMessages());
    PhysicsKit::CapsuleShapeDesc capsule;
    capsule.shapeFlags = 0;
    capsule.materialIndex = GetMaterialIndex();
    capsule.userData = this;
    PhysicsKit::ActorDesc actor;
    // The actor description points at the one capsule description, so the changes made to the
    // capsule for each tree reach the next CreateActor without another push.
    actor.shapes.push_back(&capsule);
    for (const TerrainTreeInstance& tree : trees)
    {
        // Any prefab's handlers may run on the lookup: nothing is held across it but ids.
        const GameObject* prefab = dynamic_cast<GameObject*>(Object::FindOrLoadByInstanceID(tree.prefabID));
        const CapsuleCollider* shape =
            prefab != nullptr ? prefab->QueryComponent<CapsuleCollider>() : nullptr;
        if (shape == nullptr)
            continue;
        // A mirrored tree has a negative width scale; the radius needs its size only, while the
        // centre offset below keeps the sign.
        const float width = std::fabs(tree.widthScale);
        capsule.radius = std::max(kMinTreeCapsuleSize, shape->GetRadius() * width);
        // The kit's height leaves out the two round caps, so they come off the scaled height:
        // height 4 at scale 1.5 with radius 0.5 and width 1 gives 6 - 1 = 5. A capsule wider than
        // it is tall would go negative and gets the minimum instead.
        capsule.height =
            std::max(kMinTreeCapsuleSize,
                     std::max(kMinTreeCapsuleSize, std::fabs(shape->GetHeight() * tree.heightScale)) -
                         2.0f * shape->GetRadius() * width);
        // The kit capsule stands along y whatever the prefab's direction.
        const Vector3f& centre = shape->GetCenter();
        // Tree positions are fractions of the terrain's size: x = 0.25 on a terrain 1000 wide lies
        // 250 from the origin. The terrain's rotation and scale play no part, as in
        // SyncStaticPose.
        const Vector3f position(origin.x + tree.position.x * size.x + centre.x * tree.widthScale,
                                origin.y + tree.position.y * size.y + centre.y * tree.heightScale,
                                origin.z + tree.position.z * size.z + centre.z * tree.widthScale);
        // A stored tree at no real place (or of no real size) stands nowhere: no capsule.
        if (!IsFiniteVector(position) || !std::isfinite(capsule.radius) || !std::isfinite(capsule.height))
            continue;
        actor.globalPose = PhysicsKit::Pose{PhysicsKit::Quat{0.0f, 0.0f, 0.0f, 1.0f}, ToKit(position)};
        // The shape takes the layer of the tree's prefab, not that of the terrain's game object.
        capsule.group = static_cast<uint16_t>(prefab->GetLayer());
        // A capsule the kit finds invalid is handled like an actor it could not make: the error is
        // logged and the trees made so far are released, so no partial set remains.
        PhysicsKit::Actor* made = capsule.IsValid() ? scene->CreateActor(actor) : nullptr;
        if (made == nullptr)
        {
            ErrorString("Could not create tree colliders. Maybe there are more trees than the physics engine "
                        "can handle?");
            ReleaseTreeColliders();
            return;
        }
        made->SetGroup(actorGroup);
        // The shape alone is kept; ReleaseTreeColliders gets back to the actor and its scene
        // through it.
        m_TreeShapes.push_back(made->GetShapes()[0]);
    }
}

void TerrainCollider::ReleaseTreeColliders()
{
    for (PhysicsKit::Shape* shape : m_TreeShapes)
    {
        PhysicsKit::Actor& actor = shape->GetActor();
        actor.GetScene().ReleaseActor(actor);
    }
    // The pointers dangle once their actors are released, so the list must be emptied before
    // anything reads it again.
    m_TreeShapes.clear();
}

void TerrainCollider::Cleanup()
{
    Super::Cleanup();
    ReleaseTreeColliders();
    Unlink();
}

void TerrainCollider::Unlink()
{
    if (m_LinkedTerrainData == 0)
        return;
    const int32_t linked = m_LinkedTerrainData;
    // Cleared before the manager is called, so a second Unlink returns at once.
    m_LinkedTerrainData = 0;
    // An asset already gone took its list with it.
    ITerrainManager* terrains = GetITerrainManager();
    if (const Object* data = Object::FindByInstanceIDUnlocked(linked); data != nullptr && terrains != nullptr)
        terrains->UnlinkCollider(data, this);
}

void TerrainCollider::TransformChanged(uint32_t changeMask)
{
    Super::TransformChanged(changeMask);
    if (m_Shape != nullptr)
        SyncStaticPose();
}

void TerrainCollider::SyncStaticPose()
{
    const Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    PlaceShape(PhysicsKit::Pose{PhysicsKit::Quat{0.0f, 0.0f, 0.0f, 1.0f},
                                PhysicsKit::Vec3{position.x, position.y, position.z}},
               false);
}

void RegisterClassCallbacks_TerrainCollider()
{
    RegisterClassCallbacks(TerrainCollider::kClassID, &TerrainCollider::RegisterClass,
                           &InitializeTerrainColliderClass, nullptr, nullptr);
}
