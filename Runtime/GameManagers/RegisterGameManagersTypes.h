#pragma once
// The GameManagers area's part of start-up.

// Registers the class callbacks of the time, input, delayed-call and build-settings managers. The
// player's start-up calls it with the other areas' in layer order, before the registry is built.
void RegisterGameManagersTypes();
