#pragma once
// AudioReverbZone: a spherical reverb region. Owns one kit reverb placed at the zone with its two
// distances and given the properties of a preset 0..26 or, for any other number (27 is the user
// setting), of the zone's own fields. The kit weights it by where the listener stands.

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"

#include <cmath>

class AudioReverbZone : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioReverbZone, Behaviour, 167)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    AudioReverbZone(MemoryLabel label, ObjectCreationMode mode);
    ~AudioReverbZone() override;

    void AfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // Moves the kit reverb to the zone (once per frame, from the audio manager).
    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    audiokit::ReverbProperties GetProperties(int preset) const;
    void ApplyPresetToFields();
    void UpdateProperties();
    void ActivateReverb();
    void ReleaseReverb();

    audiokit::Reverb* GetReverb() const { return m_KitReverb; }
    int GetReverbPreset() const { return m_ReverbPreset; }
    void SetReverbPreset(int preset) { m_ReverbPreset = preset; }
    float GetMinDistance() const { return m_MinDistance; }
    // A NaN passes every clamp and would reach the kit's reverb: the old distance stays.
    void SetMinDistance(float distance) { m_MinDistance = std::isnan(distance) ? m_MinDistance : distance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance) { m_MaxDistance = std::isnan(distance) ? m_MaxDistance : distance; }
    ListNode<AudioReverbZone>& GetListNode() { return m_Node; }

    // The fields, as the user setting reads them.
    int m_Room = -1000;
    int m_RoomHF = -100;
    float m_DecayTime = 1.49f;
    float m_DecayHFRatio = 0.83f;
    int m_Reflections = -2602;
    float m_ReflectionsDelay = 0.007f;
    int m_Reverb = 200;
    float m_ReverbDelay = 0.011f;
    float m_HFReference = 5000.0f;
    float m_RoomRolloffFactor = 0.0f;
    float m_Diffusion = 100.0f;
    float m_Density = 100.0f;
    float m_LFReference = 250.0f;
    int m_RoomLF = 0;

private:
    void PlaceReverb();

    float m_MinDistance = 10.0f;
    float m_MaxDistance = 15.0f;
    int m_ReverbPreset = 1;
    audiokit::Reverb* m_KitReverb = nullptr;
    ListNode<AudioReverbZone> m_Node{this};
};

void RegisterClassCallbacks_AudioReverbZone();
