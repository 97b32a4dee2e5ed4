#include "tests/ScriptBridge/AnimationEventScripts.tav.h"
#include "tests/ScriptBridge/BridgeScripts.h"

#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace bridgetest
{
namespace
{
void RecordText(MonoBehaviour* self, const std::string& what)
{
    bridgetest::Record(self, what.c_str());
}
}

void AnimationEventReceiver::NoArgument() { Record(this, "NoArgument"); }
void AnimationEventReceiver::TakeFloat(float value) { RecordText(this, "TakeFloat:" + std::to_string(value)); }
void AnimationEventReceiver::TakeInt(int32_t value) { RecordText(this, "TakeInt:" + std::to_string(value)); }
void AnimationEventReceiver::TakeString(StringRef value)
{
    RecordText(this, "TakeString:" + (value.Get() != nullptr ? tavrec::vm::String::ToUtf8(value.Get()) : std::string("null")));
}
void AnimationEventReceiver::TakeMood(EventMood value) { RecordText(this, "TakeMood:" + std::to_string(int(value))); }
void AnimationEventReceiver::TakeTransform(Ref<ovrinengine::Transform> value)
{
    ::Object* native = value.Get() != nullptr ? ScriptingObjectGetNativePointer(ToScriptingObject(value.Get())) : nullptr;
    RecordText(this, std::string("TakeTransform:") + (native != nullptr ? native->GetName() : "null"));
}
void AnimationEventReceiver::TakeDouble(double) { Record(this, "TakeDouble"); }
void AnimationEventReceiver::TakeTwo(int32_t, int32_t) { Record(this, "TakeTwo"); }
Ref<YieldSteps> AnimationEventReceiver::Routine()
{
    Record(this, "Routine");
    auto steps = New<YieldSteps>();
    steps->owner = this;
    return steps;
}
}
