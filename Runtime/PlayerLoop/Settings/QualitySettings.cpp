/*
 * Keeps the list of quality levels valid, picks the level in use and pushes part of it to other
 * subsystems. Reset fills the list from a constant table and Transfer reads or writes it;
 * AfterLoad then repairs it, lets the player's preference override the stored index and calls
 * ApplySettings. GetCurrent indexes the list without a check, so CheckConsistency has to run
 * before the current level is read. The pushed values go through one file-wide table of function
 * pointers, handed out by GetQualitySettingsTargets, whose null entries are skipped.
 */
#include "Runtime/ObjectModel/Serialize/AlignedString.h"
#include "Runtime/PlayerLoop/Settings/QualitySettings.h"

#include "Platform/System/PlayerPrefs.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"

#include <algorithm>
#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(QualitySettings)

const char* const kGraphicsQualityPreference = "OvrinGraphicsQuality";

namespace
{
// Starts all null. A target installed after AfterLoad has run receives nothing until the next
// ApplySettings.
QualitySettingsTargets s_Targets = {};

const uint32_t kQualityFieldMetaFlags = 0x800;
// An index into kDefaultLevels ("Good"), used as the starting level and as the one put into an
// empty list. Reordering the table means changing this number too.
const int kDefaultLevel = 3;

struct DefaultLevel
{
    const char* name;
    int pixelLightCount, shadows, shadowResolution, shadowCascades;
    float shadowDistance;
    int blendWeights, textureQuality, anisotropicTextures, antiAliasing, vSyncCount;
    bool softParticles, softVegetation;
    float lodBias;
    int particleRaycastBudget;
};

// The values are matched to the DefaultLevel members by position alone, and neighbouring integers
// can be swapped without a compile error. "Good", for instance, reads as 2 pixel lights, shadows
// 2, shadow resolution 1, 2 cascades and distance 40.
const DefaultLevel kDefaultLevels[] = {
    {"Fastest", 0, 0, 0, 1, 15.0f, 1, 1, 0, 0, 0, false, false, 0.3f, 4},
    {"Fast", 0, 0, 0, 1, 20.0f, 2, 0, 0, 0, 0, false, false, 0.4f, 16},
    {"Simple", 1, 1, 0, 1, 20.0f, 2, 0, 1, 0, 0, false, false, 0.7f, 64},
    {"Good", 2, 2, 1, 2, 40.0f, 2, 0, 1, 0, 1, false, true, 1.0f, 256},
    {"Beautiful", 3, 2, 2, 2, 70.0f, 4, 0, 2, 2, 1, true, true, 1.5f, 1024},
    {"Fantastic", 4, 2, 2, 4, 150.0f, 4, 0, 2, 2, 1, true, true, 2.0f, 4096},
};

// shadowProjection and maximumLODLevel have no column in the table, so they keep the defaults of
// QualitySetting, 1 and 0.
QualitySetting MakeDefaultLevel(const DefaultLevel& level)
{
    QualitySetting setting;
    setting.name = level.name;
    setting.pixelLightCount = level.pixelLightCount;
    setting.shadows = level.shadows;
    setting.shadowResolution = level.shadowResolution;
    setting.shadowCascades = level.shadowCascades;
    setting.shadowDistance = level.shadowDistance;
    setting.blendWeights = level.blendWeights;
    setting.textureQuality = level.textureQuality;
    setting.anisotropicTextures = level.anisotropicTextures;
    setting.antiAliasing = level.antiAliasing;
    setting.vSyncCount = level.vSyncCount;
    setting.softParticles = level.softParticles;
    setting.softVegetation = level.softVegetation;
    setting.lodBias = level.lodBias;
    setting.particleRaycastBudget = level.particleRaycastBudget;
    return setting;
}

// 1, 2 or 4: clamped into 1..4, then 3 becomes 2.
int ClampToOneTwoOrFour(int value)
{
    value = std::clamp(value, 1, 4);
    return value == 3 ? 2 : value;
}

// Rounds down to 0, 2, 4 or 8: 1 and negative values give 0, 3 gives 2, 7 gives 4 and 16 gives 8.
int ClampAntiAliasing(int value)
{
    if (value <= 1)
        return 0;
    if (value < 4)
        return 2;
    if (value < 8)
        return 4;
    return 8;
}

// Works in place and gives the same result when run again, so repeated consistency checks do no
// harm. The name, the two bools and particleRaycastBudget are left as they are.
void ClampLevel(QualitySetting& level)
{
    level.pixelLightCount = std::max(level.pixelLightCount, 0);
    level.shadows = std::clamp(level.shadows, 0, 2);
    level.shadowResolution = std::clamp(level.shadowResolution, 0, 3);
    level.shadowProjection = std::clamp(level.shadowProjection, 0, 1);
    level.shadowCascades = ClampToOneTwoOrFour(level.shadowCascades);
    // Written so that NaN and infinity also end as 0 (std::max keeps a NaN first argument).
    if (!(level.shadowDistance >= 0.0f && std::isfinite(level.shadowDistance)))
        level.shadowDistance = 0.0f;
    level.blendWeights = ClampToOneTwoOrFour(level.blendWeights);
    level.textureQuality = std::clamp(level.textureQuality, 0, 10);
    level.anisotropicTextures = std::clamp(level.anisotropicTextures, 0, 3);
    level.antiAliasing = ClampAntiAliasing(level.antiAliasing);
    level.vSyncCount = std::clamp(level.vSyncCount, 0, 2);
    // Negated so that a NaN, which fails every comparison, ends as 0 together with the negative
    // values.
    if (!(level.lodBias > 0.0f))
        level.lodBias = 0.0f;
    level.maximumLODLevel = std::clamp(level.maximumLODLevel, 0, 7);
}
}

// The order of these calls is the stored layout, so moving a field changes how existing data is
// read.
template <class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferAlignedString(transfer, name, "name", kQualityFieldMetaFlags);
    transfer.Transfer(pixelLightCount, "pixelLightCount", kQualityFieldMetaFlags);
    transfer.Transfer(shadows, "shadows", kQualityFieldMetaFlags);
    transfer.Transfer(shadowResolution, "shadowResolution", kQualityFieldMetaFlags);
    transfer.Transfer(shadowProjection, "shadowProjection", kQualityFieldMetaFlags);
    transfer.Transfer(shadowCascades, "shadowCascades", kQualityFieldMetaFlags);
    transfer.Transfer(shadowDistance, "shadowDistance", kQualityFieldMetaFlags);
    transfer.Transfer(blendWeights, "blendWeights", kQualityFieldMetaFlags);
    transfer.Transfer(textureQuality, "textureQuality", kQualityFieldMetaFlags);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", kQualityFieldMetaFlags);
    transfer.Transfer(antiAliasing, "antiAliasing", kQualityFieldMetaFlags);
    // The stream holds the two bools before vSyncCount, unlike the record.
    transfer.Transfer(softParticles, "softParticles", kQualityFieldMetaFlags);
    transfer.Transfer(softVegetation, "softVegetation", kQualityFieldMetaFlags | kMetaHidden);
    // Pads the stream after the two bools so that vSyncCount starts on an aligned position; reader
    // and writer must both do it here.
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount", kQualityFieldMetaFlags);
    transfer.Transfer(lodBias, "lodBias", kQualityFieldMetaFlags);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", kQualityFieldMetaFlags);
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", kQualityFieldMetaFlags);
    transfer.Align();
}

// The list is still empty here while the index is already 3, so GetCurrent must not be called
// until Reset, or a read followed by CheckConsistency, has filled the list.
QualitySettings::QualitySettings(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_StrippedMaximumLODLevel(0), m_CurrentQuality(kDefaultLevel)
{
}

template <class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    // The index comes before the list in the stream, so it cannot be checked against the list size
    // while reading; CheckConsistency does that afterwards.
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kQualityFieldMetaFlags);
    transfer.Transfer(m_QualitySettings, "m_QualitySettings", kQualityFieldMetaFlags);
    TRANSFER(m_StrippedMaximumLODLevel);
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(QualitySettings)

void QualitySettings::Reset()
{
    Super::Reset();
    // Without the clear, a second Reset would append another six levels.
    m_QualitySettings.clear();
    for (const DefaultLevel& level : kDefaultLevels)
        m_QualitySettings.push_back(MakeDefaultLevel(level));
    m_CurrentQuality = kDefaultLevel;
}

void QualitySettings::CheckConsistency()
{
    // Has to come first: with an empty list the upper bound of the last clamp would be -1, below
    // its lower bound, which std::clamp does not allow.
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeDefaultLevel(kDefaultLevels[kDefaultLevel]));
    for (QualitySetting& level : m_QualitySettings)
        ClampLevel(level);
    // With six levels an index of 9 becomes 5, and a negative one becomes 0.
    m_CurrentQuality = std::clamp(m_CurrentQuality, 0, static_cast<int>(m_QualitySettings.size()) - 1);
}

void QualitySettings::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // A manager made from code or read without its check must still name an existing level.
    CheckConsistency();
    // The stored index serves as the fallback when the preference does not exist. The preference
    // can hold any integer, so it is bounded again: with six levels, -2 selects 0 and 9 selects 5.
    int chosen = PlayerPrefsGetInt(kGraphicsQualityPreference, m_CurrentQuality);
    m_CurrentQuality = chosen < 0 ? 0 : std::min(chosen, static_cast<int>(m_QualitySettings.size()) - 1);
    // There is no earlier level to compare with at load, hence -1, and no resolution request is
    // wanted from this call.
    ApplySettings(-1, false);
}

// Works on the level m_CurrentQuality already names, so a caller changes the index first and
// passes the old one as previous.
void QualitySettings::ApplySettings(int previous, bool expensive)
{
    const QualitySetting& level = GetCurrent();
    if (s_Targets.SetGlobalAnisotropicLimits != nullptr)
        s_Targets.SetGlobalAnisotropicLimits(level.anisotropicTextures);
    if (s_Targets.ReapplyMasterTextureLimit != nullptr)
        s_Targets.ReapplyMasterTextureLimit(level.textureQuality, true);
    if (s_Targets.SetLODBias != nullptr)
        s_Targets.SetLODBias(level.lodBias);
    // While the world plays, the larger of the two limits wins: a level value of 0 with a stripped
    // value of 2 pushes 2. Otherwise the level's own value is pushed unchanged.
    int maximumLOD = level.maximumLODLevel;
    if (IsWorldPlaying())
        maximumLOD = std::max(maximumLOD, m_StrippedMaximumLODLevel);
    if (s_Targets.SetMaximumLODLevel != nullptr)
        s_Targets.SetMaximumLODLevel(maximumLOD);

    // Also protects the index below: previous may be -1, or may name a level that a shorter list
    // no longer has.
    if (!expensive || previous < 0 || previous >= static_cast<int>(m_QualitySettings.size()))
        return;
    const QualitySetting& before = m_QualitySettings[previous];
    ScreenManager* screen = GetScreenManager();
    // The values are compared, not the indices. Among the default levels, going from "Fastest" to
    // "Fast" requests nothing, while "Good" to "Beautiful" does, because antiAliasing goes from 0
    // to 2.
    if (screen != nullptr && (before.antiAliasing != level.antiAliasing || before.vSyncCount != level.vSyncCount))
        screen->RequestCurrentResolutionAgain();
}

QualitySettingsTargets& GetQualitySettingsTargets()
{
    return s_Targets;
}

// Dereferences the slot's content, so the manager must exist; PeekQualitySettings returns a
// pointer that the caller can test.
QualitySettings& GetQualitySettings()
{
    return *static_cast<QualitySettings*>(GetGameManagerBySlot(kQualitySettingsSlot));
}

QualitySettings* PeekQualitySettings()
{
    return static_cast<QualitySettings*>(PeekGameManagerSlot(kQualitySettingsSlot));
}

void RegisterQualitySettingsClass()
{
    RegisterClassCallbacks(QualitySettings::kClassID, &QualitySettings::RegisterClass, nullptr, nullptr, nullptr);
}
