#pragma once
// NavMeshObstacle: an object agents must not walk through. While enabled and not carving it is a
// cylinder of the manager's crowd, scaled by its transform, whose position follows the transform
// and whose velocity follows the rigid body's "OnDidVelocityChange". With "m_Carve" it is a record of
// the manager's TileCarver instead (never both): it hands out its box and tells when a move, turn or
// scale is large enough (past "m_MoveThreshold") to cut again.

#include <cstdint>

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

class Transform;

// What carving cuts: the box of half-size extents in the obstacle's local space.
struct CarveShape
{
    Matrix4x4f localToWorld;
    Vector3f extents;
};

class NavMeshObstacle : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(NavMeshObstacle, Behaviour, 208)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    // The change flags: what moved since the last carve, and the update forced after (re)joining.
    static constexpr uint8_t kPositionChangedFlag = 1;
    static constexpr uint8_t kRotationChangedFlag = 2;
    static constexpr uint8_t kScaleChangedFlag = 4;
    static constexpr uint8_t kForcedUpdateFlag = 8;

    NavMeshObstacle(MemoryLabel label, ObjectCreationMode mode);
    // Leaves the crowd and the manager's list if still in them.
    ~NavMeshObstacle() override;

    void Reset() override;
    // A run-time add sizes the obstacle to its game object's renderer.
    void PostReset() override;
    void CheckConsistency() override;
    void AfterLoad(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // Asks the physics layer for "OnDidVelocityChange" after each step.
    uint32_t GetSupportedMessages() override;

    // max(value, 1e-5), and the crowd cylinder follows.
    void SetRadius(float radius);
    void SetHeight(float height);
    // Radius and height from the game object's renderer bounds (in its local space): the bounds'
    // reach along x or z and twice their top; 0.5 and 2 without bounds.
    void ResetToRendererBounds();
    // The cylinder the crowd gets: the radius by the larger of |scale x| and |scale z|, the height by
    // |scale y|.
    float GetScaledRadius() const;
    float GetScaledHeight() const;

    // The manager's calls.
    void AddToCrowd();
    void RemoveFromCrowd();
    void OnNavMeshChanged();
    void UpdateCarveRegistration();

    // Whether carving must cut again; GetCarveData takes the snapshot that later changes are measured
    // against and clears the change flags. False for an obstacle whose transform is not finite.
    bool NeedsCarveUpdate() const;
    bool GetCarveData(CarveShape& shape);

    void OnTransformChanged(uint32_t mask);
    void OnDidVelocityChange(const Vector3f& velocity);

    bool IsInCrowd() const { return m_CrowdHandle != -1; }
    int32_t GetCrowdHandle() const { return m_CrowdHandle; }
    int GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int index) { m_ManagerIndex = index; }
    // The obstacle's record in the manager's TileCarver, -1 while it does not carve.
    int GetCarvingIndex() const { return m_CarvingIndex; }
    void SetCarvingIndex(int index) { m_CarvingIndex = index; }
    bool IsCarving() const { return m_CarvingIndex != -1; }
    uint8_t GetChangeFlags() const { return m_ChangeFlags; }
    const Vector3f& GetVelocity() const { return m_Velocity; }

    float m_Radius;
    float m_Height;
    float m_MoveThreshold;
    bool m_Carve;

private:
    Transform* FindObstacleTransform() const;
    // The position and the scaled cylinder into the crowd record (with a crowd obstacle).
    void WriteCrowdPosition();
    void WriteCrowdShape();
    // The renderer's extents when the game object has a renderer, else (radius, height, radius).
    Vector3f GetCarveExtents() const;

    int32_t m_CrowdHandle = -1;
    int m_ManagerIndex = -1;
    int m_CarvingIndex = -1;
    Vector3f m_Velocity;
    uint8_t m_ChangeFlags = kForcedUpdateFlag;
    Vector3f m_LastCarvePosition;
    Quaternionf m_LastCarveRotation;
    Vector3f m_LastCarveScale;
    float m_LastCarveExtentsSqr = 0.0f;
};

void RegisterClassCallbacks_NavMeshObstacle();
