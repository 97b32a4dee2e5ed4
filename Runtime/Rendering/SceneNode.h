#pragma once
// The culling record of one renderer: what a camera tests before it reads the renderer itself.

#include <cstdint>

class BaseRenderer;

struct SceneNode
{
    BaseRenderer* renderer = nullptr; // null for a placeholder
    int32_t layer = 0;
    int32_t occlusionIndex = -1; // -1 when the occlusion data does not cover the node
    int32_t lodGroupIndex = 0;
    uint32_t lodMask = 0; // 0: takes no part in LOD culling
    bool needsWillRenderCallback = false;
    bool dirtyBounds = false;
    bool removalPending = false;
};
