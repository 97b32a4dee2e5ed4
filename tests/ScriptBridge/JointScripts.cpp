/*
 * Logs a joint break with its force in std::to_string form: "OnJointBreak 2.500000".
 */
#include "tests/ScriptBridge/JointScripts.tav.h"
#include "tests/ScriptBridge/BridgeScripts.h"

#include <string>

namespace bridgetest
{
void JointBreakReceiver::OnJointBreak(float breakForce)
{
    Record(this, ("OnJointBreak " + std::to_string(breakForce)).c_str());
}
}
