#pragma once
// The Shaders area's part of start-up.

// Registers the class callbacks of the shader and material classes. The player's start-up calls it
// with the other areas' in layer order, before the registry is built.
void RegisterShadersTypes();
