#include "tests/ScriptBridge/MouseScripts.tav.h"
#include "tests/ScriptBridge/BridgeScripts.h"

#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

namespace bridgetest
{
namespace
{
void Record(MouseReceiver* self, const char* what)
{
    ::Object* native = ScriptingObjectGetNativePointer(ToScriptingObject(self));
    BridgeEvents().push_back((native != nullptr ? native->GetName() : std::string("(unbound)")) + "." + what);
    if (ScriptHook hook = BridgeHook())
        hook(self, what);
}
}

void MouseReceiver::OnMouseEnter() { Record(this, "OnMouseEnter"); }
void MouseReceiver::OnMouseOver() { Record(this, "OnMouseOver"); }
void MouseReceiver::OnMouseExit() { Record(this, "OnMouseExit"); }
void MouseReceiver::OnMouseDown() { Record(this, "OnMouseDown"); }
void MouseReceiver::OnMouseDrag() { Record(this, "OnMouseDrag"); }
void MouseReceiver::OnMouseUp() { Record(this, "OnMouseUp"); }
void MouseReceiver::OnMouseUpAsButton() { Record(this, "OnMouseUpAsButton"); }
}
