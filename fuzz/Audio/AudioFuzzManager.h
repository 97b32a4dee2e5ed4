#pragma once
// The audio fuzz targets' manager: made once per process on the output that mixes when a target
// renders, in the audio manager's slot.

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"

inline AudioManager* StartAudioManagerOnce()
{
    static AudioManager* manager = [] {
        RunRuntimeInitEntries();
        audiokit::testing::SetDefaultOutput(audiokit::kOutputNoSoundManual);
        AudioManager* made = CreateObjectFromCode<AudioManager>();
        SetGameManagerSlot(kAudioManagerSlot, made);
        return made;
    }();
    return manager;
}
