/*
 * Records the name of each pointer message a script receives, together with the script itself, so
 * that tests can compare the order of messages as text such as "box.OnMouseEnter".
 */
#include "tests/ScriptBridge/MouseScripts.tav.h"
#include "tests/ScriptBridge/BridgeScripts.h"

namespace bridgetest
{
void MouseReceiver::OnMouseEnter() { Record(this, "OnMouseEnter"); }
void MouseReceiver::OnMouseOver() { Record(this, "OnMouseOver"); }
void MouseReceiver::OnMouseExit() { Record(this, "OnMouseExit"); }
void MouseReceiver::OnMouseDown() { Record(this, "OnMouseDown"); }
void MouseReceiver::OnMouseDrag() { Record(this, "OnMouseDrag"); }
void MouseReceiver::OnMouseUp() { Record(this, "OnMouseUp"); }
void MouseReceiver::OnMouseUpAsButton() { Record(this, "OnMouseUpAsButton"); }
}
