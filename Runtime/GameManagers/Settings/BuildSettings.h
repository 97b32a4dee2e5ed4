#pragma once
// BuildSettings: the build the player runs. The ordered level list (level 0 lives in the main data,
// level i in "level<i-1>"), the content's version, feature flags, and the per-class serialization
// hashes that asset bundles are checked against. Read once from the main data; never written by
// the player.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// (class ID, hash) pairs kept in the order they were read, which the build writes sorted; a map to
// the transfers.
class ClassHashTable
{
public:
    using key_type = int32_t;
    using mapped_type = uint32_t;
    using Entry = std::pair<int32_t, uint32_t>;

    void clear() { m_Entries.clear(); }
    void emplace(int32_t classID, uint32_t hash) { m_Entries.emplace_back(classID, hash); }
    size_t size() const { return m_Entries.size(); }
    std::vector<Entry>::const_iterator begin() const { return m_Entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return m_Entries.end(); }
    // Binary search; 0 when the class is not listed.
    uint32_t Find(int32_t classID) const;

private:
    std::vector<Entry> m_Entries;
};

class BuildSettings : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(BuildSettings, GlobalGameManager, 141)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    BuildSettings(MemoryLabel label, ObjectCreationMode mode);

    // Derives the level file names and the packed version; a build without levels gets level 0.
    void AfterLoad(int mode) override;

    // "mainData" or "level<i-1>"; empty out of range.
    std::string GetLevelFileName(int index) const;
    // The last path component without its extension; empty out of range.
    std::string GetLevelName(int index) const;
    // The first level whose name equals name ignoring ASCII case; -1 when none.
    int GetLevelIndex(const std::string& name) const;
    int GetLevelCount() const { return static_cast<int>(levels.size()); }
    uint32_t FindClassHash(int classID) const { return runtimeClassHashes.Find(classID); }
    uint32_t GetVersionNumber() const { return m_VersionNumber; }

    std::vector<std::string> levels;
    ClassHashTable runtimeClassHashes;
    bool enableDynamicBatching;
    bool hasShadows;
    bool hasSoftShadows;
    bool hasLocalLightShadows;
    bool isDebugBuild;
    bool usesOnMouseEvents;
    bool hasOculusPlugin;
    std::string m_AuthToken;
    std::string m_Version;

private:
    std::vector<std::string> m_LevelFileNames;
    uint32_t m_VersionNumber;
};

// The manager in slot 10.
BuildSettings& GetBuildSettings();
BuildSettings* PeekBuildSettings();

void RegisterBuildSettingsClass();
