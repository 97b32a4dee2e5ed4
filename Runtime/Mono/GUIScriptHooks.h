#pragma once
// What the immediate-mode GUI asks of scripts, installed with the script behaviour's class: the
// managed master event made current, and the window functions with their skins and styles held
// by collector handles.

#include <cstdint>

void InstallGUIScriptHooks();
// Drops the automatic layout's cache of a behaviour that is going away.
void ForgetGUILayoutCache(int32_t instanceID);
