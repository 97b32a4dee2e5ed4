#pragma once
// The Particles area's part of start-up.

// Registers the class callbacks of the particle classes. The player's start-up calls it
// with the other areas' in layer order, before the registry is built.
void RegisterParticlesTypes();
