#pragma once
// OcclusionArea: a volume the occlusion data was baked for; the running player only loads and saves it.

#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

class OcclusionArea : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(OcclusionArea, Component, 192)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    void Reset() override;

    Vector3f m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    bool m_IsViewVolume = true;
};

void RegisterClassCallbacks_OcclusionArea();
