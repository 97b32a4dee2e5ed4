#pragma once
// The toolkit tests' scripts (UITestScripts.tav) and the log their rebuilds write.

#include "tests/UIToolkit/UITestScripts.tav.h"

#include <string>
#include <vector>

namespace uitest
{
// "<name>:<stage>" per rebuild, in order; the tests clear it.
extern std::vector<std::string> g_RebuildLog;
// Each colour a TweenHost received, in order; the tests clear it.
extern std::vector<ovrinengine::Color> g_TweenColors;
}
