/*
 * Lets the audio code reach the script runtime through a table of plain functions. A native thread
 * attaches itself, sample arrays are made and passed around as collector handles, and the invokers
 * turn a handle back into its array for a filter or clip callback. Script results come back as one
 * of three outcomes: no script, threw or done. Shared state is small: a per-thread attachment
 * record and one cached method for each clip callback.
 */
#include "Runtime/Mono/AudioScriptHooks.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "libtavrec/api/RuntimeApi.h"

#include <atomic>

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

// Must run on the thread whose AttachThread returned true, since the record is thread-local.
// Clearing it lets the thread attach again later.
void DetachThread()
{
    ScriptingThreadDetach(t_AttachedHere);
    t_AttachedHere = nullptr;
}

// Zero means failure. The sign is tested before the cast, where a length of -1 would become
// 4294967295. The handle keeps the array alive until it is freed through the table's free
// function.
uint32_t NewFloatArray(int length)
{
    TavrecClass* single = GetCommonScriptingClasses().single;
    if (single == nullptr || length < 0)
        return 0;
    TavrecArray* array = ScriptingArrayNew(single, sizeof(float), uint32_t(length));
    return array != nullptr ? ScriptingGCHandleNew(ToScriptingObject(array)) : 0;
}

// The pointer leads into the managed array itself, so it must not be used after the handle is
// freed. An empty array has no first element and gives null.
float* FloatArrayData(uint32_t handle)
{
    auto* array = reinterpret_cast<TavrecArray*>(ScriptingGCHandleGetTarget(handle));
    if (ScriptingArrayLength(array) == 0)
        return nullptr;
    return static_cast<float*>(ScriptingArrayElementAddress(array, sizeof(float), 0));
}

ScriptCallResult InvokeFilterRead(Behaviour& behaviour, uint32_t handle, int channels)
{
    if (!behaviour.IsDerivedFrom<MonoBehaviour>())
        return ScriptCallResult::kNoScript;
    bool threw = false;
    // The return value tells whether there was a callback to run, and threw tells how it ended, so
    // a missing callback is not reported as an exception.
    if (!static_cast<MonoBehaviour&>(behaviour).InvokeOnAudioFilterRead(ScriptingGCHandleGetTarget(handle), channels, &threw))
        return ScriptCallResult::kNoScript;
    return threw ? ScriptCallResult::kThrew : ScriptCallResult::kDone;
}

// The clip's managed invoker by name, found once: a method (metadata, not a managed reference),
// looked up on whichever kit thread asks first.
template <class AddArgument>
ScriptCallResult InvokeClipMethod(AudioClip& clip, const char* methodName, std::atomic<const TavrecMethod*>& cached,
                                  AddArgument addArgument)
{
    // Threads may race here and both do the lookup; each then stores its own result. A failed
    // lookup stores null, so the next call searches again.
    const TavrecMethod* method = cached.load(std::memory_order_acquire);
    if (method == nullptr)
    {
        method = FindMethodInNamedClass("OvrinEngine", "AudioClip", methodName);
        cached.store(method, std::memory_order_release);
    }
    ScriptingObject* wrapper = method != nullptr ? ObjectToScriptingWrapper(&clip) : nullptr;
    if (wrapper == nullptr)
        return ScriptCallResult::kNoScript;
    ScriptingInvocation invocation(method);
    invocation.object = wrapper;
    addArgument(invocation);
    TavrecException* exception = nullptr;
    // Taking the exception here keeps it from the audio caller: it is logged against the clip and
    // reported as kThrew.
    invocation.Invoke(&exception);
    if (exception == nullptr)
        return ScriptCallResult::kDone;
    LogScriptingException(exception, clip.GetInstanceID());
    return ScriptCallResult::kThrew;
}

ScriptCallResult InvokePCMReader(AudioClip& clip, uint32_t handle)
{
    // Each invoker owns its cache, because the two share InvokeClipMethod but call different
    // methods.
    static std::atomic<const TavrecMethod*> s_Reader{nullptr};
    return InvokeClipMethod(clip, "InvokePCMReaderCallback_Internal", s_Reader,
                            [&](ScriptingInvocation& invocation) { invocation.AddObject(ScriptingGCHandleGetTarget(handle)); });
}
ScriptCallResult InvokePCMSetPosition(AudioClip& clip, int position)
{
    static std::atomic<const TavrecMethod*> s_SetPosition{nullptr};
    return InvokeClipMethod(clip, "InvokePCMSetPositionCallback_Internal", s_SetPosition,
                            [&](ScriptingInvocation& invocation) { invocation.AddInt(position); });
}

audiokit::DSP* GetOrCreateBehaviourFilter(Behaviour& behaviour)
{
    if (!behaviour.IsDerivedFrom<MonoBehaviour>())
        return nullptr;
    // The unit the audio module hands out is the kit DSP itself.
    return reinterpret_cast<audiokit::DSP*>(static_cast<MonoBehaviour&>(behaviour).GetOrCreateAudioFilter());
}

// Filled by position, so the order must follow the members of ScriptAudioHooks. The table has
// static lifetime, so the pointer handed over at installation stays valid.
const ScriptAudioHooks kHooks = {&RootDomain,       &AttachThread,     &DetachThread, &NewFloatArray,
                                 &ScriptingGCHandleFree, &FloatArrayData, &InvokeFilterRead, &InvokePCMReader,
                                 &InvokePCMSetPosition, &GetOrCreateBehaviourFilter};
}

void InstallAudioScriptHooks()
{
    SetScriptAudioHooks(&kHooks);
}
