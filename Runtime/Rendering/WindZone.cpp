/*
 * Serializes wind zones and keeps the active ones in one process-wide list. Each zone carries its
 * own list node, so joining and leaving only relink it, and destroying a zone takes it out. No
 * wind is computed here; readers go through WindManagerInstance.
 */
#include "Runtime/Rendering/WindZone.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(WindZone)

WindManager& WindManagerInstance()
{
    // Built on the first call, so a zone that joins early still finds the list ready.
    static WindManager manager;
    return manager;
}

WindZone::WindZone(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_ManagerNode(this) {}

WindZone::~WindZone() = default; // the node unlinks itself

template <class TransferFunction> void WindZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_WindMain, "m_WindMain");
    transfer.Transfer(m_WindTurbulence, "m_WindTurbulence");
    transfer.Transfer(m_WindPulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(m_WindPulseFrequency, "m_WindPulseFrequency");
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(WindZone)

void WindZone::AddToManager()
{
    WindManagerInstance().GetZones().PushBack(m_ManagerNode);
}

void WindZone::RemoveFromManager()
{
    m_ManagerNode.RemoveFromList();
}

void RegisterClassCallbacks_WindZone()
{
    RegisterClassCallbacks(WindZone::kClassID, &WindZone::RegisterClass, nullptr, nullptr, nullptr);
}
