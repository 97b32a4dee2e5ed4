/*
 * Keeps the renderer scene's state for a portal in step with the component. SetOpen, AfterLoad and
 * Deactivate each push a state under m_PortalIndex, and an index of -1 means there is nothing to
 * push to. The index is not serialized, and setting it pushes nothing by itself.
 */
#include "Runtime/Rendering/OcclusionPortal.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/Rendering/RendererScene.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(OcclusionPortal)

bool OcclusionPortal::IsOpen() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject == nullptr || !gameObject->IsActiveInHierarchy() || m_Open;
}

void OcclusionPortal::SetOpen(bool open)
{
    m_Open = open;
    if (m_PortalIndex != -1)
        if (RendererScene* scene = GetRendererScenePtr())
            scene->SetPortalState(m_PortalIndex, IsOpen());
}

void OcclusionPortal::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    if (m_PortalIndex != -1)
        if (RendererScene* scene = GetRendererScenePtr())
            scene->SetPortalState(m_PortalIndex, IsOpen());
}

void OcclusionPortal::Deactivate(int mode)
{
    Super::Deactivate(mode);
    // Sends true instead of IsOpen(), so a closed portal stops blocking even if its object still
    // counts as active at this point.
    if (m_PortalIndex != -1)
        if (RendererScene* scene = GetRendererScenePtr())
            scene->SetPortalState(m_PortalIndex, true);
}

template <class TransferFunction>
void OcclusionPortal::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Open, "m_Open");
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Size, "m_Size");
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(OcclusionPortal)

void RegisterClassCallbacks_OcclusionPortal()
{
    RegisterClassCallbacks(OcclusionPortal::kClassID, &OcclusionPortal::RegisterClass, nullptr, nullptr, nullptr);
}
