#pragma once
// The terrain engine as cameras and navigation see it; its operations come with the terrain engine.
// The module owns the object and clears the slot before deleting it; callers fetch the pointer
// each time and do nothing when it is null (the module is not part of the build or not started).

class ITerrainManager
{
public:
    virtual ~ITerrainManager() = default;
};

// The process-wide slot: null until the module's start-up sets it.
ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* instance);
