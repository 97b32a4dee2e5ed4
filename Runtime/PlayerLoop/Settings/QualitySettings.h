#pragma once
// QualitySettings: the project's ordered quality levels, each a record of rendering limits, and the
// level in use, which the player takes from the preference "OvrinGraphicsQuality" when it exists.
// Users read the current level's fields when they need them; ApplySettings pushes the few values
// that other subsystems keep copies of.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

#include <string>
#include <vector>

struct QualitySetting
{
    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::string name = "Fastest";
    int pixelLightCount = 0;
    int shadows = 0;
    int shadowResolution = 0;
    int shadowProjection = 1;
    int shadowCascades = 1;
    float shadowDistance = 15.0f;
    int blendWeights = 1;
    int textureQuality = 1;
    int anisotropicTextures = 0;
    int antiAliasing = 0;
    int vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;
    float lodBias = 0.3f;
    int maximumLODLevel = 0;
    int particleRaycastBudget = 4;
};

// Where applied settings go in subsystems this build does not have yet; null until installed.
struct QualitySettingsTargets
{
    void (*SetGlobalAnisotropicLimits)(int mode);
    void (*ReapplyMasterTextureLimit)(int limit, bool reload);
    // Null while no LOD group manager exists.
    void (*SetLODBias)(float bias);
    void (*SetMaximumLODLevel)(int level);
};

class QualitySettings : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager, 47)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    QualitySettings(MemoryLabel label, ObjectCreationMode mode);

    // The six default levels, "Good" current.
    void Reset() override;
    // Repairs an empty list and clamps every level and the current index.
    void CheckConsistency() override;
    // Selects the level from the preference and applies it.
    void AfterLoad(int mode) override;

    // Pushes the current level into the subsystems that keep copies. With expensive changes, a
    // change of multisampling or vertical sync from level previous re-requests the resolution.
    void ApplySettings(int previous, bool expensive);

    const QualitySetting& GetCurrent() const { return m_QualitySettings[m_CurrentQuality]; }
    int GetQualityLevel() const { return m_CurrentQuality; }
    float GetShadowDistance() const { return GetCurrent().shadowDistance; }
    const std::vector<QualitySetting>& GetLevels() const { return m_QualitySettings; }

    std::vector<QualitySetting> m_QualitySettings;
    int m_StrippedMaximumLODLevel;
    int m_CurrentQuality;
};

// The preference that chooses the quality level.
extern const char* const kGraphicsQualityPreference;

QualitySettingsTargets& GetQualitySettingsTargets();

// The manager in slot 11.
QualitySettings& GetQualitySettings();
QualitySettings* PeekQualitySettings();

void RegisterQualitySettingsClass();
