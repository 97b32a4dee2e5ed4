/*
 * Adds one to heard on each OnDisplaysUpdated call and keeps nothing else.
 */
#include "tests/ScriptBridge/ServiceScripts.tav.h"

namespace bridgetest
{
void DisplaysListener::OnDisplaysUpdated()
{
    ++heard;
}
}
