#pragma once
// One camera's culling as a frame brackets it, for the targets over what a frame culls.

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/RendererScene.h"

#include <cstdint>

namespace fuzzscene
{
inline void Cull(Camera& camera, uint8_t flags)
{
    RendererScene& scene = GetRendererScene();
    scene.BeginCameraRender();
    CameraCullResults results;
    CameraCull(camera, flags, results);
    scene.EndCameraRender();
}
}
