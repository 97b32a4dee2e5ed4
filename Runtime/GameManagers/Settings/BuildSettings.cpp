/*
 * Loads the build's description and answers lookups on it. Transfer fills the stored fields, then
 * AfterLoad derives the level file names and the packed version from them. The level paths and the
 * file names are parallel lists, so one index serves both.
 */
#include "Runtime/ObjectModel/Serialize/AlignedString.h"
#include "Runtime/GameManagers/Settings/BuildSettings.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/ObjectModel/Utilities/StringUtility.h"
#include "Runtime/ObjectModel/Utilities/VersionNumber.h"

#include <algorithm>

OVRIN_IMPLEMENT_OBJECT_CLASS(BuildSettings)

namespace
{
const char* const kDefaultVersion = "1.6.0";
}

uint32_t ClassHashTable::Find(int32_t classID) const
{
    // Needs entries ascending by class ID. With IDs 1, 4 and 20, a search for 5 stops at 20, which
    // differs, so the answer is 0; a stored hash of 0 looks the same as a missing class.
    auto found = std::lower_bound(m_Entries.begin(), m_Entries.end(), classID,
                                  [](const Entry& entry, int32_t id) { return entry.first < id; });
    return found != m_Entries.end() && found->first == classID ? found->second : 0;
}

BuildSettings::BuildSettings(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), enableDynamicBatching(true), hasShadows(true), hasSoftShadows(true),
      hasLocalLightShadows(true), isDebugBuild(true), usesOnMouseEvents(true), hasOculusPlugin(false),
      m_Version(kDefaultVersion), m_VersionNumber(VersionStringToNumber(kDefaultVersion))
{
}

template <class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(levels);
    TRANSFER(hasShadows);
    TRANSFER(hasSoftShadows);
    TRANSFER(hasLocalLightShadows);
    TRANSFER(enableDynamicBatching);
    TRANSFER(isDebugBuild);
    TRANSFER(usesOnMouseEvents);
    TRANSFER(hasOculusPlugin);
    // The seven bools need not end on an aligned position, so pad before the strings.
    transfer.Align();
    TransferAlignedString(transfer, m_Version, "m_Version");
    TransferAlignedString(transfer, m_AuthToken, "m_AuthToken");
    TRANSFER(runtimeClassHashes);
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(BuildSettings)

void BuildSettings::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    m_LevelFileNames = levels;
    if (m_LevelFileNames.empty())
    {
        m_LevelFileNames.push_back("mainData");
        // Keeps both lists equally long; GetLevelCount counts this one and would otherwise report
        // no levels.
        levels.push_back(std::string());
    }
    else
    {
        m_LevelFileNames[0] = "mainData";
        // Three levels become "mainData", "level0" and "level1".
        for (size_t i = 1; i < m_LevelFileNames.size(); ++i)
            m_LevelFileNames[i] = FormatLogMessage("level%d", static_cast<int>(i - 1));
    }
    // The transfer may have replaced the text, so the number packed in the constructor is stale.
    m_VersionNumber = VersionStringToNumber(m_Version);
}

std::string BuildSettings::GetLevelFileName(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_LevelFileNames.size()))
        return std::string();
    return m_LevelFileNames[index];
}

std::string BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || index >= GetLevelCount())
        return std::string();
    // A path ending in "Scenes/Menu.unity" gives "Menu".
    return PathWithoutExtension(PathLastComponent(levels[index]));
}

int BuildSettings::GetLevelIndex(const std::string& name) const
{
    for (int i = 0; i < GetLevelCount(); ++i)
    {
        if (CompareStringsCaseInsensitive(GetLevelName(i), name) == 0)
            return i;
    }
    return -1;
}

BuildSettings& GetBuildSettings()
{
    // Dereferenced without a test, so the slot must be filled; PeekBuildSettings hands back the
    // pointer for callers that may run earlier.
    return *static_cast<BuildSettings*>(GetGameManagerBySlot(kBuildSettingsSlot));
}

BuildSettings* PeekBuildSettings()
{
    return static_cast<BuildSettings*>(PeekGameManagerSlot(kBuildSettingsSlot));
}

void RegisterBuildSettingsClass()
{
    RegisterClassCallbacks(BuildSettings::kClassID, &BuildSettings::RegisterClass, nullptr, nullptr, nullptr);
}
