/*
 * Keeps one record of the halo manager in step with a component. Adding takes a handle, later
 * changes are pushed through Refresh, and removal gives the handle back. Handle 0 means no record,
 * so a second add or remove does nothing. Moves of the transform arrive as messages, through a
 * handler registered when the class is initialised.
 */
#include "Runtime/Rendering/Halo.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/HaloManager.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(Halo)

namespace
{
void OnHaloTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<Halo*>(receiver)->OnTransformChanged();
}

void InitializeHaloClass()
{
    if (MessageRegistry* registry = MessageRegistry::Get())
        registry->RegisterHandler(Halo::kClassID, kMsgOnTransformChanged, &OnHaloTransformChanged, 0);
}
}

Halo::~Halo()
{
    RemoveFromManager();
}

template <class TransferFunction> void Halo::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Color, "m_Color", 0x800);
    transfer.Transfer(m_Size, "m_Size", 0x800);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Halo)

void Halo::Reset()
{
    Super::Reset();
    m_Color = ColorRGBA32(128, 128, 128, 255);
    m_Size = 5.0f;
}

void Halo::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    if ((mode & 1) == 0 && m_Handle != 0)
        Refresh();
    // Called for its side effect: the material is made at load and not in the middle of a draw.
    GetHaloMaterial();
}

void Halo::AddToManager()
{
    HaloManager* manager = GetHaloManagerPtr();
    if (manager == nullptr || m_Handle != 0)
        return;
    m_Handle = manager->AddHalo();
    // The handle must be stored first, as Refresh returns early on 0.
    Refresh();
}

void Halo::RemoveFromManager()
{
    if (m_Handle == 0)
        return;
    if (HaloManager* manager = GetHaloManagerPtr())
        manager->RemoveHalo(m_Handle);
    // Cleared even when there is no manager any more, so that a later add takes a new record.
    m_Handle = 0;
}

void Halo::OnTransformChanged()
{
    if (m_Handle != 0)
        Refresh();
}

void Halo::Refresh()
{
    HaloManager* manager = GetHaloManagerPtr();
    GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    if (manager == nullptr || transform == nullptr || m_Handle == 0)
        return;
    // The layer number becomes a one-bit mask, layer 3 giving 8, to be tested against a camera's
    // culling mask.
    manager->UpdateHalo(m_Handle, transform->GetPosition(), m_Color, m_Size, 1u << gameObject->GetLayer());
}

void RegisterClassCallbacks_Halo()
{
    RegisterClassCallbacks(Halo::kClassID, &Halo::RegisterClass, &InitializeHaloClass, nullptr, nullptr);
}
