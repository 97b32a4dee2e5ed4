#pragma once
// The ObjectModel area's part of start-up.

// Registers the class callbacks of the core's classes: objects, game objects, components, transforms,
// game managers, tags. The player's start-up calls it with the other areas' in layer order, before the
// registry is built.
void RegisterObjectModelTypes();
