#include "Runtime/Terrain/TreeWind.h"

namespace
{
WindForceQuery gWindForceQuery = nullptr;
}

void SetWindForceQuery(WindForceQuery query)
{
    gWindForceQuery = query;
}

Vector4f ComputeWindForce(const AABB& bounds)
{
    return gWindForceQuery != nullptr ? gWindForceQuery(bounds) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}
