#pragma once
// The IMGUI area's part of start-up.

// Registers the class callbacks of the immediate-mode GUI's classes. The player's start-up calls it
// with the other areas' in layer order, before the registry is built.
void RegisterIMGUITypes();
