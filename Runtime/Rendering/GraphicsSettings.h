#pragma once
// GraphicsSettings: the project-wide list of shaders every build must contain. Its class
// initialisation makes the render manager and its clean-up frees it.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"

#include <vector>

class Shader;

class GraphicsSettings : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager, 30)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;

    std::vector<PPtr<Shader>> m_AlwaysIncludedShaders;
};

void RegisterClassCallbacks_GraphicsSettings();
