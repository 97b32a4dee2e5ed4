#pragma once
// NavMeshAgent: the component that walks its game object over the scene's navigation mesh. While
// enabled it owns one agent of the manager's crowd, placed at its transform (less the base offset);
// SetDestination sends that agent on, and each frame the crowd's position and a yaw turned toward
// the velocity at "m_AngularSpeed" are written back to the transform. Main thread only.

#include <cstdint>

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

struct dtAgentParameters;
class dtAgentCrowd;

class NavMeshAgent : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(NavMeshAgent, Behaviour, 195)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    NavMeshAgent(MemoryLabel label, ObjectCreationMode mode);
    // Leaves the crowd and the manager's list if still in them.
    ~NavMeshAgent() override;

    void Reset() override;
    // A run-time add sizes the agent to its game object's renderer.
    void PostReset() override;
    void CheckConsistency() override;
    void AfterLoad(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // False, with an error, for an agent not in the crowd; false for a target that is not finite or
    // has no polygon within the crowd's search extents (recorded all the same, for the re-plan).
    bool SetDestination(const Vector3f& target);
    // +inf, with an error, for an agent not in the crowd.
    float GetRemainingDistance() const;
    void SetBaseOffset(float offset);
    // Radius, height and base offset from the game object's renderer bounds (in its local space):
    // the bounds' reach along x or z, twice their top, and their top; 0.5, 2 and 0 without bounds.
    void ResetToRendererBounds();
    // The clamps, then the parameters to the crowd agent (if there is one).
    void UpdateActiveAgentParameters();
    void FillCrowdAgentParams(dtAgentParameters& params) const;

    // The manager's calls: joining and leaving the crowd, a changed mesh, and the frame.
    void AddToCrowd();
    void RemoveFromCrowd();
    void OnNavMeshChanged();
    void UpdateState();
    void UpdateTransform(float dt);
    // The off-mesh connection the crowd agent traverses, 0 for none (and without a crowd agent).
    uint32_t GetOffMeshConnectionRef() const;
    void SetOffMeshConnectionRef(uint32_t ref);
    // The "OnTransformChanged" handler: a move from outside teleports the crowd agent, a turn drops
    // the cached yaw, a scale updates the parameters.
    void OnTransformChanged(uint32_t mask);

    bool IsInCrowd() const { return m_CrowdHandle != -1; }
    int GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int index) { m_ManagerIndex = index; }
    const Vector3f& GetDestination() const { return m_Destination; }
    const Vector3f& GetRequestedDestination() const { return m_RequestedDestination; }
    bool IsWithinStoppingDistance() const { return m_WithinStoppingDistance; }

    float m_Radius;
    float m_Speed;
    float m_Acceleration;
    int32_t avoidancePriority;
    float m_AngularSpeed; // degrees per second
    float m_StoppingDistance;
    bool m_AutoTraverseOffMeshLink;
    bool m_AutoBraking;
    bool m_AutoRepath;
    float m_Height;
    float m_BaseOffset;
    uint32_t m_WalkableMask;
    int32_t m_ObstacleAvoidanceType;

private:
    dtAgentCrowd* GetCrowd() const;
    // Where the crowd agent stands: the transform's world point of (0, -base offset, 0).
    Vector3f GetGroundPosition() const;
    // The transform moved, without notification, so that (0, -base offset, 0) lands on position.
    void PlaceTransformOn(const float* position);
    void UpdateRotation(float dt);

    int32_t m_CrowdHandle = -1;
    int m_ManagerIndex = -1;
    Vector3f m_Destination;
    Vector3f m_RequestedDestination;
    bool m_HasRequestedDestination = false;
    bool m_WithinStoppingDistance = false;
    uint32_t m_TargetPolygon = kNoTargetPolygon;
    float m_CachedYaw;

    static constexpr uint32_t kNoTargetPolygon = 0xffffffffu;
};

void RegisterClassCallbacks_NavMeshAgent();
