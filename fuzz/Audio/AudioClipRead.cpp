// An AudioClip read from arbitrary stored bytes, its sound made and played: no input may crash,
// read past its bytes or hold more than it was given; a bad one leaves the clip without a sound and
// the kit's result as the manager's last error.

#include "fuzz/Audio/AudioFuzzManager.h"
#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AudioManager* manager = StartAudioManagerOnce();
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
