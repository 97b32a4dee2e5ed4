/*
 * Keeps the settings of a reverb effect and sends them to the kit's reverb unit. Setters, loading
 * and Reset only change fields; Update is the step that first lays the chosen preset over them and
 * then pushes the result. The preset table is indexed directly by preset number and is shared with
 * the reverb zones, so a changed row alters both. Preset 27 has no row and leaves the fields as
 * the user set them.
 */
#include "Runtime/Audio/AudioReverbFilter.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(AudioReverbFilter)

// instance, environment, env. diffusion, room, room HF, room LF, decay time, decay HF ratio,
// decay LF ratio, reflections, reflections delay, reverb, reverb delay, modulation time, modulation
// depth, HF reference, LF reference, diffusion, density, flags.
const ReverbProperties kReverbPresetTable[kReverbPresetCount] = {
    {0, -1, 1.0f, -10000, -10000, 0, 1.0f, 1.0f, 1.0f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 0.0f, 0.0f, 0x33f}, // 0 off
    {0, 0, 1.0f, -1000, -100, 0, 1.49f, 0.83f, 1.0f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 1 generic
    {0, 1, 1.0f, -1000, -6000, 0, 0.17f, 0.1f, 1.0f, -1204, 0.001f, 207, 0.002f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 2 padded cell
    {0, 2, 1.0f, -1000, -454, 0, 0.4f, 0.83f, 1.0f, -1646, 0.002f, 53, 0.003f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 3 room
    {0, 3, 1.0f, -1000, -1200, 0, 1.49f, 0.54f, 1.0f, -370, 0.007f, 1030, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 60.0f, 0x3f}, // 4 bathroom
    {0, 4, 1.0f, -1000, -6000, 0, 0.5f, 0.1f, 1.0f, -1376, 0.003f, -1104, 0.004f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 5 living room
    {0, 5, 1.0f, -1000, -300, 0, 2.31f, 0.64f, 1.0f, -711, 0.012f, 83, 0.017f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 6 stone room
    {0, 6, 1.0f, -1000, -476, 0, 4.32f, 0.59f, 1.0f, -789, 0.02f, -289, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 7 auditorium
    {0, 7, 1.0f, -1000, -500, 0, 3.92f, 0.7f, 1.0f, -1230, 0.02f, -2, 0.029f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 8 concert hall
    {0, 8, 1.0f, -1000, 0, 0, 2.91f, 1.3f, 1.0f, -602, 0.015f, -302, 0.022f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1f}, // 9 cave
    {0, 9, 1.0f, -1000, -698, 0, 7.24f, 0.33f, 1.0f, -1166, 0.02f, 16, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 10 arena
    {0, 10, 1.0f, -1000, -1000, 0, 10.05f, 0.23f, 1.0f, -602, 0.02f, 198, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 11 hangar
    {0, 11, 1.0f, -1000, -4000, 0, 0.3f, 0.1f, 1.0f, -1831, 0.002f, -1630, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 12 carpeted hallway
    {0, 12, 1.0f, -1000, -300, 0, 1.49f, 0.59f, 1.0f, -1219, 0.007f, 441, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 13 hallway
    {0, 13, 1.0f, -1000, -237, 0, 2.7f, 0.79f, 1.0f, -1214, 0.013f, 395, 0.02f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 14 stone corridor
    {0, 14, 0.3f, -1000, -270, 0, 1.49f, 0.86f, 1.0f, -1204, 0.007f, -4, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 15 alley
    {0, 15, 0.3f, -1000, -3300, 0, 1.49f, 0.54f, 1.0f, -2560, 0.162f, -229, 0.088f, 0.25f, 0.0f, 5000.0f, 250.0f, 79.0f, 100.0f, 0x3f}, // 16 forest
    {0, 16, 0.5f, -1000, -800, 0, 1.49f, 0.67f, 1.0f, -2273, 0.007f, -1691, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 50.0f, 100.0f, 0x3f}, // 17 city
    {0, 17, 0.27f, -1000, -2500, 0, 1.49f, 0.21f, 1.0f, -2780, 0.3f, -1434, 0.1f, 0.25f, 0.0f, 5000.0f, 250.0f, 27.0f, 100.0f, 0x1f}, // 18 mountains
    {0, 18, 1.0f, -1000, -1000, 0, 1.49f, 0.83f, 1.0f, -10000, 0.061f, 500, 0.025f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 19 quarry
    {0, 19, 0.21f, -1000, -2000, 0, 1.49f, 0.5f, 1.0f, -2466, 0.179f, -1926, 0.1f, 0.25f, 0.0f, 5000.0f, 250.0f, 21.0f, 100.0f, 0x3f}, // 20 plain
    {0, 20, 1.0f, -1000, 0, 0, 1.65f, 1.5f, 1.0f, -1363, 0.008f, -1153, 0.012f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1f}, // 21 car park
    {0, 21, 0.8f, -1000, -1000, 0, 2.81f, 0.14f, 1.0f, 429, 0.014f, 1023, 0.021f, 0.25f, 0.0f, 5000.0f, 250.0f, 80.0f, 60.0f, 0x3f}, // 22 sewer pipe
    {0, 22, 1.0f, -1000, -4000, 0, 1.49f, 0.1f, 1.0f, -449, 0.007f, 1700, 0.011f, 1.18f, 0.348f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 23 underwater
    {0, 23, 0.5f, -1000, 0, 0, 8.39f, 1.39f, 1.0f, -115, 0.002f, 985, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1f}, // 24 drugged
    {0, 24, 0.6f, -1000, -400, 0, 17.23f, 0.56f, 1.0f, -1713, 0.02f, -613, 0.03f, 0.25f, 0.31f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1f}, // 25 dizzy
    {0, 25, 0.5f, -1000, -151, 0, 7.56f, 0.91f, 1.0f, -626, 0.02f, 774, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1f}, // 26 psychotic
};

// The base class is told which kind of kit unit this filter stands for. The fields take their
// initial values from the class declaration, which match those of Reset.
AudioReverbFilter::AudioReverbFilter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode, audiokit::kDSPSFXReverb)
{
}

// One body serves each transfer type. The quoted names and their order describe the stored data,
// so renaming or moving a line changes the layout that existing data is matched against.
template <class TransferFunction>
void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    // Stored second to last although it feeds parameter 6.
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    // The preset number may come after the values it overrides, because nothing is applied during
    // the transfer; that waits for Update.
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
}
// The template body exists only in this source file, so the transfer types in use have to be
// instantiated here, below it.
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(AudioReverbFilter)

void AudioReverbFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // The arguments are the value, its low and high bound and the fallback. A decay time of 25,
    // for example, comes down to 20. Except for the rolloff, the fallbacks equal the values set by
    // Reset, so keep the two lists in step.
    m_DryLevel = ClampFilterValue(m_DryLevel, -10000.0f, 0.0f, 0.0f);
    m_Room = ClampFilterValue(m_Room, -10000.0f, 0.0f, 0.0f);
    m_RoomHF = ClampFilterValue(m_RoomHF, -10000.0f, 0.0f, 0.0f);
    // Its default (10) lies outside its range: the first check makes it 0.
    m_RoomRolloff = ClampFilterValue(m_RoomRolloff, -10000.0f, 0.0f, 0.0f);
    m_DecayTime = ClampFilterValue(m_DecayTime, 0.1f, 20.0f, 1.0f);
    m_DecayHFRatio = ClampFilterValue(m_DecayHFRatio, 0.1f, 2.0f, 0.5f);
    m_ReflectionsLevel = ClampFilterValue(m_ReflectionsLevel, -10000.0f, 1000.0f, -10000.0f);
    // The bounds are wide enough for the presets: the largest reverb level in the table is 1700
    // (row 23) and the longest reverb delay is 0.1 (rows 18 and 20). A new row outside these
    // ranges would be copied by ApplyPreset without being clamped.
    m_ReverbLevel = ClampFilterValue(m_ReverbLevel, -10000.0f, 2000.0f, 0.0f);
    m_ReverbDelay = ClampFilterValue(m_ReverbDelay, 0.0f, 0.1f, 0.04f);
    m_Diffusion = ClampFilterValue(m_Diffusion, 0.0f, 100.0f, 100.0f);
    m_Density = ClampFilterValue(m_Density, 0.0f, 100.0f, 100.0f);
    m_HFReference = ClampFilterValue(m_HFReference, 20.0f, 20000.0f, 5000.0f);
    m_RoomLF = ClampFilterValue(m_RoomLF, -10000.0f, 0.0f, 0.0f);
    m_LFReference = ClampFilterValue(m_LFReference, 20.0f, 10000.0f, 250.0f);
    // Not clamped, but a NaN still becomes the default.
    if (m_ReflectionsDelay != m_ReflectionsDelay)
        m_ReflectionsDelay = 0.0f;
}

void AudioReverbFilter::Reset()
{
    // The base class resets its own part first. Nothing is sent to the unit here; the new values
    // go out with the next Update.
    Super::Reset();
    m_DryLevel = 0;
    m_Room = 0;
    m_RoomHF = 0;
    m_RoomRolloff = 10;
    m_DecayTime = 1.0f;
    m_DecayHFRatio = 0.5f;
    m_ReflectionsLevel = -10000;
    m_ReverbLevel = 0;
    m_ReverbDelay = 0.04f;
    m_Diffusion = 100;
    m_Density = 100;
    m_HFReference = 5000;
    m_RoomLF = 0;
    m_LFReference = 250;
    m_ReflectionsDelay = 0;
    // With the user preset ApplyPreset returns early, so the values set above stay in force
    // instead of being replaced by a row.
    m_ReverbPreset = kUserPreset;
}

void AudioReverbFilter::ApplyPreset()
{
    // This check is what guards the table index, since neither SetReverbPreset nor
    // CheckConsistency limits the number. The user preset 27 equals kReverbPresetCount and so
    // returns here too, as does -1.
    if (m_ReverbPreset < 0 || m_ReverbPreset >= kReverbPresetCount)
        return;
    // The row is only read, by reference. Preset 2, for example, gives a decay time of 0.17, a
    // decay HF ratio of 0.1 and a reverb level of 207.
    const ReverbProperties& row = kReverbPresetTable[m_ReverbPreset];
    // The record holds its levels as integers while the filter keeps floats, hence the casts:
    // -1000 becomes -1000.0f. Dry level, rolloff and reflections delay are not taken from the row
    // and keep their present values under any preset.
    m_Room = static_cast<float>(row.room);
    m_RoomHF = static_cast<float>(row.roomHF);
    m_RoomLF = static_cast<float>(row.roomLF);
    m_DecayTime = row.decayTime;
    m_DecayHFRatio = row.decayHFRatio;
    m_ReflectionsLevel = static_cast<float>(row.reflections);
    m_ReverbLevel = static_cast<float>(row.reverb);
    m_ReverbDelay = row.reverbDelay;
    m_HFReference = row.hfReference;
    m_LFReference = row.lfReference;
    m_Diffusion = row.diffusion;
    m_Density = row.density;
}

void AudioReverbFilter::Update()
{
    // Must run before the push, or a newly chosen preset would reach the unit one Update late. It
    // also means that a value set by hand under presets 0 to 26 is lost here: with preset 10,
    // SetDecayTime(3) is overwritten by 7.24. After a change to preset 27 the last row's values
    // remain as the starting point and such a call lasts.
    ApplyPreset();
    using namespace audiokit;
    // Each value is paired with its parameter number, so the order of the pairs need not follow
    // the fields. Even under preset 0 the dry level sent is the user's own, because the row covers
    // only the reverb part.
    SetParameters({{kReverbDryLevel, m_DryLevel}, {kReverbRoom, m_Room}, {kReverbRoomHF, m_RoomHF},
                   {kReverbDecayTime, m_DecayTime}, {kReverbDecayHFRatio, m_DecayHFRatio},
                   {kReverbReflectionsLevel, m_ReflectionsLevel}, {kReverbReflectionsDelay, m_ReflectionsDelay},
                   {kReverbLevel, m_ReverbLevel}, {kReverbDelay, m_ReverbDelay}, {kReverbDiffusion, m_Diffusion},
                   {kReverbDensity, m_Density}, {kReverbHFReference, m_HFReference}, {kReverbRoomLF, m_RoomLF},
                   {kReverbLFReference, m_LFReference}});
}

void RegisterClassCallbacks_AudioReverbFilter()
{
    // Only the registration function is supplied; the three remaining callback slots stay empty.
    RegisterClassCallbacks(AudioReverbFilter::kClassID, &AudioReverbFilter::RegisterClass, nullptr, nullptr, nullptr);
}
