/*
 * Records a driven RectTransform's reapply as a "label:name" event, going from the managed
 * reference to its native object to read the name.
 */
#include "tests/ScriptBridge/BridgeScripts.h"
#include "tests/ScriptBridge/RectTransformScripts.tav.h"

#include "Managed/Engine/Canvas/RectTransform.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace bridgetest
{
void DrivenRecorder::OnReapply(Ref<ovrinengine::RectTransform> driven)
{
    ::Object* native = driven.Get() != nullptr ? ScriptingObjectGetNativePointer(ToScriptingObject(driven.Get())) : nullptr;
    // A null reference gives "label:null", as does one whose native object is null.
    BridgeEvents().push_back(tavrec::vm::String::ToUtf8(label.Get()) + ":" +
                             (native != nullptr ? native->GetName() : std::string("null")));
}
}
