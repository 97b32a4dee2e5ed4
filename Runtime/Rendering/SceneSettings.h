#pragma once
// SceneSettings: the per-scene manager that carries the scene's baked occlusion data (a tome of the
// occlusion kit) and the lists that tie the tome's static objects and gates back to the scene's
// renderers and portals. Its class initialisation makes the renderer scene, its clean-up frees it.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"

#include <vector>

class OcclusionPortal;
class OcclusionTome;
class Renderer;

class SceneSettings : public LevelGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(SceneSettings, LevelGameManager, 29)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    ~SceneSettings() override;

    // Tells the renderer scene to rebuild from this scene's data.
    void AfterLoad(int mode) override;

    // Null when the scene has no usable data.
    const OcclusionTome* GetOcclusionTome() const { return m_Tome; }
    // Replaces the tome with one loaded from bytes; data the kit cannot use logs a warning and keeps
    // no tome.
    void SetOcclusionData(const uint8_t* bytes, size_t size);
    const std::vector<PPtr<Renderer>>& GetPVSObjects() const { return m_PVSObjectsArray; }
    const std::vector<PPtr<OcclusionPortal>>& GetPVSPortals() const { return m_PVSPortalsArray; }
    void SetPVSObjects(std::vector<PPtr<Renderer>> objects) { m_PVSObjectsArray = std::move(objects); }
    void SetPVSPortals(std::vector<PPtr<OcclusionPortal>> portals) { m_PVSPortalsArray = std::move(portals); }

private:
    void FreeTome();

    OcclusionTome* m_Tome = nullptr;
    std::vector<PPtr<Renderer>> m_PVSObjectsArray;
    std::vector<PPtr<OcclusionPortal>> m_PVSPortalsArray;
};

// The scene's settings in manager slot 17, or null.
SceneSettings* GetSceneSettings();

void RegisterClassCallbacks_SceneSettings();
