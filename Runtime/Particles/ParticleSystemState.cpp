#include "Runtime/Particles/ParticleSystemState.h"

namespace
{
int32_t gRandomSeedCounter = 4919;

// max(value, lo) that also takes NaN as lo.
float AtLeast(float value, float lo)
{
    return value >= lo ? value : lo;
}
} // namespace

void ParticleSystemReadOnlyState::CheckConsistency()
{
    lengthInSec = std::min(AtLeast(lengthInSec, 0.1f), 100000.0f);
    startDelay = AtLeast(startDelay, 0.0f);
    speed = AtLeast(speed, 0.0f);
}

int32_t NextRandomSeed()
{
    return ++gRandomSeedCounter;
}
