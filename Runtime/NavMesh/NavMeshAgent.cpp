/*
 * Ties a game object's transform to an agent in the crowd simulation. Settings go towards the
 * crowd: the fields are clamped, scaled by the transform and handed over as parameters. Movement
 * comes back: the crowd's position and velocity are written to the transform, while moves made by
 * others are passed on to the crowd. A crowd handle of -1 means the agent is not placed, and the
 * methods that need the crowd then leave it alone. The requested destination is kept apart from
 * the one snapped to the mesh, so that a path can be planned again after the mesh changes.
 */
#include "Runtime/NavMesh/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/NavMesh/Core/NavMeshQuery.h"
#include "Runtime/NavMesh/Crowd/Crowd.h"
#include "Runtime/NavMesh/NavMeshComponentValues.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(NavMeshAgent)

namespace
{
constexpr float kNavAgentMaximumSpeed = 1e15f;
// Squared, so the limit is a horizontal speed of about 0.032; below it the velocity gives no
// usable direction and the agent keeps its heading.
constexpr float kNavAgentTurnSpeedSquared = 0.001f;
// Marks the yaw cache as empty. Infinity equals itself, unlike NaN, so a plain == finds it.
constexpr float kNavAgentUnknownYaw = std::numeric_limits<float>::infinity();
constexpr float kNavAgentPi = 3.14159265358979323846f;

// Off while the agents write their own transforms back, so that they do not react to themselves.
bool s_NavMeshAgentsHandleTransformChanges = true;

// Not above 0 (or NaN) becomes 0.
float NavAgentPositiveOrZero(float value)
{
    return value > 0.0f ? value : 0.0f;
}

void OnNavMeshAgentTransformChanged(Object* receiver, int, MessageData& data)
{
    // The message's integer is the mask of what changed.
    if (s_NavMeshAgentsHandleTransformChanges)
        static_cast<NavMeshAgent*>(receiver)->OnTransformChanged(static_cast<uint32_t>(data.data));
}

void InitializeNavMeshAgentClass()
{
    if (MessageRegistry* registry = MessageRegistry::Get())
        registry->RegisterHandler(NavMeshAgent::kClassID, kMsgOnTransformChanged, &OnNavMeshAgentTransformChanged,
                                  kMessageParameterInteger);
}
} // namespace

NavMeshAgent::NavMeshAgent(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Infinity stands for no destination until AddToCrowd stores the agent's own position.
    m_Destination = m_RequestedDestination = Vector3f(inf, inf, inf);
    m_CachedYaw = kNavAgentUnknownYaw;
    Reset();
}

NavMeshAgent::~NavMeshAgent()
{
    // The manager and the crowd know this agent by index and handle, so both entries must go
    // before the object does.
    NavMeshAgent::RemoveFromManager();
}

// The order of these calls is the order of the stored fields.
template <class TransferFunction>
void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Radius);
    TRANSFER(m_Speed);
    TRANSFER(m_Acceleration);
    TRANSFER(avoidancePriority);
    TRANSFER(m_AngularSpeed);
    TRANSFER(m_StoppingDistance);
    TRANSFER(m_AutoTraverseOffMeshLink);
    TRANSFER(m_AutoBraking);
    TRANSFER(m_AutoRepath);
    // The flags above may end off an aligned offset, so the stream is aligned before the wider
    // fields that follow.
    transfer.Align();
    TRANSFER(m_Height);
    TRANSFER(m_BaseOffset);
    TRANSFER(m_WalkableMask);
    TRANSFER(m_ObstacleAvoidanceType);
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(NavMeshAgent)

void NavMeshAgent::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Speed = 3.5f;
    m_Acceleration = 8.0f;
    avoidancePriority = 50;
    m_AngularSpeed = 120.0f;
    m_StoppingDistance = 0.0f;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    // All bits are set, so the mask shuts out no layer.
    m_WalkableMask = 0xffffffffu;
    m_ObstacleAvoidanceType = 4;
    m_WithinStoppingDistance = false;
}

void NavMeshAgent::PostReset()
{
    Super::PostReset();
    ResetToRendererBounds();
}

void NavMeshAgent::ResetToRendererBounds()
{
    AABB bounds;
    if (FindNavMeshRendererBounds(*this, bounds))
    {
        // Sizes come from the upper corner of the bounds, measured from the origin. Bounds centred
        // on the origin with extents (0.4, 1, 0.3) give radius 0.4, height 2 and base offset 1,
        // which puts the ground point at the bottom.
        const Vector3f top = bounds.GetCenter() + bounds.GetExtent();
        m_Radius = std::max({top.x, top.z, kNavMeshMinimumSize});
        UpdateActiveAgentParameters();
        m_Height = std::max(2.0f * top.y, kNavMeshMinimumSize);
        UpdateActiveAgentParameters();
        // Goes through the setter because an agent already in the crowd must have its transform
        // moved to match the new offset.
        SetBaseOffset(top.y);
        return;
    }
    // Without renderer bounds the sizes go back to the values Reset gives.
    m_Radius = 0.5f;
    UpdateActiveAgentParameters();
    m_Height = 2.0f;
    UpdateActiveAgentParameters();
    SetBaseOffset(0.0f);
}

void NavMeshAgent::CheckConsistency()
{
    Super::CheckConsistency();
    m_Radius = AtLeastNavMeshMinimumSize(m_Radius);
    m_Height = AtLeastNavMeshMinimumSize(m_Height);
    // NaN is tested apart because std::clamp would return it unchanged.
    m_Speed = std::isnan(m_Speed) ? 0.0f : std::clamp(m_Speed, 0.0f, kNavAgentMaximumSpeed);
    // This and the next two fields have no upper limit, so infinity passes.
    m_Acceleration = NavAgentPositiveOrZero(m_Acceleration);
    m_AngularSpeed = NavAgentPositiveOrZero(m_AngularSpeed);
    m_StoppingDistance = NavAgentPositiveOrZero(m_StoppingDistance);
    // Keeps 99 - avoidancePriority, which the crowd receives, within 0 to 99.
    avoidancePriority = std::clamp(avoidancePriority, 0, 99);
    // The crowd knows presets 0 to 4 only; anything else would make every parameter update fail.
    m_ObstacleAvoidanceType = std::clamp(m_ObstacleAvoidanceType, 0, 4);
    // A stored offset that is not finite would place the crowd agent nowhere.
    if (!std::isfinite(m_BaseOffset))
        m_BaseOffset = 0.0f;
}

void NavMeshAgent::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Loaded values are clamped here even when the agent is not in a crowd, since the check runs
    // before the early return.
    UpdateActiveAgentParameters();
}

void NavMeshAgent::AddToManager()
{
    if (NavMeshManager* manager = GetNavMeshManager())
    {
        // The registration stands even when AddToCrowd fails, and OnNavMeshChanged can then try
        // the crowd again.
        manager->RegisterAgent(*this, m_ManagerIndex);
        AddToCrowd();
    }
}

void NavMeshAgent::RemoveFromManager()
{
    RemoveFromCrowd();
    if (NavMeshManager* manager = GetNavMeshManager(); manager != nullptr && m_ManagerIndex != -1)
        manager->UnregisterAgent(m_ManagerIndex);
    // Cleared even without a manager, so a second call, such as the destructor's, does nothing.
    m_ManagerIndex = -1;
}

dtAgentCrowd* NavMeshAgent::GetCrowd() const
{
    NavMeshManager* manager = GetNavMeshManager();
    return manager != nullptr ? manager->GetCrowd() : nullptr;
}

Vector3f NavMeshAgent::GetGroundPosition() const
{
    const Transform* transform = GetGameObject().FindTransform();
    // The offset is applied in local space, so scale and rotation count. An upright object at y 5
    // with y scale 2 and offset 1 has its ground point at y 3.
    return transform != nullptr ? transform->TransformPoint(Vector3f(0, -m_BaseOffset, 0)) : Vector3f(0, 0, 0);
}

void NavMeshAgent::PlaceTransformOn(const float* position)
{
    Transform* transform = GetGameObject().FindTransform();
    if (transform == nullptr)
        return;
    Vector3f placed;
    // The reverse of GetGroundPosition: it finds where the transform must be for its ground point
    // to fall on position.
    transform->ComputePositionForLocalPoint(placed, Vector3f(position[0], position[1], position[2]),
                                            Vector3f(0, -m_BaseOffset, 0));
    // No message is sent here; UpdateTransform sends one for position and rotation together.
    transform->SetPositionWithoutNotify(placed);
}

void NavMeshAgent::FillCrowdAgentParams(dtAgentParameters& params) const
{
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().FindTransform() : nullptr;
    const Vector3f scale = transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
    params = {};
    // The agent is round, so the larger horizontal scale decides, and mirrored axes count by size:
    // radius 0.5 with scale x 2 and z -3 gives 1.5.
    params.radius = AtLeastNavMeshMinimumSize(m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.z)));
    params.height = AtLeastNavMeshMinimumSize(m_Height * std::fabs(scale.y));
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    // The scale is turned round for the crowd: 0 becomes 99, 50 becomes 49 and 99 becomes 0.
    params.priority = 99 - avoidancePriority;
    // Avoidance type 0 switches avoidance off through the flag, not just through the preset below.
    params.updateFlags = static_cast<uint8_t>((m_ObstacleAvoidanceType != 0 ? DT_CROWD_OBSTACLE_AVOIDANCE : 0) |
                                              (m_AutoTraverseOffMeshLink ? DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK : 0) |
                                              (m_AutoBraking ? DT_CROWD_AUTO_BRAKING : 0));
    params.avoidanceType = static_cast<uint8_t>(m_ObstacleAvoidanceType);
    params.walkableMask = m_WalkableMask;
}

void NavMeshAgent::UpdateActiveAgentParameters()
{
    // Runs before the early return so that the fields are valid even while the agent is outside
    // the crowd.
    CheckConsistency();
    dtAgentCrowd* crowd = GetCrowd();
    if (crowd == nullptr || m_CrowdHandle == -1)
        return;
    dtAgentParameters params;
    FillCrowdAgentParams(params);
    crowd->updateAgentParameters(m_CrowdHandle, params);
}

void NavMeshAgent::AddToCrowd()
{
    // An agent that already has a handle is left as it is, so repeated calls cannot add it twice.
    if (!IsWorldPlaying() || m_CrowdHandle != -1)
        return;
    NavMeshManager* manager = GetNavMeshManager();
    if (manager == nullptr || !manager->HasNavMesh())
    {
        WarningStringObject("Failed to create agent because there is no valid NavMesh", GetInstanceID());
        return;
    }
    dtAgentCrowd& crowd = *manager->GetCrowd();
    const Vector3f position = GetGroundPosition();
    dtAgentParameters params;
    FillCrowdAgentParams(params);
    // The finite test comes first, so addAgent never receives a bad position. After either failure
    // the handle is put back to -1, which the other methods test.
    if (!IsFiniteNavMeshPoint(position) || !crowd.addAgent(m_CrowdHandle, &position.x, params))
    {
        m_CrowdHandle = -1;
        WarningStringObject("Failed to create agent because it is not close enough to the NavMesh", GetInstanceID());
        return;
    }
    const dtAgentRecord& agent = *crowd.getAgent(m_CrowdHandle);
    // The agent starts with its own place as its target. m_HasRequestedDestination is not set
    // here, so this alone starts no re-planning.
    m_TargetPolygon = agent.corridor.getFirstPoly();
    const float* at = agent.corridor.getPos();
    m_Destination = m_RequestedDestination = Vector3f(at[0], at[1], at[2]);
    m_CachedYaw = kNavAgentUnknownYaw;
    float costs[NavMeshLayers::kLayerCount];
    const NavMeshLayers* layers = GetNavMeshLayers();
    // Without the layer settings each layer costs 1, which favours none.
    for (uint32_t layer = 0; layer < NavMeshLayers::kLayerCount; ++layer)
        costs[layer] = layers != nullptr ? layers->GetLayerCost(layer) : 1.0f;
    crowd.setAreaCosts(m_CrowdHandle, costs, static_cast<int>(NavMeshLayers::kLayerCount));
}

void NavMeshAgent::RemoveFromCrowd()
{
    if (m_CrowdHandle == -1)
        return;
    if (dtAgentCrowd* crowd = GetCrowd())
        crowd->removeAgent(m_CrowdHandle);
    m_CrowdHandle = -1;
    // The polygon was this crowd agent's target, so it is forgotten along with the handle.
    m_TargetPolygon = kNoTargetPolygon;
}

bool NavMeshAgent::SetDestination(const Vector3f& target)
{
    dtAgentCrowd* crowd = GetCrowd();
    if (crowd == nullptr || m_CrowdHandle == -1)
    {
        ErrorStringObject("\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh.",
                          GetInstanceID());
        return false;
    }
    // A point that is not finite would reach the search: refused, and not recorded for the re-plan.
    if (!IsFiniteNavMeshPoint(target))
        return false;
    // Recorded before the search, so a target that finds no polygon now can still be tried again
    // by UpdateState or OnNavMeshChanged.
    m_RequestedDestination = target;
    m_HasRequestedDestination = true;
    dtPolyRef polygon = 0;
    float snapped[3];
    // The agent's own filter is used, so the target snaps to a polygon this agent may walk on.
    crowd->getNavMeshQuery()->findNearestPoly(&target.x, crowd->getQueryExtents(), crowd->getAgentFilter(m_CrowdHandle),
                                              &polygon, snapped);
    if (polygon == 0)
        return false;
    const dtAgentRecord& agent = *crowd->getAgent(m_CrowdHandle);
    // A new polygon or a stale corridor needs a full path request. A target that moves within the
    // same polygon only shifts the end of the present path, which spares a search when the target
    // is followed closely.
    if (m_TargetPolygon == kNoTargetPolygon || m_TargetPolygon != polygon || agent.corridor.isStale())
    {
        if (!crowd->requestMoveTarget(m_CrowdHandle, polygon, snapped))
            return false;
        m_TargetPolygon = polygon;
    }
    else if (!crowd->adjustMoveTarget(m_CrowdHandle, m_TargetPolygon, snapped))
        return false;
    // Reached only once the crowd has accepted the target, so a failed call keeps the previous
    // destination.
    m_Destination = Vector3f(snapped[0], snapped[1], snapped[2]);
    return true;
}

float NavMeshAgent::GetRemainingDistance() const
{
    const dtAgentCrowd* crowd = GetCrowd();
    if (crowd == nullptr || m_CrowdHandle == -1)
    {
        ErrorStringObject(
            "\"GetRemainingDistance\" can only be called on an active agent that has been placed on a NavMesh.",
            GetInstanceID());
        // Infinity is never less than a stopping distance, so a caller comparing the two does not
        // take the agent as arrived.
        return std::numeric_limits<float>::infinity();
    }
    return crowd->getRemainingDistance(m_CrowdHandle);
}

void NavMeshAgent::SetBaseOffset(float offset)
{
    if (!std::isfinite(offset))
        return;
    // Stored even outside the crowd, where AddToCrowd later uses it to find the ground point.
    m_BaseOffset = offset;
    const dtAgentCrowd* crowd = GetCrowd();
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().FindTransform() : nullptr;
    if (crowd == nullptr || m_CrowdHandle == -1 || transform == nullptr)
        return;
    // The crowd agent stays where it is and the object moves around it: at scale 1, raising the
    // offset from 0 to 1 lifts an upright object by 1.
    const float* at = crowd->getAgent(m_CrowdHandle)->position;
    transform->MoveLocalPointTo(Vector3f(at[0], at[1], at[2]), Vector3f(0, -m_BaseOffset, 0));
}

void NavMeshAgent::OnNavMeshChanged()
{
    dtAgentCrowd* crowd = GetCrowd();
    if (m_CrowdHandle == -1 || crowd == nullptr)
    {
        AddToCrowd();
        return;
    }
    // Polygon references belong to the mesh they came from. Forgetting this one makes the
    // SetDestination below ask for a new path instead of adjusting the old one.
    m_TargetPolygon = kNoTargetPolygon;
    if (!crowd->replaceAgent(m_CrowdHandle))
    {
        // An agent that cannot be put on the new mesh leaves the crowd; a later mesh change then
        // goes through AddToCrowd above.
        RemoveFromCrowd();
        return;
    }
    if (m_AutoRepath && m_HasRequestedDestination)
        SetDestination(m_RequestedDestination);
}

void NavMeshAgent::UpdateState()
{
    dtAgentCrowd* crowd = GetCrowd();
    if (crowd == nullptr || m_CrowdHandle == -1)
        return;
    const float remaining = GetRemainingDistance();
    const dtAgentRecord& agent = *crowd->getAgent(m_CrowdHandle);
    // A walking agent counts as under way only while corners lie ahead; on a link or waiting it
    // counts without them. This keeps an agent with no path from being reported as within its
    // stopping distance.
    const bool activeTarget =
        m_TargetPolygon != kNoTargetPolygon &&
        (agent.state == DT_CROWDAGENT_STATE_OFFMESH || agent.state == DT_CROWDAGENT_STATE_WAITING ||
         (agent.state == DT_CROWDAGENT_STATE_WALKING && agent.cornerCount > 0));
    // The comparison is strict, so with a stopping distance of 0 a remaining distance of 0 does
    // not stop the agent here.
    m_WithinStoppingDistance = remaining < m_StoppingDistance && activeTarget;
    if (m_WithinStoppingDistance)
        crowd->stopAgent(m_CrowdHandle);
    else
        crowd->resumeAgent(m_CrowdHandle);
    if (!m_AutoRepath || !m_HasRequestedDestination)
        return;
    const bool lost = !agent.corridor.isValid();
    // A partial path that has gone stale is still followed to its end before planning again: with
    // radius 0.5 the agent carries on at 3 units left and re-plans at 0.4. On a link it waits
    // until the crossing is over.
    const bool stalePartial = agent.state != DT_CROWDAGENT_STATE_OFFMESH && agent.corridor.isPartial() &&
                              agent.corridor.isStale() && remaining <= agent.params.radius;
    if (lost || stalePartial)
    {
        // With no known polygon, SetDestination makes a full request even if the target snaps to
        // the same polygon as before.
        m_TargetPolygon = kNoTargetPolygon;
        SetDestination(m_RequestedDestination);
    }
}

void NavMeshAgent::UpdateTransform(float dt)
{
    dtAgentCrowd* crowd = GetCrowd();
    Transform* transform = GetGameObject().FindTransform();
    if (crowd == nullptr || m_CrowdHandle == -1 || transform == nullptr)
        return;
    // Position and rotation are both written silently first, so listeners see the finished pose in
    // a single message.
    PlaceTransformOn(crowd->getAgent(m_CrowdHandle)->position);
    UpdateRotation(dt);
    // With the flag on, the message below would come back to OnTransformChanged, which would set
    // the crowd position again and empty the yaw cache on each update.
    s_NavMeshAgentsHandleTransformChanges = false;
    transform->SendTransformChanged(kPositionChanged | kRotationChanged);
    s_NavMeshAgentsHandleTransformChanges = true;
}

// The caller must have checked the crowd, the handle and the transform, as UpdateTransform does;
// they are used here without a test.
void NavMeshAgent::UpdateRotation(float dt)
{
    Transform* transform = GetGameObject().FindTransform();
    const dtAgentRecord* agent = GetCrowd()->getAgent(m_CrowdHandle);
    // The yaw is read from the transform once and then carried in the cache, in radians, until
    // something else rotates the object.
    if (m_CachedYaw == kNavAgentUnknownYaw)
    {
        Vector3f euler(0, 0, 0);
        QuaternionToEuler(transform->GetRotation(), euler);
        m_CachedYaw = euler.y;
    }
    const float vx = agent->velocity[0], vz = agent->velocity[2];
    const float speedSquared = vx * vx + vz * vz;
    if (speedSquared > kNavAgentTurnSpeedSquared)
    {
        const float twoPi = 2.0f * kNavAgentPi;
        // With x as the first argument, yaw 0 faces +z and a quarter turn faces +x.
        float delta = std::atan2(vx, vz) - m_CachedYaw;
        // Brings the difference into 0 to a full turn, and the next test into plus or minus half a
        // turn, so the agent turns the short way. In degrees, from 170 to -170 gives -340, then
        // 20.
        delta -= std::floor(delta / twoPi) * twoPi;
        if (delta > kNavAgentPi)
            delta -= twoPi;
        // The angular speed is in degrees per second: 120 becomes about 2.09 radians.
        const float maxTurn = m_AngularSpeed / 360.0f * twoPi;
        // The turn slows as it nears the heading, and less so at higher speed. At speed 3.5 with
        // 0.1 radians left the rate is 0.45 per second, so a dt of 0.02 turns 0.009.
        const float step = dt * std::min(maxTurn, std::fabs(delta) * (std::sqrt(speedSquared) + 1.0f));
        // Limited to the angle left, so a long dt cannot carry the turn past the heading.
        m_CachedYaw += std::copysign(std::min(step, std::fabs(delta)), delta);
    }
    // Built from the yaw alone, so any pitch or roll on the transform is dropped, even while the
    // agent stands still.
    transform->SetRotationWithoutNotify(AxisAngleToQuaternion(Vector3f(0, 1, 0), m_CachedYaw));
}

uint32_t NavMeshAgent::GetOffMeshConnectionRef() const
{
    const dtAgentCrowd* crowd = GetCrowd();
    const dtLinkTraversal* traversal = crowd != nullptr && m_CrowdHandle != -1 ? crowd->getLinkTraversal(m_CrowdHandle)
                                                                               : nullptr;
    // 0 means that no link is being crossed, or that the agent is not in the crowd.
    return traversal != nullptr ? traversal->link : 0;
}

void NavMeshAgent::SetOffMeshConnectionRef(uint32_t ref)
{
    if (dtAgentCrowd* crowd = GetCrowd(); crowd != nullptr && m_CrowdHandle != -1)
        crowd->setTraversedLink(m_CrowdHandle, ref);
}

void NavMeshAgent::OnTransformChanged(uint32_t mask)
{
    dtAgentCrowd* crowd = GetCrowd();
    if (crowd == nullptr || m_CrowdHandle == -1)
        return;
    if ((mask & kPositionChanged) != 0)
    {
        // The crowd works with the ground point, not the transform's own position, so the base
        // offset is taken off first.
        const Vector3f position = GetGroundPosition();
        if (IsFiniteNavMeshPoint(position))
            crowd->setAgentPosition(m_CrowdHandle, &position.x);
    }
    // The next UpdateRotation reads the new yaw from the transform; otherwise it would turn the
    // object back to the cached one.
    if ((mask & kRotationChanged) != 0)
        m_CachedYaw = kNavAgentUnknownYaw;
    // The crowd's radius and height include the scale, so they have to be worked out again.
    if ((mask & kScaleChanged) != 0)
        UpdateActiveAgentParameters();
}

void RegisterClassCallbacks_NavMeshAgent()
{
    // The initializer is passed as a callback; it registers the handler that brings transform
    // changes to the agents.
    RegisterClassCallbacks(NavMeshAgent::kClassID, &NavMeshAgent::RegisterClass, &InitializeNavMeshAgentClass,
                           nullptr, nullptr);
}
