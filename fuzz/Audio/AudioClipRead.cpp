// An AudioClip read from arbitrary stored bytes, its sound made and played: no input may crash,
// read past its bytes or hold more than it was given; a bad one leaves the clip without a sound and
// the kit's result as the manager's last error.

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstdlib>
#include <vector>

namespace
{
AudioManager* StartOnce()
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
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AudioManager* manager = StartOnce();
    SetPrintfHook(DiscardConsoleOutput);
    AudioClip* clip = CreateObjectFromCode<AudioClip>();
    ReadObjectFromBuffer(*clip, data, size, 0);
    if (clip->GetAudioData().capacity() > size)
        std::abort();
    clip->AfterLoad(0);
    audiokit::Channel channel = clip->CreateChannel();
    if (!channel.IsNull())
    {
        channel.SetPaused(false);
        std::vector<float> out(2 * 512);
        manager->GetAudioKitSystem()->Render(out.data(), 512);
    }
    else if (clip->GetSound() == nullptr && !clip->GetAudioData().empty() && manager->GetLastError().empty())
    {
        std::abort(); // a refused sound always leaves the kit's reason
    }
    clip->GetLength();
    Object::DeleteObject(clip);
    return 0;
}
