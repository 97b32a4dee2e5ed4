#include "Runtime/Rendering/LightManager.h"

#include "Runtime/Rendering/Light.h"

LightManager& GetLightManager()
{
    static LightManager manager;
    return manager;
}

void LightManager::AddLight(Light& light)
{
    m_Lights.PushBack(light.GetListNode());
}

void LightManager::RemoveLight(Light& light)
{
    light.GetListNode().RemoveFromList();
}
