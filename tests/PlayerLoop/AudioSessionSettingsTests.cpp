// The audio session's settings come from the player settings once the player loop's start-up has
// installed its hook: each of the two switches reaches the audio manager.

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/PlayerLoop/RegisterPlayerLoopTypes.h"
#include "Runtime/PlayerLoop/Settings/PlayerSettings.h"
#include "tests/Support/ManagerTestSupport.h"

#include <gtest/gtest.h>

namespace ovrintest
{
class AudioSessionSettingsTest : public ManagerTest
{
};

TEST_F(AudioSessionSettingsTest, ThePlayerSettingsSwitchesReachTheAudioSession)
{
    InstallAudioSessionSettings();
    EXPECT_FALSE(GetAudioSessionSettings().prepareForRecording) << "no player settings yet";
    auto* settings = CreateObjectFromCode<PlayerSettings>();
    SetGameManagerSlot(kPlayerSettingsSlot, settings);
    const struct
    {
        bool recording, overrideMusic;
    } rows[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& row : rows)
    {
        settings->prepareIOSForRecording = row.recording;
        settings->overrideIPodMusic = row.overrideMusic;
        AudioSessionSettings session = GetAudioSessionSettings();
        EXPECT_EQ(session.prepareForRecording, row.recording);
        EXPECT_EQ(session.overrideIPodMusic, row.overrideMusic);
    }
}
}
