#include "Runtime/Physics/Physics2D/Physics2DSettings.h"

#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/PhysicsMaterial2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(Physics2DSettings)

namespace
{
constexpr float kSmallestTuning = 0.0001f;
constexpr float kLargestTuning = 1000000.0f;
constexpr int kLayerCount = 32;
// A stored count beyond this would stall every fixed step in the solver (a damaged file's 2^31).
constexpr int kMostIterations = 1000;

constexpr const char* kTuningNames[Physics2DSettings::kTuningCount] = {
    "m_VelocityThreshold", "m_MaxLinearCorrection", "m_MaxAngularCorrection", "m_MaxTranslationSpeed",
    "m_MaxRotationSpeed", "m_MinPenetrationForPenalty", "m_BaumgarteScale", "m_BaumgarteTimeOfImpactScale",
    "m_TimeToSleep", "m_LinearSleepTolerance", "m_AngularSleepTolerance"};
constexpr float kTuningDefaults[Physics2DSettings::kTuningCount] = {1.0f, 0.2f, 8.0f, 100.0f, 360.0f, 0.01f,
                                                                    0.2f, 0.75f, 0.5f, 0.01f, 2.0f};
const Vector2f kDefaultGravity(0.0f, -9.81f);
} // namespace

Physics2DSettings::Physics2DSettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    Reset();
}

void Physics2DSettings::Reset()
{
    Super::Reset();
    m_Gravity = kDefaultGravity;
    m_DefaultMaterial = PPtr<PhysicsMaterial2D>();
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    std::copy(std::begin(kTuningDefaults), std::end(kTuningDefaults), m_Tuning);
    m_RaycastsHitTriggers = true;
    m_RaycastsStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    ApplySolverSettings();
    m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFFu);
}

template <class TransferFunction>
void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    for (int i = 0; i < kTuningCount; ++i)
        transfer.Transfer(m_Tuning[i], kTuningNames[i]);
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Transfer(m_RaycastsStartInColliders, "m_RaycastsStartInColliders");
    transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
    if (transfer.IsReading())
    {
        // Every layer has a row: missing ones collide with all, extra ones are dropped.
        m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFFu);
        if (!std::isfinite(m_Gravity.x) || !std::isfinite(m_Gravity.y))
        {
            ErrorStringObject("Physics2DSettings: gravity must be finite; the default is used.", GetInstanceID());
            m_Gravity = kDefaultGravity;
        }
    }
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Physics2DSettings)

void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_VelocityIterations = std::clamp(m_VelocityIterations, 1, kMostIterations);
    m_PositionIterations = std::clamp(m_PositionIterations, 1, kMostIterations);
    for (int i = 0; i < kTuningCount; ++i)
    {
        // A comparison clamp lets a NaN through, and Box2D would then assert.
        if (!std::isfinite(m_Tuning[i]))
        {
            ErrorStringObjectFormat(GetInstanceID(), "Physics2DSettings: %s must be finite; the default %g is used.",
                                    kTuningNames[i], double(kTuningDefaults[i]));
            m_Tuning[i] = kTuningDefaults[i];
        }
        const float upper = i == kMinPenetrationForPenalty ? 1.0f : kLargestTuning;
        m_Tuning[i] = std::clamp(m_Tuning[i], kSmallestTuning, upper);
    }
}

void Physics2DSettings::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    ApplyGravity();
    ApplySolverSettings();
}

void Physics2DSettings::ApplyGravity()
{
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return;
    world->SetGravity(b2Vec2(m_Gravity.x, m_Gravity.y));
    if (m_Gravity.x == 0.0f && m_Gravity.y == 0.0f)
        return;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f)
            body->SetAwake(true);
}

void Physics2DSettings::ApplySolverSettings()
{
    // The restitution threshold is the one tuning value Box2D 2.4 keeps per fixture: the colliders
    // read it from here when they build. Linear slop, maximum translation (2 units a step) and
    // rotation (a quarter turn a step) and the rest are compiled into the library.
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return;
    const float threshold = m_Tuning[kVelocityThreshold];
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            fixture->SetRestitutionThreshold(threshold);
}

bool Physics2DSettings::GetIgnoreLayerCollision(int a, int b) const
{
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount)
    {
        ErrorStringFormat("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1);
        return false;
    }
    return (m_LayerCollisionMatrix[size_t(a)] & (1u << b)) == 0 || (m_LayerCollisionMatrix[size_t(b)] & (1u << a)) == 0;
}

void Physics2DSettings::SetIgnoreLayerCollision(int a, int b, bool ignore)
{
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount)
    {
        ErrorStringFormat("Failed SetIgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1);
        return;
    }
    for (auto [row, bit] : {std::pair{a, b}, std::pair{b, a}})
    {
        if (ignore)
            m_LayerCollisionMatrix[size_t(row)] &= ~(1u << bit);
        else
            m_LayerCollisionMatrix[size_t(row)] |= 1u << bit;
    }
}

Physics2DSettings* GetPhysics2DSettings()
{
    return static_cast<Physics2DSettings*>(PeekGameManagerSlot(kPhysics2DSettingsSlot));
}

void RegisterClassCallbacks_Physics2DSettings()
{
    RegisterClassCallbacks(
        Physics2DSettings::kClassID, &Physics2DSettings::RegisterClass,
        [] {
            if (RenamedFieldRegistry* renames = RenamedFieldRegistry::Get())
                renames->Add("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks");
            InitializePhysics2D();
        },
        nullptr, &CleanupPhysics2D);
}
