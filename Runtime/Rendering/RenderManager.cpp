#include "Runtime/Rendering/RenderManager.h"

RenderManager& RenderManagerInstance()
{
    static RenderManager manager;
    return manager;
}
