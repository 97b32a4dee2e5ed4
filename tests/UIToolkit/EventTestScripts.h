#pragma once
// The event tests' scripts (EventTestScripts.tav) and the log their handlers write.

#include "tests/UIToolkit/EventTestScripts.tav.h"

#include <string>
#include <vector>

namespace uitest
{
// "<label>:<event>" per handler call, in order; the tests clear it.
extern std::vector<std::string> g_EventLog;
}
