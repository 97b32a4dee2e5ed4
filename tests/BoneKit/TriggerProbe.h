#pragma once
// What the bone kit told the tests' trigger probes, in order: "hero_run:10:step:bone1", ...

#include "tests/BoneKit/TriggerProbe.tav.h"

#include <string>
#include <vector>

namespace bonekittest
{
extern std::vector<std::string> g_TriggerLog;
}
