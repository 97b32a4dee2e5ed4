#pragma once
// The sample game's scripts, assembly "SampleGame": what the sample level's game objects run.

#include "Managed/Engine/EngineAssembly.h"

namespace samplegame
{
using namespace tavrec::vm;

ManagedAssembly& SampleGameAssembly();

// Moves its transform along x by its step each frame and logs where it went. Its tuning values
// (step, turnAt, label) are serialized fields that the level stores; frames counts at run time.
struct Mover : ovrinengine::MonoBehaviour
{
    TAVREC_FIELDS(Mover, (float) step, (float) turnAt, (Ref<TavrecString>) label, (int32_t) frames);
    TAVREC_METHOD(void, Awake);
    TAVREC_METHOD(void, Start);
    TAVREC_METHOD(void, Update);
};
}
