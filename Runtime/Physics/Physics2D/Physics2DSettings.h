#pragma once
// Physics2DSettings: the project-wide configuration of the 2D layer (gravity, default material,
// solver iterations and tuning, query switches, the contact-callback switch, the layer collision
// matrix). Its class initialisation brings the 2D layer up.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/Vector2.h"

#include <cstdint>
#include <vector>

class PhysicsMaterial2D;

class Physics2DSettings : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(Physics2DSettings, GlobalGameManager, 19)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    Physics2DSettings(MemoryLabel label, ObjectCreationMode mode);

    void AfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;

    // Whether layers a and b pass through each other: either row clearing the other's bit ignores
    // the pair, so the answer does not depend on which fixture Box2D puts first. Layers outside 0 to
    // 31 log an error and count as colliding.
    bool GetIgnoreLayerCollision(int a, int b) const;
    void SetIgnoreLayerCollision(int a, int b, bool ignore);
    void ApplyGravity();
    // Box2D 2.4 compiles its tuning in; only the restitution threshold is per fixture, the rest are
    // stored and reported as they were given.
    void ApplySolverSettings();

    const Vector2f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector2f& gravity) { m_Gravity = gravity; }
    PPtr<PhysicsMaterial2D> GetDefaultMaterial() const { return m_DefaultMaterial; }
    void SetDefaultMaterial(PPtr<PhysicsMaterial2D> material) { m_DefaultMaterial = material; }
    int GetVelocityIterations() const { return m_VelocityIterations; }
    int GetPositionIterations() const { return m_PositionIterations; }
    float GetVelocityThreshold() const { return m_Tuning[kVelocityThreshold]; }
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    bool GetRaycastsStartInColliders() const { return m_RaycastsStartInColliders; }
    bool GetChangeStopsCallbacks() const { return m_ChangeStopsCallbacks; }
    void SetRaycastsHitTriggers(bool on) { m_RaycastsHitTriggers = on; }
    void SetRaycastsStartInColliders(bool on) { m_RaycastsStartInColliders = on; }
    void SetChangeStopsCallbacks(bool on) { m_ChangeStopsCallbacks = on; }
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    // The tuning floats in stored order.
    enum Tuning
    {
        kVelocityThreshold,
        kMaxLinearCorrection,
        kMaxAngularCorrection,
        kMaxTranslationSpeed,
        kMaxRotationSpeed,
        kMinPenetrationForPenalty,
        kBaumgarteScale,
        kBaumgarteTimeOfImpactScale,
        kTimeToSleep,
        kLinearSleepTolerance,
        kAngularSleepTolerance,
        kTuningCount
    };
    float GetTuning(Tuning which) const { return m_Tuning[which]; }
    void SetTuning(Tuning which, float value) { m_Tuning[which] = value; }

private:
    Vector2f m_Gravity;
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    int32_t m_VelocityIterations;
    int32_t m_PositionIterations;
    float m_Tuning[kTuningCount];
    bool m_RaycastsHitTriggers;
    bool m_RaycastsStartInColliders;
    bool m_ChangeStopsCallbacks;
    std::vector<uint32_t> m_LayerCollisionMatrix;
};

// The settings in their global manager slot; null before they are made.
Physics2DSettings* GetPhysics2DSettings();

void RegisterClassCallbacks_Physics2DSettings();
