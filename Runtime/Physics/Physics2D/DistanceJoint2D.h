#pragma once
// DistanceJoint2D: keeps the anchors at a distance, or (maximum distance only) no farther apart.

#include "Runtime/Physics/Physics2D/AnchoredJoint2D.h"

class DistanceJoint2D : public AnchoredJoint2D
{
    OVRIN_DECLARE_OBJECT_CLASS(DistanceJoint2D, AnchoredJoint2D, 232)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;

    void SetDistance(float distance);
    void SetMaxDistanceOnly(bool only);

private:
    float m_Distance = 1.0f;
    bool m_MaxDistanceOnly = false;
};

void RegisterClassCallbacks_DistanceJoint2D();
