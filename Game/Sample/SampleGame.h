#pragma once
// The sample game's scripts, assembly "SampleGame": what the sample level's game objects run.

#include "Managed/Engine/EngineAssembly.h"

namespace samplegame
{
using namespace tavrec::vm;

ManagedAssembly& SampleGameAssembly();

// Moves its transform along x by a fixed step each frame and logs where it went.
struct Mover : ovrinengine::MonoBehaviour
{
    TAVREC_FIELDS(Mover, (int32_t) frames, (float) step);
    TAVREC_METHOD(void, Awake);
    TAVREC_METHOD(void, Start);
    TAVREC_METHOD(void, Update);
};
}
