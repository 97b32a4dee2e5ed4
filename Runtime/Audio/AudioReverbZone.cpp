/*
 * Gives a zone in the scene its own kit reverb and keeps that reverb's place, distances and
 * properties in line with the zone's fields. AddToManager creates or reactivates the reverb and
 * links the zone into the manager's list; RemoveFromManager silences and unlinks it but keeps the
 * reverb for the next time. Moving and changing are separate paths: Update sends only position and
 * distances, while a new preset or field value reaches the kit through UpdateProperties. Until a
 * kit reverb exists, both do nothing.
 */
#include "Runtime/Audio/AudioReverbZone.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(AudioReverbZone)

namespace
{
// A NaN passes every clamp: it becomes the default, the rest is clamped.
float ClampZoneValue(float value, float low, float high, float fallback)
{
    return std::isnan(value) ? fallback : std::clamp(value, low, high);
}
}

AudioReverbZone::AudioReverbZone(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    // The preset starts as 1, so the fields are filled from that row. No kit reverb is created
    // yet; that waits for ActivateReverb.
    ApplyPresetToFields();
}

AudioReverbZone::~AudioReverbZone()
{
    ReleaseReverb();
    // The node is a member, so it has to leave the manager's list before its memory goes away.
    m_Node.RemoveFromList();
}

// Only settings are transferred. The kit reverb and the list node belong to the running object and
// are set up anew.
template <class TransferFunction>
void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(AudioReverbZone)

audiokit::ReverbProperties AudioReverbZone::GetProperties(int preset) const
{
    // The user setting 27 equals kReverbPresetCount and falls through to the zone's own fields, as
    // does a negative number.
    if (preset >= 0 && preset < kReverbPresetCount)
        return kReverbPresetTable[preset];
    // The values are matched by position, so they must follow the field order of the record. Those
    // the zone has no field for are fixed and equal the ones in row 0 of the preset table.
    return {0,        -1,          1.0f,      m_Room,        m_RoomHF,      m_RoomLF,    m_DecayTime,
            m_DecayHFRatio, 1.0f,  m_Reflections, m_ReflectionsDelay, m_Reverb, m_ReverbDelay, 0.25f,
            0.0f,     m_HFReference, m_LFReference, m_Diffusion, m_Density, 0x33f};
}

void AudioReverbZone::ApplyPresetToFields()
{
    // For a preset outside the table the record was built from these same fields, so the copies
    // below leave them as they are.
    const audiokit::ReverbProperties p = GetProperties(m_ReverbPreset);
    m_Room = p.room;
    m_RoomHF = p.roomHF;
    m_RoomLF = p.roomLF;
    m_DecayTime = p.decayTime;
    m_DecayHFRatio = p.decayHFRatio;
    m_Reflections = p.reflections;
    m_ReflectionsDelay = p.reflectionsDelay;
    m_Reverb = p.reverb;
    m_ReverbDelay = p.reverbDelay;
    m_HFReference = p.hfReference;
    m_LFReference = p.lfReference;
    m_Diffusion = p.diffusion;
    m_Density = p.density;
    m_RoomRolloffFactor = 0.0f;
}

void AudioReverbZone::CheckConsistency()
{
    Super::CheckConsistency();
    m_MinDistance = std::isnan(m_MinDistance) ? 10.0f : std::max(m_MinDistance, 0.0f);
    // The minimum must be settled first, as it is the lower bound here: distances of 20 and 5
    // become 20 and 20.
    m_MaxDistance = std::isnan(m_MaxDistance) ? 15.0f : std::max(m_MaxDistance, m_MinDistance);
    // Integer fields cannot hold a NaN, so a plain clamp is enough for them.
    m_Room = std::clamp(m_Room, -10000, 0);
    m_RoomHF = std::clamp(m_RoomHF, -10000, 0);
    m_DecayTime = ClampZoneValue(m_DecayTime, 0.1f, 20.0f, 1.49f);
    m_DecayHFRatio = ClampZoneValue(m_DecayHFRatio, 0.1f, 2.0f, 0.83f);
    m_Reflections = std::clamp(m_Reflections, -10000, 1000);
    m_ReflectionsDelay = ClampZoneValue(m_ReflectionsDelay, 0.0f, 0.3f, 0.007f);
    m_Reverb = std::clamp(m_Reverb, -10000, 2000);
    m_ReverbDelay = ClampZoneValue(m_ReverbDelay, 0.0f, 0.1f, 0.011f);
    m_HFReference = ClampZoneValue(m_HFReference, 1000.0f, 20000.0f, 5000.0f);
    m_RoomRolloffFactor = ClampZoneValue(m_RoomRolloffFactor, 0.0f, 10.0f, 0.0f);
    m_Diffusion = ClampZoneValue(m_Diffusion, 0.0f, 100.0f, 100.0f);
    m_Density = ClampZoneValue(m_Density, 0.0f, 100.0f, 100.0f);
    m_LFReference = ClampZoneValue(m_LFReference, 20.0f, 1000.0f, 250.0f);
    m_RoomLF = std::clamp(m_RoomLF, -10000, 0);
}

void AudioReverbZone::Reset()
{
    Super::Reset();
    m_MinDistance = 10.0f;
    m_MaxDistance = 15.0f;
    // Set before the call below, which reads it to choose the row.
    m_ReverbPreset = 1;
    ApplyPresetToFields();
}

void AudioReverbZone::PlaceReverb()
{
    if (m_KitReverb == nullptr)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    // The kit gets the address of x and reads the position from there, which relies on x, y and z
    // lying next to each other. A zone without a transform is placed at the origin.
    m_KitReverb->Set3DAttributes(&position.x, m_MinDistance, m_MaxDistance);
}

void AudioReverbZone::UpdateProperties()
{
    if (m_KitReverb == nullptr)
        return;
    PlaceReverb();
    const audiokit::ReverbProperties properties = GetProperties(m_ReverbPreset);
    m_KitReverb->SetProperties(&properties);
}

void AudioReverbZone::ActivateReverb()
{
    AudioManager* manager = PeekAudioManager();
    audiokit::System* system = manager != nullptr ? manager->GetAudioKitSystem() : nullptr;
    if (system == nullptr)
        return;
    // A reverb left from an earlier activation is used again; a second one would leak the first.
    if (m_KitReverb == nullptr)
        if (audiokit::Result result = system->CreateReverb(&m_KitReverb); result != audiokit::kOK)
            ErrorString(audiokit::ResultText(result));
    // Tested again because creation may have failed, in which case the error has been logged and
    // the zone stays silent.
    if (m_KitReverb != nullptr)
        m_KitReverb->SetActive(true);
    UpdateProperties();
    system->Update();
}

void AudioReverbZone::ReleaseReverb()
{
    if (m_KitReverb != nullptr)
        m_KitReverb->Release();
    // Cleared so that a second release does nothing and a later ActivateReverb creates a new
    // reverb.
    m_KitReverb = nullptr;
}

void AudioReverbZone::Update()
{
    PlaceReverb();
}

void AudioReverbZone::AddToManager()
{
    // Comes first so that the reverb is active and has its properties by the time the manager can
    // reach the zone.
    ActivateReverb();
    if (AudioManager* manager = PeekAudioManager())
        manager->AddReverbZone(m_Node);
}

void AudioReverbZone::RemoveFromManager()
{
    if (m_KitReverb != nullptr)
        m_KitReverb->SetActive(false);
    m_Node.RemoveFromList();
}

void AudioReverbZone::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // A table preset wins over the loaded values: with preset 1, a stored decay time of 5 becomes
    // 1.49. This has to precede the push to the kit.
    ApplyPresetToFields();
    UpdateProperties();
}

void RegisterClassCallbacks_AudioReverbZone()
{
    RegisterClassCallbacks(AudioReverbZone::kClassID, &AudioReverbZone::RegisterClass, nullptr, nullptr, nullptr);
}
