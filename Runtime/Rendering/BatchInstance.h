#pragma once
// One visible object of a run the render loop hands to a renderer type's batch draw.

#include "Runtime/ObjectModel/Math/Matrix4x4.h"

#include <cstdint>

class BaseRenderer;

struct BatchInstance
{
    Matrix4x4f worldMatrix;
    BaseRenderer* renderer;
    int32_t subsetIndex;   // the sub-mesh of the renderer's mesh
    int32_t transformType; // bit 0 uniform scale, bit 1 non-uniform, as the device reads them
};
