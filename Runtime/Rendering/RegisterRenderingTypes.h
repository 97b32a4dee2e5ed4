#pragma once
// The Rendering area's part of start-up.

// Registers the class callbacks of the camera, renderer, light and scene-settings classes. The
// player's start-up calls it with the other areas' in layer order, before the registry is built.
void RegisterRenderingTypes();
