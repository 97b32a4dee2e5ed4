#include "Runtime/Physics/Physics2D/PhysicsMaterial2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(PhysicsMaterial2D)

namespace
{
constexpr uint32_t kMetaMaterialValue = 0x800;
constexpr float kDefaultFriction = 0.4f;
constexpr float kDefaultBounciness = 0.0f;
}

void PhysicsMaterial2D::Reset()
{
    Super::Reset();
    m_Friction = kDefaultFriction;
    m_Bounciness = kDefaultBounciness;
}

template <class TransferFunction>
void PhysicsMaterial2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Friction, "friction", kMetaMaterialValue);
    transfer.Transfer(m_Bounciness, "bounciness", kMetaMaterialValue);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(PhysicsMaterial2D)

void PhysicsMaterial2D::CheckConsistency()
{
    Super::CheckConsistency();
    SetFriction(m_Friction);
    SetBounciness(m_Bounciness);
}

void PhysicsMaterial2D::SetFriction(float friction)
{
    if (!std::isfinite(friction))
    {
        ErrorStringObject("PhysicsMaterial2D: friction must be finite; the default 0.4 is used.", GetInstanceID());
        friction = kDefaultFriction;
    }
    m_Friction = std::clamp(friction, 0.0f, kMaxValue);
}

void PhysicsMaterial2D::SetBounciness(float bounciness)
{
    if (!std::isfinite(bounciness))
    {
        ErrorStringObject("PhysicsMaterial2D: bounciness must be finite; the default 0 is used.", GetInstanceID());
        bounciness = kDefaultBounciness;
    }
    m_Bounciness = std::clamp(bounciness, 0.0f, kMaxValue);
}

void RegisterClassCallbacks_PhysicsMaterial2D()
{
    RegisterClassCallbacks(PhysicsMaterial2D::kClassID, &PhysicsMaterial2D::RegisterClass, nullptr, nullptr, nullptr);
}
