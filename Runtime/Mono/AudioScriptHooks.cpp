#include "Runtime/Mono/AudioScriptHooks.h"

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/Serialization/ScriptArrayConversion.h"
#include "libtavrec/api/RuntimeApi.h"

namespace
{
// The runtime's record of the thread attached here (native, no managed reference).
thread_local ScriptingThread* t_AttachedHere = nullptr;

void* RootDomain()
{
    return nullptr; // one domain: the runtime's root
}

// A thread the runtime already knows (the main thread, a script's own) stays as it is.
bool AttachThread(void* domain)
{
    if (t_AttachedHere != nullptr || (IsScriptingRuntimeStarted() && tavrec::api::ThreadCurrent() != nullptr))
        return false;
    t_AttachedHere = ScriptingThreadAttach(domain);
    return t_AttachedHere != nullptr;
}

void DetachThread()
{
    ScriptingThreadDetach(t_AttachedHere);
    t_AttachedHere = nullptr;
}

uint32_t NewFloatArray(int length)
{
    TavrecClass* single = GetCommonScriptingClasses().single;
    if (single == nullptr || length < 0)
        return 0;
    TavrecArray* array = tavrec::api::ArrayNew(single, length);
    return array != nullptr ? ScriptingGCHandleNew(ToScriptingObject(array)) : 0;
}

float* FloatArrayData(uint32_t handle)
{
    auto* array = reinterpret_cast<TavrecArray*>(ScriptingGCHandleGetTarget(handle));
    if (array == nullptr || tavrec::api::ArrayLength(array) == 0)
        return nullptr;
    return static_cast<float*>(ScriptArrayElementAddress(array, 0));
}

ScriptCallResult InvokeFilterRead(Behaviour& behaviour, uint32_t handle, int channels)
{
    if (!behaviour.IsDerivedFrom<MonoBehaviour>())
        return ScriptCallResult::kNoScript;
    bool threw = false;
    if (!static_cast<MonoBehaviour&>(behaviour).InvokeOnAudioFilterRead(ScriptingGCHandleGetTarget(handle), channels, &threw))
        return ScriptCallResult::kNoScript;
    return threw ? ScriptCallResult::kThrew : ScriptCallResult::kDone;
}

// Script-fed clips come with the script API that makes them; none exists yet.
ScriptCallResult NoPCMReader(AudioClip&, uint32_t)
{
    return ScriptCallResult::kNoScript;
}
ScriptCallResult NoPCMSetPosition(AudioClip&, int)
{
    return ScriptCallResult::kNoScript;
}

audiokit::DSP* GetOrCreateBehaviourFilter(Behaviour& behaviour)
{
    if (!behaviour.IsDerivedFrom<MonoBehaviour>())
        return nullptr;
    // The unit the audio module hands out is the kit DSP itself.
    return reinterpret_cast<audiokit::DSP*>(static_cast<MonoBehaviour&>(behaviour).GetOrCreateAudioFilter());
}

const ScriptAudioHooks kHooks = {&RootDomain,       &AttachThread,     &DetachThread, &NewFloatArray,
                                 &ScriptingGCHandleFree, &FloatArrayData, &InvokeFilterRead, &NoPCMReader,
                                 &NoPCMSetPosition, &GetOrCreateBehaviourFilter};
}

void InstallAudioScriptHooks()
{
    SetScriptAudioHooks(&kHooks);
}
