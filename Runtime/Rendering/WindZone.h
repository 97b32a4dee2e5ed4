#pragma once
// WindZone: a behaviour that blows wind along its forward axis (directional) or from its position within a
// radius (spherical), with a slow pulse. Enabled zones on active game objects sit in one process-wide list,
// in the order they joined, which the particle systems' external forces read.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"

enum WindZoneMode
{
    kWindZoneDirectional = 0,
    kWindZoneSpherical = 1,
};

class WindZone : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(WindZone, Behaviour, 182)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    WindZone(MemoryLabel label, ObjectCreationMode mode);
    ~WindZone() override;

    void AddToManager() override;
    void RemoveFromManager() override;

    int32_t m_Mode = kWindZoneDirectional;
    float m_Radius = 20.0f;
    float m_WindMain = 1.0f;
    float m_WindTurbulence = 1.0f;
    float m_WindPulseMagnitude = 0.5f;
    float m_WindPulseFrequency = 0.01f;

private:
    ListNode<WindZone> m_ManagerNode;
};

// The zones that blow, in the order they joined.
class WindManager
{
public:
    List<WindZone>& GetZones() { return m_Zones; }

private:
    List<WindZone> m_Zones;
};

WindManager& WindManagerInstance();

void RegisterClassCallbacks_WindZone();
