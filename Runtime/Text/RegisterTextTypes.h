#pragma once
// The Text area's part of start-up.

// Registers the class callbacks of the font, text-mesh and GUI element and layer classes. The
// player's start-up calls it with the other areas' in layer order, before the registry is built.
void RegisterTextTypes();
