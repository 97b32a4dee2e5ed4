// The tween kit's hashes from any sequence of keys and values (known keys in any case, unknown
// ones, numbers, vectors, strings, ease types, null, non-string keys, odd counts), handed to each
// of its calls on a game object under a parent, then frames of any length and time scale run the
// tweens, with an object destroyed on the way now and then. Logged errors are allowed; a crash, a
// leak or a tween of finite time left running is not.

#include "Managed/TweenKit/iTween.tav.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/Threads/MainThreadReleases.h"
#include "fuzz/Support/FuzzEngineAPI.h"
#include "fuzz/Support/FuzzInput.h"
#include "libtavrec/vm/String.h"

#include <cmath>
#include <limits>

namespace engine = ovrinengine;
using fuzzinput::Take;
using tavrec::vm::ObjectRef;
using tavrec::vm::Ref;
using tweenkit::iTween;

// What the runtime's start-up allocates is reachable only through the collector's heap, which the
// leak checker does not scan.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:tavrec::vm::Runtime::Initialize\nleak:tavrec::vm::Thread::AttachCurrent\nleak:tavrec::vm::"
           "MetadataCache::\n"
           "leak:StartScriptingRuntime\nleak:MonoManager::AfterLoad\nleak:CreateOwnedNative\nleak:LLVMFuzzerInitialize\n";
}

namespace
{
const char* const kKeys[] = {"position", "scale",  "x",        "y",          "z",        "from",  "to",
                             "amount",   "time",   "delay",    "easetype",   "oncomplete", "onupdate", "TIME",
                             "EaseType", "colour", "",         "OnComplete", "looptype"};
const char* const kTexts[] = {"easeOutBack", "linear", "EASEINCIRC", "noSuchEase", "OnComplete", "", "Update"};

bool s_Endless = false;

float TakeFloat(const uint8_t*& data, size_t& size)
{
    static const float kSpecial[] = {0.0f, -1.0f, 1e-30f, std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    const uint8_t kind = Take<uint8_t>(data, size);
    if (kind >= 248)
    {
        // A time or delay of infinity or the largest float never ends: nothing to check after.
        s_Endless = s_Endless || kind >= 252;
        return kSpecial[kind - 248];
    }
    return float(kind) * 0.125f - 8.0f;
}

ObjectRef TakeValue(const uint8_t*& data, size_t& size)
{
    switch (Take<uint8_t>(data, size) % 9)
    {
    case 0: return nullptr;
    case 1: return iTween::BoxArgument(TakeFloat(data, size));
    case 2: return iTween::BoxArgument(static_cast<int32_t>(Take<int16_t>(data, size)));
    case 3: return iTween::BoxArgument(static_cast<double>(TakeFloat(data, size)));
    case 4:
    {
        const float x = TakeFloat(data, size), y = TakeFloat(data, size);
        return iTween::BoxArgument(engine::Vector3{x, y, TakeFloat(data, size)});
    }
    case 5: return iTween::BoxArgument(kTexts[Take<uint8_t>(data, size) % std::size(kTexts)]);
    case 6: return iTween::BoxArgument(static_cast<iTween::EaseType>(Take<uint8_t>(data, size)));
    case 7: return iTween::BoxArgument(true);
    default: return iTween::BoxArgument(kKeys[Take<uint8_t>(data, size) % std::size(kKeys)]);
    }
}

void Frame(float step)
{
    GetTimeManager().SetFixedFrameStep(step);
    GetTimeManager().Update();
    GetBehaviourManager()->Update();
    GetDelayedCallManager().Update(kRunDynamicFrameRate);
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzengine::StartEngineWithScripting({"OvrinEngine.dll", "TweenKit.dll"});
    return 0;
}

// The input: up to four calls, each a byte choosing the call, a count, then that many arguments
// (a key's byte, or a value); then frames, each a byte of step length and one of time scale.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::set<int32_t> before = fuzzengine::LiveObjects();
    s_Endless = false;
    {
        auto parent = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("parent"));
        auto target = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("target"));
        target->get_transform()->SetParent(parent->get_transform(), false);
        for (int call = 0; call < 4 && size > 0; ++call)
        {
            const uint8_t choice = Take<uint8_t>(data, size);
            const int count = Take<uint8_t>(data, size) % 16;
            auto args = tavrec::vm::ArrayOf<ObjectRef>::New(count);
            for (int i = 0; i < count; ++i)
            {
                const bool key = i % 2 == 0 && Take<uint8_t>(data, size) < 224;
                args->Data()[i] = key ? iTween::BoxArgument(kKeys[Take<uint8_t>(data, size) % std::size(kKeys)])
                                      : TakeValue(data, size);
            }
            Ref<tavrec::vm::corlib::Hashtable> hash = iTween::Hash(args);
            switch (choice % 5)
            {
            case 0: iTween::MoveTo(target, hash); break;
            case 1: iTween::ScaleTo(target, hash); break;
            case 2: iTween::RotateAdd(target, hash); break;
            case 3: iTween::ValueTo(target, hash); break;
            default: iTween::ShakePosition(target, hash); break;
            }
        }
        for (int frame = 0; frame < 24 && size > 0; ++frame)
        {
            const uint8_t step = Take<uint8_t>(data, size);
            GetTimeManager().SetTimeScale(float(Take<uint8_t>(data, size) % 5));
            if (step >= 250)
                engine::Object::Destroy(step % 2 == 0 ? parent : target);
            else if (engine::Object::op_Implicit(parent))
                parent->get_transform()->set_position(engine::Vector3{float(frame), 0, 0});
            Frame(float(step) / 64.0f);
        }
        GetTimeManager().SetTimeScale(1);
        // Long frames end every tween that is left; none stays on a live object.
        for (int frame = 0; frame < 4; ++frame)
            Frame(1e6f);
        if (engine::Object::op_Implicit(target) && !s_Endless)
            fuzzinput::Require(target->GetComponents<iTween>()->Length() == 0);
    }
    GetTimeManager().SetFixedFrameStep(0);
    fuzzengine::RemoveObjectsMadeSince(before);
    RunQueuedMainThreadReleases();
    return 0;
}
