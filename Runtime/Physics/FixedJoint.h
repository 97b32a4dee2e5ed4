#pragma once
// FixedJoint: welds its body to the connected body (or to the world) in the relative pose they have
// when the joint is made, through a six-axis kit joint with every motion locked.

#include "Runtime/Physics/Joint.h"

class FixedJoint : public Joint
{
    OVRIN_DECLARE_OBJECT_CLASS(FixedJoint, Joint, 138)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;

    void Create() override;
    void ApplyFrameChanges(uint32_t flags) override;
    void SetEnableCollision(bool value) override;
};

void RegisterClassCallbacks_FixedJoint();
