#pragma once
// The event tests' scripts (EventTestScripts.tav) and the log their handlers write.

#include "tests/UIToolkit/EventTestScripts.tav.h"

#include <string>
#include <vector>

namespace uitest
{
// "<label>:<event>" per handler call, in order; the tests clear it.
extern std::vector<std::string> g_EventLog;
// The click count of each pointer-click an EventRecorder takes, in order.
extern std::vector<int> g_ClickCounts;
// The direction of each move event an EventRecorder takes, in order.
extern std::vector<int> g_MoveDirections;
}
