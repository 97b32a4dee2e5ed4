#pragma once
// What the tween kit sent the tests' probes, in order: "OnComplete", "OnUpdateInt 250", ...

#include "tests/TweenKit/TweenProbe.tav.h"

#include <string>
#include <vector>

namespace tweenkittest
{
extern std::vector<std::string> g_ProbeLog;
// The float updates' values since the log was last cleared.
extern std::vector<float> g_ProbeFloats;
}
