#pragma once
// The Mono area's part of start-up.

// Registers the class callbacks of the script behaviour, script and scripting-manager classes. The
// player's start-up calls it with the other areas' in layer order, before the registry is built.
void RegisterMonoTypes();
