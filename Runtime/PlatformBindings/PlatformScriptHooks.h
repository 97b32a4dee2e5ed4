#pragma once
// What the platform layer calls in scripts, installed by the shell at start-up: the display list
// it hands over becomes OvrinEngine.Display's list, and its "displays updated" event reaches
// Display.FireDisplaysUpdated. A list handed over before the scripts are loaded is kept and
// delivered before that event. Main thread only.

void InstallPlatformScriptHooks();
// The list of the shell's screens as Display.RecreateDisplayList takes it (tests call it too).
void RecreateScriptDisplayList(const void* const* screens, int count);
