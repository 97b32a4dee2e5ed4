#pragma once
// The UI vertex (60 bytes) of laid-out text and of the managed UI toolkit. Layout writes position,
// colour and uv0 only.

#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/ObjectModel/Math/Vector4.h"

struct UIVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv0;
    Vector2f uv1;
    Vector4f tangent;
};
static_assert(sizeof(UIVertex) == 60);
