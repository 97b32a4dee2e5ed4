/*
 * Represents an obstacle either as a cylinder in the crowd or as a box cut into the mesh by the
 * tile carver, and moves it between the two as m_Carve and the carver's existence allow. Transform
 * messages update the crowd record at once but only raise flags for carving. NeedsCarveUpdate
 * weighs those flags against the state saved at the last carve, and GetCarveData saves a new state
 * and clears them. A handle or index of -1 means the obstacle is not held in that place.
 */
#include "Runtime/NavMesh/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>

#include "Runtime/NavMesh/Carving/TileCarver.h"
#include "Runtime/NavMesh/Crowd/Crowd.h"
#include "Runtime/NavMesh/NavMeshComponentValues.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(NavMeshObstacle)

namespace
{
// The supported-messages bit for which the physics layer sends "OnDidVelocityChange".
constexpr uint32_t kNavObstacleWantsVelocityChanges = 32;

void OnNavMeshObstacleTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<NavMeshObstacle*>(receiver)->OnTransformChanged(static_cast<uint32_t>(data.data));
}

// The message carries the address of a vector, and 0 means there is none. The handler copies the
// value, so the pointer is not kept beyond the call.
void OnNavMeshObstacleVelocityChanged(Object* receiver, int, MessageData& data)
{
    if (data.data != 0)
        static_cast<NavMeshObstacle*>(receiver)->OnDidVelocityChange(*reinterpret_cast<const Vector3f*>(data.data));
}

void InitializeNavMeshObstacleClass()
{
    if (MessageRegistry* registry = MessageRegistry::Get())
    {
        registry->RegisterHandler(NavMeshObstacle::kClassID, kMsgOnTransformChanged, &OnNavMeshObstacleTransformChanged,
                                  kMessageParameterInteger);
        registry->RegisterHandler(NavMeshObstacle::kClassID, kMsgOnDidVelocityChange,
                                  &OnNavMeshObstacleVelocityChanged, kMessageParameterVelocity);
    }
}

// Null without a manager or before a usable mesh is loaded, so each caller tests the result as
// well as its own handle.
dtAgentCrowd* NavObstacleCrowd()
{
    NavMeshManager* manager = GetNavMeshManager();
    return manager != nullptr ? manager->GetCrowd() : nullptr;
}
} // namespace

NavMeshObstacle::NavMeshObstacle(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Velocity(0, 0, 0), m_LastCarvePosition(0, 0, 0), m_LastCarveRotation(0, 0, 0, 1),
      m_LastCarveScale(1, 1, 1)
{
    // Gives the stored fields their defaults. Inside a constructor this call runs this class's
    // Reset, never an override.
    Reset();
}

NavMeshObstacle::~NavMeshObstacle()
{
    // Named with its class because virtual dispatch in a destructor stops here anyway. After an
    // earlier removal the crowd handle and list index are -1, so those steps do nothing.
    NavMeshObstacle::RemoveFromManager();
}

template <class TransferFunction>
void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    // Only the authored values are stored; handles, change flags and the last carve belong to the
    // running scene.
    Super::Transfer(transfer);
    TRANSFER(m_Radius);
    TRANSFER(m_Height);
    TRANSFER(m_MoveThreshold);
    TRANSFER(m_Carve);
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(NavMeshObstacle)

void NavMeshObstacle::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_MoveThreshold = 0.0f;
    m_Carve = false;
}

void NavMeshObstacle::PostReset()
{
    Super::PostReset();
    ResetToRendererBounds();
}

void NavMeshObstacle::ResetToRendererBounds()
{
    AABB bounds;
    if (FindNavMeshRendererBounds(*this, bounds))
    {
        // For a shape centred on its origin, twice the top is the full height: extents of (0.5, 1,
        // 0.3) give a radius of 0.5 and a height of 2. A top at or below 0 is raised to the
        // minimum size by the setters.
        const Vector3f top = bounds.GetCenter() + bounds.GetExtent();
        SetRadius(std::max(top.x, top.z));
        SetHeight(2.0f * top.y);
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
}

void NavMeshObstacle::CheckConsistency()
{
    Super::CheckConsistency();
    m_Radius = AtLeastNavMeshMinimumSize(m_Radius);
    m_Height = AtLeastNavMeshMinimumSize(m_Height);
    // Not above 0 (or NaN) becomes 0; an infinite threshold would never carve again.
    m_MoveThreshold = m_MoveThreshold > 0.0f && std::isfinite(m_MoveThreshold) ? m_MoveThreshold : 0.0f;
}

void NavMeshObstacle::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // An object loaded while not registered must not enter the carver. The two writes below need
    // no such test, since they do nothing without a crowd handle.
    if (m_ManagerIndex != -1)
        UpdateCarveRegistration();
    WriteCrowdPosition();
    WriteCrowdShape();
}

void NavMeshObstacle::AddToManager()
{
    if (NavMeshManager* manager = GetNavMeshManager())
    {
        manager->RegisterObstacle(*this, m_ManagerIndex);
        // Joins the crowd first; the next call then takes a carving obstacle out again if the
        // carver exists, and otherwise leaves it there as a cylinder.
        AddToCrowd();
        UpdateCarveRegistration();
    }
}

void NavMeshObstacle::RemoveFromManager()
{
    RemoveFromCrowd();
    NavMeshManager* manager = GetNavMeshManager();
    if (manager != nullptr && m_ManagerIndex != -1)
        manager->UnregisterObstacle(m_ManagerIndex);
    // Also covers the case where the manager is already gone and nothing could reset the index.
    m_ManagerIndex = -1;
    if (TileCarver* carver = manager != nullptr ? manager->GetTileCarver() : nullptr; carver != nullptr && IsCarving())
        carver->RemoveObstacle(m_CarvingIndex);
    m_CarvingIndex = -1;
}

uint32_t NavMeshObstacle::GetSupportedMessages()
{
    // The base class's bits are kept; the added one asks for the velocity messages that
    // OnDidVelocityChange handles.
    return Super::GetSupportedMessages() | kNavObstacleWantsVelocityChanges;
}

Transform* NavMeshObstacle::FindObstacleTransform() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->FindTransform() : nullptr;
}

float NavMeshObstacle::GetScaledRadius() const
{
    const Transform* transform = FindObstacleTransform();
    const Vector3f scale = transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
    // A mirrored object has a negative scale, hence the absolute values. The wider axis wins so
    // that the circle covers both: a scale of (-2, 1, 1.5) with a radius of 0.5 gives 1.
    return std::max(std::fabs(scale.x), std::fabs(scale.z)) * m_Radius;
}

float NavMeshObstacle::GetScaledHeight() const
{
    const Transform* transform = FindObstacleTransform();
    const Vector3f scale = transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
    return std::fabs(scale.y) * m_Height;
}

void NavMeshObstacle::SetRadius(float radius)
{
    m_Radius = AtLeastNavMeshMinimumSize(radius);
    WriteCrowdShape();
}

void NavMeshObstacle::SetHeight(float height)
{
    m_Height = AtLeastNavMeshMinimumSize(height);
    WriteCrowdShape();
}

// The crowd refuses values that are not finite: the record keeps its last good ones.
void NavMeshObstacle::WriteCrowdPosition()
{
    dtAgentCrowd* crowd = NavObstacleCrowd();
    const Transform* transform = FindObstacleTransform();
    if (crowd == nullptr || m_CrowdHandle == -1 || transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    crowd->setObstaclePosition(m_CrowdHandle, &position.x);
}

void NavMeshObstacle::WriteCrowdShape()
{
    if (dtAgentCrowd* crowd = NavObstacleCrowd(); crowd != nullptr && m_CrowdHandle != -1)
        crowd->setObstacleShape(m_CrowdHandle, GetScaledRadius(), GetScaledHeight());
}

void NavMeshObstacle::AddToCrowd()
{
    NavMeshManager* manager = GetNavMeshManager();
    // Crowd records exist only in play and never beside a carving registration. The HasNavMesh
    // test also guarantees that GetCrowd is not null below.
    if (!IsWorldPlaying() || m_CrowdHandle != -1 || IsCarving() || manager == nullptr || !manager->HasNavMesh())
        return;
    if (!manager->GetCrowd()->addObstacle(m_CrowdHandle))
    {
        // addObstacle is given the handle itself, so a refusal puts it back to -1, which the other
        // methods read as no record.
        m_CrowdHandle = -1;
        return;
    }
    WriteCrowdPosition();
    WriteCrowdShape();
}

void NavMeshObstacle::RemoveFromCrowd()
{
    if (m_CrowdHandle == -1)
        return;
    if (dtAgentCrowd* crowd = NavObstacleCrowd())
        crowd->removeObstacle(m_CrowdHandle);
    // Cleared even when the crowd is gone, or the old number could name another record in a later
    // crowd.
    m_CrowdHandle = -1;
}

// Until the manager's carver exists (the first mesh load) a carving obstacle stays a crowd cylinder.
void NavMeshObstacle::UpdateCarveRegistration()
{
    NavMeshManager* manager = GetNavMeshManager();
    if (TileCarver* carver = manager != nullptr ? manager->GetTileCarver() : nullptr)
    {
        if (m_Carve && !IsCarving())
        {
            carver->AddObstacle(*this, m_CarvingIndex);
            RemoveFromCrowd();
        }
        else if (!m_Carve && IsCarving())
        {
            // The carver lets go first, because AddToCrowd turns away an obstacle that is still
            // carving.
            carver->RemoveObstacle(m_CarvingIndex);
            AddToCrowd();
        }
    }
    // Raised even if nothing switched, so the next check skips the thresholds; the last carve may
    // not match the current shape or mesh.
    m_ChangeFlags |= kForcedUpdateFlag;
}

// A load also moves an obstacle that asked to carve before the carver existed over to carving.
void NavMeshObstacle::OnNavMeshChanged()
{
    // Runs before the crowd is tried, so that an obstacle taken over by the carver is then refused
    // by AddToCrowd.
    if (m_ManagerIndex != -1)
        UpdateCarveRegistration();
    if (m_CrowdHandle == -1)
        AddToCrowd();
    m_ChangeFlags |= kForcedUpdateFlag;
}

void NavMeshObstacle::OnTransformChanged(uint32_t mask)
{
    // Flags add up until the next carve, so several small changes are judged together. A rotation
    // reaches only the carver, as the crowd record takes just a position, a radius and a height.
    if ((mask & kPositionChanged) != 0)
        m_ChangeFlags |= kPositionChangedFlag;
    if ((mask & kRotationChanged) != 0)
        m_ChangeFlags |= kRotationChangedFlag;
    if ((mask & kScaleChanged) != 0)
        m_ChangeFlags |= kScaleChangedFlag;
    if ((mask & kPositionChanged) != 0)
        WriteCrowdPosition();
    if ((mask & kScaleChanged) != 0)
        WriteCrowdShape();
}

void NavMeshObstacle::OnDidVelocityChange(const Vector3f& velocity)
{
    // A velocity that is not finite is dropped, and the last good one stays in force.
    if (!IsFiniteNavMeshPoint(velocity))
        return;
    m_Velocity = velocity;
    if (dtAgentCrowd* crowd = NavObstacleCrowd(); crowd != nullptr && m_CrowdHandle != -1)
        crowd->setObstacleVelocity(m_CrowdHandle, &m_Velocity.x);
}

bool NavMeshObstacle::NeedsCarveUpdate() const
{
    const Transform* transform = FindObstacleTransform();
    if (m_ChangeFlags == 0 || transform == nullptr)
        return false;
    const Vector3f position = transform->GetPosition();
    const Vector3f scale = transform->GetLossyScale();
    // The flags are left set, so the update stays pending until the transform is finite again.
    if (!IsFiniteNavMeshPoint(position) || !IsFiniteNavMeshPoint(scale))
        return false;
    if ((m_ChangeFlags & kForcedUpdateFlag) != 0)
        return true;
    // Compared as squares: with a threshold of 0.5, a move of 0.4 gives 0.16 against 0.25 and
    // waits, while 0.6 gives 0.36 and carves. Distance is taken from the last carve, not the last
    // frame, so a slow drift gets there in the end.
    const float thresholdSqr = m_MoveThreshold * m_MoveThreshold;
    if ((m_ChangeFlags & kPositionChangedFlag) != 0 && SqrMagnitude(position - m_LastCarvePosition) > thresholdSqr)
        return true;
    if ((m_ChangeFlags & kRotationChangedFlag) != 0)
    {
        // A turn counts for more on a larger box. An angle of 0.1 with squared extents of 2 and a
        // scale of (1, 1, 1) gives 0.01 * 2 * 3 = 0.06, which passes a threshold of 0.2 (0.04
        // squared).
        const float angle = QuaternionAngle(m_LastCarveRotation, transform->GetRotation());
        if (angle * angle * m_LastCarveExtentsSqr * SqrMagnitude(m_LastCarveScale) > thresholdSqr)
            return true;
    }
    if ((m_ChangeFlags & kScaleChangedFlag) != 0 &&
        m_LastCarveExtentsSqr * SqrMagnitude(m_LastCarveScale - scale) > thresholdSqr)
        return true;
    return false;
}

// Extents in local space, without the object's scale, which reaches the carver through the matrix
// in GetCarveData.
Vector3f NavMeshObstacle::GetCarveExtents() const
{
    AABB bounds;
    if (FindNavMeshRendererBounds(*this, bounds))
        return bounds.GetExtent();
    return Vector3f(m_Radius, m_Height, m_Radius);
}

bool NavMeshObstacle::GetCarveData(CarveShape& shape)
{
    const Transform* transform = FindObstacleTransform();
    if (transform == nullptr)
        return false;
    transform->GetLocalToWorldMatrix(shape.localToWorld);
    shape.extents = GetCarveExtents();
    // Saves the state that NeedsCarveUpdate measures from, so calling this counts as a carve. The
    // flags are cleared even if the box is then refused as not finite, and another attempt waits
    // for a new change.
    m_LastCarvePosition = transform->GetPosition();
    m_LastCarveRotation = transform->GetRotation();
    m_LastCarveScale = transform->GetLossyScale();
    m_LastCarveExtentsSqr = SqrMagnitude(shape.extents);
    m_ChangeFlags = 0;
    // A box that is not finite cuts nothing.
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(shape.localToWorld.m_Data[i]))
            return false;
    return IsFiniteNavMeshPoint(shape.extents);
}

void RegisterClassCallbacks_NavMeshObstacle()
{
    // The initialise callback installs the two message handlers for this class ID.
    RegisterClassCallbacks(NavMeshObstacle::kClassID, &NavMeshObstacle::RegisterClass,
                           &InitializeNavMeshObstacleClass, nullptr, nullptr);
}
