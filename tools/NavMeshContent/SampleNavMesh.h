#pragma once
// The sample level's navigation mesh: its floor with the cube and the sphere as holes
// (tools/SampleContent/SampleScene.h), as the plan the floor writer bakes.

#include <iterator>

#include "tools/NavMeshContent/FloorNavMesh.h"
#include "tools/SampleContent/SampleScene.h"

inline FloorNavMeshPlan SampleNavMeshPlan()
{
    FloorNavMeshPlan plan;
    const SampleShape& floor = kSampleShapes[std::size(kSampleShapes) - 1];
    plan.floor = {floor.position[0] - kSampleFloorHalfSize, floor.position[2] - kSampleFloorHalfSize,
                  floor.position[0] + kSampleFloorHalfSize, floor.position[2] + kSampleFloorHalfSize};
    plan.height = floor.position[1];
    plan.tileSize = kSampleNavTileSize;
    plan.agentRadius = kSampleNavAgentRadius;
    const float reach = kSampleShapeHalfSize + kSampleNavAgentRadius;
    for (size_t i = 0; i + 1 < std::size(kSampleShapes); ++i)
    {
        const float* at = kSampleShapes[i].position;
        plan.holes.push_back({at[0] - reach, at[2] - reach, at[0] + reach, at[2] + reach});
    }
    return plan;
}
