// Calls arriving for a script: the first byte picks the call's name (each parameter kind, the
// mismatches, a method without the attribute, a name no script has), the rest is the call's
// parameters, offered to a game object's scripts as a received call is. No crash, no read past the
// call, and no string or array longer than the call's bytes could hold.
#include "Platform/NetKit/NetKitBitStream.h"
#include "Platform/NetKit/NetKitAddress.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/NetworkRPCDelivery.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Networking/NetworkViewID.h"
#include "Runtime/ObjectModel/Threads/MainThreadReleases.h"
#include "fuzz/Networking/ScriptRPCDelivery.tav.h"
#include "fuzz/Support/FuzzEngineAPI.h"
#include "fuzz/Support/FuzzInput.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <iterator>
#include <set>
#include <string>

extern "C" const char* __lsan_default_suppressions()
{
    return fuzzengine::kScriptingLeakSuppressions;
}

namespace rpcfuzz
{
namespace
{
constexpr const char* kScriptRPCFuzzNames[] = {
    "Say",        "TakeValues", "TakeInfo",    "TakeDouble",    "TakeByte",     "TakeBools",   "TakeBytes",
    "TakeInts",   "TakeFloats", "TakePlayers", "TakeViewIDs",   "TakeVectors",  "TakeRotations", "TakeStrings",
    "TakeMixed",  "Plain",      "Missing",
};

// The bytes of the call being delivered: what any string or array a method receives must fit in.
size_t s_ScriptRPCCallBytes = 0;

void RequireFitsCall(size_t elements, size_t elementBytes)
{
    fuzzinput::Require(elements * elementBytes <= s_ScriptRPCCallBytes);
}

template <class E>
void RequireArrayFitsCall(Ref<ArrayOf<E>> values, size_t elementBytes)
{
    if (values.Get() != nullptr)
        RequireFitsCall(size_t(values->Length()), elementBytes);
}

void RequireStringFitsCall(StringRef text)
{
    if (text.Get() != nullptr)
        RequireFitsCall(size_t(tavrec::vm::String::GetLength(text.Get())), 1);
}

MonoScript* s_ScriptRPCReceiverScript = nullptr;

void StartScriptRPCDelivery()
{
    fuzzengine::StartEngineWithScripting({"OvrinEngine.dll", "RPCFuzz.dll"});
    s_ScriptRPCReceiverScript = CreateObjectFromCode<MonoScript>();
    s_ScriptRPCReceiverScript->SetScriptClassName("RPCFuzzReceiver");
    s_ScriptRPCReceiverScript->SetAssemblyName("RPCFuzz.dll");
    s_ScriptRPCReceiverScript->AfterLoad(0);
}
} // namespace

void RPCFuzzReceiver::Say(StringRef text, int32_t)
{
    RequireStringFitsCall(text);
}
void RPCFuzzReceiver::TakeValues(bool, int32_t, float, ovrinengine::NetworkPlayer, ovrinengine::NetworkViewID,
                                 ovrinengine::Vector3, ovrinengine::Quaternion)
{
}
void RPCFuzzReceiver::TakeInfo(int32_t, ovrinengine::NetworkMessageInfo)
{
}
void RPCFuzzReceiver::TakeDouble(double, int32_t)
{
    // A double is no parameter a call can carry: the delivery refuses it before the call.
    fuzzinput::Require(false);
}
void RPCFuzzReceiver::TakeByte(uint8_t)
{
    fuzzinput::Require(false);
}
void RPCFuzzReceiver::TakeBools(Ref<ArrayOf<bool>> values)
{
    RequireArrayFitsCall(values, 1);
}
void RPCFuzzReceiver::TakeBytes(Ref<ArrayOf<uint8_t>> values)
{
    RequireArrayFitsCall(values, 1);
}
void RPCFuzzReceiver::TakeInts(Ref<ArrayOf<int32_t>> values)
{
    RequireArrayFitsCall(values, 4);
}
void RPCFuzzReceiver::TakeFloats(Ref<ArrayOf<float>> values)
{
    RequireArrayFitsCall(values, 4);
}
void RPCFuzzReceiver::TakePlayers(Ref<ArrayOf<ovrinengine::NetworkPlayer>> values)
{
    RequireArrayFitsCall(values, 4);
}
void RPCFuzzReceiver::TakeViewIDs(Ref<ArrayOf<ovrinengine::NetworkViewID>> values)
{
    RequireArrayFitsCall(values, 12);
}
void RPCFuzzReceiver::TakeVectors(Ref<ArrayOf<ovrinengine::Vector3>> values)
{
    RequireArrayFitsCall(values, 12);
}
void RPCFuzzReceiver::TakeRotations(Ref<ArrayOf<ovrinengine::Quaternion>> values)
{
    RequireArrayFitsCall(values, 16);
}
void RPCFuzzReceiver::TakeStrings(Ref<ArrayOf<StringRef>>)
{
    // Arrays of strings do not travel.
    fuzzinput::Require(false);
}
void RPCFuzzReceiver::TakeMixed(Ref<ArrayOf<int32_t>> numbers, StringRef text, Ref<ArrayOf<ovrinengine::Vector3>> points)
{
    RequireArrayFitsCall(numbers, 4);
    RequireStringFitsCall(text);
    RequireArrayFitsCall(points, 12);
}
void RPCFuzzReceiver::Plain(int32_t)
{
    // Without the attribute a method is never called.
    fuzzinput::Require(false);
}
} // namespace rpcfuzz

using namespace rpcfuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartScriptRPCDelivery();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::set<int32_t> before = fuzzengine::LiveObjects();
    const uint8_t pick = fuzzinput::Take<uint8_t>(data, size);
    const char* name = kScriptRPCFuzzNames[pick % std::size(kScriptRPCFuzzNames)];
    // Now and then the call comes for a game object without its network view.
    const bool withView = (pick & 0x80) == 0;

    GameObject* gameObject = CreateGameObjectWithComponentList("receiver", 0, 0, "Transform", nullptr);
    auto* behaviour = CreateObjectFromCode<MonoBehaviour>();
    behaviour->SetScript(s_ScriptRPCReceiverScript);
    gameObject->AddComponentInternal(*behaviour);
    NetworkView* view = nullptr;
    if (withView)
    {
        std::string error;
        view = static_cast<NetworkView*>(AddComponentByClassName(*gameObject, "NetworkView", error));
    }
    gameObject->Activate();

    s_ScriptRPCCallBytes = size;
    NetKitBitStream stream(data, uint32_t(size));
    InvokeRPCOnScripts(*gameObject, name, stream, NetKitSystemAddress::Unassigned(), NetworkViewID::Scene(7), 1500,
                       view);
    fuzzinput::Require(stream.GetReadOffset() <= stream.GetNumberOfBitsUsed());

    fuzzengine::RemoveObjectsMadeSince(before);
    RunQueuedMainThreadReleases();
    return 0;
}
