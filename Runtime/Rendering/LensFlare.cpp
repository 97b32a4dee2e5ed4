/*
 * Mirrors the component's settings and transform into one FlareManager slot. AddToManager takes
 * the slot, and Refresh then pushes the full state again after a load or a transform message. A
 * slot number of -1 means that none is held, and each path checks for it, so late messages and
 * repeated removals do nothing.
 */
#include "Runtime/Rendering/LensFlare.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Flare.h"
#include "Runtime/Rendering/FlareManager.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(LensFlare)

namespace
{
// The cast relies on the handler being registered for LensFlare's class ID.
void OnLensFlareTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<LensFlare*>(receiver)->OnTransformChanged();
}

void InitializeLensFlareClass()
{
    if (MessageRegistry* registry = MessageRegistry::Get())
        registry->RegisterHandler(LensFlare::kClassID, kMsgOnTransformChanged, &OnLensFlareTransformChanged, 0);
}
}

LensFlare::~LensFlare()
{
    RemoveFromManager();
}

template <class TransferFunction> void LensFlare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Flare, "m_Flare", 0x800);
    transfer.Transfer(m_Color, "m_Color", 0x800);
    transfer.Transfer(m_Brightness, "m_Brightness");
    transfer.Transfer(m_FadeSpeed, "m_FadeSpeed");
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
    transfer.Transfer(m_Directional, "m_Directional");
    // Pads the stream after the one-byte flag, so the order of these calls is part of the stored
    // layout.
    transfer.Align();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(LensFlare)

void LensFlare::Reset()
{
    Super::Reset();
    m_Flare = PPtr<Flare>();
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f);
    m_Brightness = 1.0f;
    m_FadeSpeed = 3.0f;
    m_IgnoreLayers.m_Bits = 6u;
    m_Directional = false;
}

void LensFlare::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    if (m_FlareSlot != -1 && (mode & 1) == 0)
        Refresh();
}

void LensFlare::AddToManager()
{
    // A second add keeps the slot it already has and only refreshes it.
    if (m_FlareSlot == -1)
        m_FlareSlot = FlareManager::Get().AddFlare();
    Refresh();
}

void LensFlare::RemoveFromManager()
{
    if (m_FlareSlot == -1)
        return;
    FlareManager::Get().DeleteFlare(m_FlareSlot);
    m_FlareSlot = -1;
}

void LensFlare::OnTransformChanged()
{
    if (m_FlareSlot != -1)
        Refresh();
}

void LensFlare::Refresh()
{
    GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    if (m_FlareSlot == -1 || transform == nullptr)
        return;
    // The manager gets one vector for both cases: a world direction for a directional flare, a
    // world position otherwise.
    const Vector3f place =
        m_Directional ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : transform->GetPosition();
    // The layer goes over as a single bit, so layer 8 becomes 256, in the same form as the ignore
    // mask. The game object cannot be null here, since a transform was found through it.
    FlareManager::Get().UpdateFlare(m_FlareSlot, m_Flare.Resolve(), place, m_Directional, m_Brightness, m_Color,
                                    m_FadeSpeed, 1u << gameObject->GetLayer(), m_IgnoreLayers.m_Bits);
}

void RegisterClassCallbacks_LensFlare()
{
    RegisterClassCallbacks(LensFlare::kClassID, &LensFlare::RegisterClass, &InitializeLensFlareClass, nullptr,
                           nullptr);
}
