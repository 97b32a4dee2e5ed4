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

bool GetSpaceConversion(Matrix4x4f& out, bool worldSimulation, bool inWorldSpace, const Matrix4x4f& emitterMatrix)
{
    if (worldSimulation == inWorldSpace)
    {
        out = Matrix4x4f::identity;
        return false;
    }
    if (worldSimulation)
        out = emitterMatrix;
    else
        emitterMatrix.InvertAffine(out); // zeroed when singular
    return true;
}

bool GetSpaceConversions(Matrix4x4f& toSimulation, Matrix4x4f& toModule, bool worldSimulation,
                         bool inWorldSpace, const Matrix4x4f& emitterMatrix)
{
    if (!GetSpaceConversion(toSimulation, worldSimulation, inWorldSpace, emitterMatrix))
    {
        toModule = Matrix4x4f::identity;
        return false;
    }
    GetSpaceConversion(toModule, !worldSimulation, !inWorldSpace, emitterMatrix);
    return true;
}
