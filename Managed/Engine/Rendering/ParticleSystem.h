#pragma once
// OvrinEngine.ParticleSystem and OvrinEngine.Particle (ParticleSystem.tav): the script view of the
// engine's particle systems, with the child-system forms of play, stop, pause and the alive test.

#include "Managed/Engine/Rendering/ParticleSystem.tav.h"
