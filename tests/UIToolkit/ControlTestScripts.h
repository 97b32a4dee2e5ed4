#pragma once
// The control tests' scripts (ControlTestScripts.tav) and the log their toggle listeners write.

#include "tests/UIToolkit/ControlTestScripts.tav.h"

#include <string>
#include <vector>

namespace uitest
{
// "<label>:true" or "<label>:false" per value event, in order; the tests clear it.
extern std::vector<std::string> g_ToggleLog;
// Each value a ValueListener is sent, in order; the tests clear it.
extern std::vector<float> g_SliderValues;
// Each position a PositionListener is sent, in order; the tests clear it.
extern std::vector<ovrinengine::Vector2> g_ScrollPositions;
// "<label>:<value>" per string event a FieldListener is sent, in order; the tests clear it.
extern std::vector<std::string> g_FieldLog;
}
