#pragma once
// The light manager: the lights enabled on active game objects, in the order they joined, which light culling
// walks.

#include "Runtime/ObjectModel/Utilities/LinkedList.h"

class Light;

class LightManager
{
public:
    void AddLight(Light& light);
    void RemoveLight(Light& light);
    List<Light>& GetAllLights() { return m_Lights; }

private:
    List<Light> m_Lights;
};

LightManager& GetLightManager();
