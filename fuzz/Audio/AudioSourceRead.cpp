// An AudioSource read from arbitrary stored bytes, made consistent, its settings pushed and one block
// rendered: every value ends in its range, the rolloff in 0..1, and nothing crashes.

#include "fuzz/Audio/AudioFuzzManager.h"
#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
// Loaded settings are checked after CheckConsistency and before ApplyAllSettings pushes them, so a
// bad value aborts ahead of the mixing. The manager is shared by all inputs, while the source is
// made and deleted for each.
bool Within(float value, float low, float high)
{
    return !std::isnan(value) && value >= low && value <= high;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AudioManager* manager = StartAudioManagerOnce();
    SetPrintfHook(DiscardConsoleOutput);
    AudioSource* source = CreateObjectFromCode<AudioSource>();
    ReadObjectFromBuffer(*source, data, size, 0);
    source->CheckConsistency();
    // The distance tests are negated comparisons so that NaN, which compares false, aborts too.
    // Equal distances also abort: the maximum must be strictly greater.
    if (!Within(source->GetVolume(), 0, 1) || !Within(source->GetPitch(), -3, 3) ||
        !Within(source->GetDopplerLevel(), 0, 5) || source->GetPriority() < 0 || source->GetPriority() > 255 ||
        !(source->GetMinDistance() >= 0) || !(source->GetMaxDistance() > source->GetMinDistance()))
        std::abort();
    for (float distance : {0.0f, 1.0f, 1000.0f})
        if (!Within(source->GetAttenuation(distance), 0, 1))
            std::abort();
    source->ApplyAllSettings();
    // Two floats for each of the 256 frames rendered, 512 in all.
    std::vector<float> out(2 * 256);
    manager->GetAudioKitSystem()->Render(out.data(), 256);
    // Only NaN and infinity fail here; loudness is not bounded.
    for (float sample : out)
        if (!std::isfinite(sample))
            std::abort();
    Object::DeleteObject(source);
    return 0;
}
