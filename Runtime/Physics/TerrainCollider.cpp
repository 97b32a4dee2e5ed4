#include "Runtime/Physics/TerrainCollider.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ITerrainManager.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"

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

TerrainCollider::~TerrainCollider()
{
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
    m_TerrainData = PPtr<Object>(instanceID);
    Create(nullptr);
}

void TerrainCollider::Create(Rigidbody* ignore)
{
    Cleanup();
    const Object* data = m_TerrainData;
    ITerrainManager* terrains = GetITerrainManager();
    if (data == nullptr || terrains == nullptr)
        return;
    PhysicsKit::HeightField* field = terrains->GetHeightField(data);
    if (field == nullptr || field->GetNbRows() < 2 || field->GetNbColumns() < 2)
        return;
    const Vector3f size = terrains->GetTerrainSize(data);
    PhysicsKit::HeightFieldShapeDesc desc;
    desc.heightField = field;
    desc.heightScale = size.y / kMaxSampleValue;
    desc.rowScale = size.x / static_cast<float>(field->GetNbRows() - 1);
    desc.columnScale = size.z / static_cast<float>(field->GetNbColumns() - 1);
    desc.materialIndexHighBits =
        static_cast<uint16_t>(terrains->GetMaterialIndex(data) & ~kSampleMaterialBits);
    desc.holeMaterial = 1;
    desc.meshFlags = PhysicsKit::kMeshSmoothSphereCollisions;
    if (!CreateWithShape(desc, true, ignore) || m_Shape == nullptr)
        return;
    terrains->LinkCollider(data, this);
    m_LinkedTerrainData = data->GetInstanceID();
}

void TerrainCollider::Cleanup()
{
    Super::Cleanup();
    Unlink();
}

void TerrainCollider::Unlink()
{
    if (m_LinkedTerrainData == 0)
        return;
    const int32_t linked = m_LinkedTerrainData;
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
