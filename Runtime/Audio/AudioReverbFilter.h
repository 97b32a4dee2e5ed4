#pragma once
// AudioReverbFilter: the kit's reverb unit, with user values or one of the 27 reverb presets
// (shared with the reverb zones), which overwrite twelve of its fields at every Update.

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioFilter.h"

#include <cstdint>

// The kit's reverb property record (twenty 4-byte fields), which the presets fill.
using ReverbProperties = audiokit::ReverbProperties;

const int kReverbPresetCount = 27;
// Preset 0 switches the reverb off; 1 to 26 are the environments from generic to psychotic.
// Preset 27 (user values) has no row.
extern const ReverbProperties kReverbPresetTable[kReverbPresetCount];

class AudioReverbFilter : public AudioFilter
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioReverbFilter, AudioFilter, 164)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    static const int kUserPreset = 27;

    AudioReverbFilter(MemoryLabel label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    // Applies the preset (also without a unit), then pushes the fields.
    void Update() override;
    // Copies a preset row 0..26 into the twelve fields it covers; any other number changes nothing.
    void ApplyPreset();

    int GetReverbPreset() const { return m_ReverbPreset; }
    void SetReverbPreset(int preset) { m_ReverbPreset = preset; }
    float GetDryLevel() const { return m_DryLevel; }
    void SetDryLevel(float value) { m_DryLevel = value; }
    float GetRoom() const { return m_Room; }
    void SetRoom(float value) { m_Room = value; }
    float GetRoomHF() const { return m_RoomHF; }
    float GetRoomRolloff() const { return m_RoomRolloff; }
    void SetRoomRolloff(float value) { m_RoomRolloff = value; }
    float GetDecayTime() const { return m_DecayTime; }
    void SetDecayTime(float value) { m_DecayTime = value; }
    float GetReflectionsDelay() const { return m_ReflectionsDelay; }
    void SetReflectionsDelay(float value) { m_ReflectionsDelay = value; }
    float GetReverbLevel() const { return m_ReverbLevel; }
    float GetDensity() const { return m_Density; }

private:
    float m_DryLevel = 0;
    float m_Room = 0;
    float m_RoomHF = 0;
    float m_RoomRolloff = 10;
    float m_DecayTime = 1.0f;
    float m_DecayHFRatio = 0.5f;
    float m_ReflectionsLevel = -10000;
    float m_ReverbLevel = 0;
    float m_ReverbDelay = 0.04f;
    float m_Diffusion = 100;
    float m_Density = 100;
    float m_HFReference = 5000;
    float m_RoomLF = 0;
    float m_LFReference = 250;
    float m_ReflectionsDelay = 0;
    int32_t m_ReverbPreset = kUserPreset;
};

void RegisterClassCallbacks_AudioReverbFilter();
