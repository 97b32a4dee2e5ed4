// The tag manager's name tables: registration, look-ups, the reset to the built-in names and the
// tag list a write takes. Apart from the transfers, which read the input, so that the fuzz build can
// leave its compares untraced: they are of tag numbers, layer indexes, table positions and name
// lengths the engine holds, never of input bytes against a constant.

#include "Runtime/ObjectModel/GameObjects/TagManager.h"

#include "Runtime/ObjectModel/Serialize/PackedStrings.h"
#include "Runtime/ObjectModel/GameObjects/TagNameIndex.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace
{
// Tag numbers ascending, each with the position of its name in the name index (which holds every
// tag name once). A read appends its tags in order above the built-in ones, so an array takes them
// without a node each.
using NameByTag = std::vector<std::pair<uint32_t, uint32_t>>;

// A layer without a name.
constexpr uint32_t kNoLayerName = UINT32_MAX;
using LayerNamePositions = std::array<uint32_t, TagManager::kLayerCount>;

struct TagAndLayerTables
{
    TagNameIndex tagByName;
    NameByTag nameByTag;
    TagNameIndex layerByName;
    // Each layer's name is held once, by the layer index: the position of its name there.
    LayerNamePositions layerNames = MakeUnnamedLayers();

    static LayerNamePositions MakeUnnamedLayers()
    {
        LayerNamePositions positions;
        positions.fill(kNoLayerName);
        return positions;
    }
};

TagAndLayerTables* s_TagTables = nullptr;
// Set by the reset, cleared by any registration: a reset of tables that still hold just the
// built-in names has nothing to copy.
bool s_TablesHoldOnlyBuiltins = false;

[[maybe_unused]] const int s_RegisterTagTables =
    AddRuntimeInitCleanupEntry(0, &TagManager::CreateNameTables, &TagManager::DestroyNameTables, 0);

// Registration notes name the manager in slot 2 when there is one. Reads of stored tags repeat
// names often, so the note is only built when someone will see it.
void LogRegistrationNote(const char* prefix, std::string_view name, const char* suffix)
{
    if (!IsLogEntrySeen())
        return;
    TagManager* manager = TagManager::GetInSlot();
    const std::string message = std::string(prefix).append(name).append(suffix);
    LogStringObject(message.c_str(), manager != nullptr ? manager->GetInstanceID() : 0);
}

// Adds the name to one of the indexes, the tables made first (and holding more than the built-ins
// from now on): its position and the index's copy. A name already there is noted.
std::pair<uint32_t, std::string_view> AddName(TagNameIndex TagAndLayerTables::*index, std::string_view name, int32_t number,
                                              const char* notePrefix)
{
    s_TablesHoldOnlyBuiltins = false;
    if (s_TagTables == nullptr)
        TagManager::CreateNameTables();
    TagNameIndex& names = s_TagTables->*index;
    const auto [position, added] = names.Add(name, number);
    const std::string_view stored = names.NameAt(position);
    if (!added && !stored.empty())
        LogRegistrationNote(notePrefix, stored, " already registered");
    return {position, stored};
}

NameByTag::iterator FirstTagFrom(NameByTag& table, uint32_t tag)
{
    return std::lower_bound(table.begin(), table.end(), tag,
                            [](const std::pair<uint32_t, uint32_t>& entry, uint32_t key) { return entry.first < key; });
}
}

void TagManager::CollectSerializedTags(std::vector<std::string_view>& tags)
{
    tags.clear();
    if (s_TagTables != nullptr)
    {
        const auto first = FirstTagFrom(s_TagTables->nameByTag, kFirstUserTag);
        const auto last = FirstTagFrom(s_TagTables->nameByTag, kLastSerializedTag + 1);
        tags.reserve(size_t(last - first) + 1); // and the closing empty name
        for (auto it = first; it != last; ++it)
            tags.push_back(s_TagTables->tagByName.NameAt(it->second));
    }
    if (tags.empty() || !tags.back().empty())
        tags.emplace_back();
}

int32_t TagManager::NameToTag(std::string_view name)
{
    return s_TagTables != nullptr ? s_TagTables->tagByName.Find(name) : -1;
}

std::string_view TagManager::TagToName(uint32_t tag)
{
    if (s_TagTables == nullptr)
        return {};
    const auto found = FirstTagFrom(s_TagTables->nameByTag, tag);
    return found != s_TagTables->nameByTag.end() && found->first == tag ? s_TagTables->tagByName.NameAt(found->second)
                                                                         : std::string_view();
}

int32_t TagManager::NameToLayer(std::string_view name)
{
    return s_TagTables != nullptr ? s_TagTables->layerByName.Find(name) : -1;
}

std::string_view TagManager::LayerToName(uint32_t index)
{
    if (index >= kLayerCount)
    {
        ErrorString("Layer index out of bounds");
        return {};
    }
    if (s_TagTables == nullptr || s_TagTables->layerNames[index] == kNoLayerName)
        return {};
    return s_TagTables->layerByName.NameAt(s_TagTables->layerNames[index]);
}

void TagManager::RegisterDefaultTag(uint32_t tag, std::string_view name)
{
    // The number refers to the index's copy of the name: a name repeated under another number is
    // the same text.
    const auto [position, stored] = AddName(&TagAndLayerTables::tagByName, name, int32_t(tag), "Default GameObject Tag: ");
    NameByTag& nameByTag = s_TagTables->nameByTag;
    const auto at = nameByTag.empty() || nameByTag.back().first < tag ? nameByTag.end() : FirstTagFrom(nameByTag, tag);
    if (at != nameByTag.end() && at->first == tag)
        LogRegistrationNote("Default GameObject Tag for name: ", stored, " already registered");
    else
        nameByTag.emplace(at, tag, position);
}

void TagManager::RegisterDefaultLayer(uint32_t index, std::string_view name)
{
    if (index >= kLayerCount)
    {
        ErrorString("Layer index out of bounds");
        return;
    }
    // The layer refers to the index's copy of the name, as a tag does.
    const auto [position, stored] = AddName(&TagAndLayerTables::layerByName, name, int32_t(index), "Default GameObject BitMask: ");
    if (!LayerToName(index).empty())
        LogRegistrationNote("Default GameObject BitMask for name: ", stored, " already registered");
    else
        s_TagTables->layerNames[index] = position;
}

void TagManager::RegisterReadNames(const PackedStrings& tags, const std::string (&layers)[kLayerCount])
{
    for (size_t i = 0; i < tags.size(); ++i)
        RegisterDefaultTag(kFirstUserTag + uint32_t(i), tags[i]);
    // Built-in layer names never come from data. Only the first empty user layer can register the
    // empty name; registering a later one changes nothing, so its look-up is skipped.
    bool emptyNameRegistered = false;
    for (uint32_t i = kFirstUserLayer; i < kLayerCount; ++i)
    {
        if (layers[i].empty() && std::exchange(emptyNameRegistered, true))
            continue;
        RegisterDefaultLayer(i, layers[i]);
    }
}

namespace
{
// Made by the first reset after the tables are created, gone with them.
TagAndLayerTables* s_BuiltinNames = nullptr;

// Registers the built-in tags and layers into the cleared tables and answers a copy of them.
TagAndLayerTables RegisterBuiltinTagsAndLayers()
{
    s_TagTables->tagByName.Clear();
    s_TagTables->nameByTag.clear();
    s_TagTables->layerByName.Clear();
    s_TagTables->layerNames = TagAndLayerTables::MakeUnnamedLayers();

    TagManager::RegisterDefaultTag(0, "Untagged");
    TagManager::RegisterDefaultTag(1, "Respawn");
    TagManager::RegisterDefaultTag(2, "Finish");
    TagManager::RegisterDefaultTag(3, "EditorOnly");
    TagManager::RegisterDefaultTag(5, "MainCamera");
    TagManager::RegisterDefaultTag(7, "GameController");
    TagManager::RegisterDefaultTag(6, "Player");

    TagManager::RegisterDefaultLayer(0, "Default");
    TagManager::RegisterDefaultLayer(1, "TransparentFX");
    TagManager::RegisterDefaultLayer(2, "Ignore Raycast");
    TagManager::RegisterDefaultLayer(4, "Water");
    TagManager::RegisterDefaultLayer(5, "UI");

    return *s_TagTables;
}
}

void TagManager::ResetDefaultTagsAndLayers()
{
    if (s_TagTables == nullptr)
        CreateNameTables();
    if (TagManager* manager = GetInSlot())
    {
        manager->m_SortingLayers.assign(1, SortingLayerEntry{"Default", 0, 0});
        manager->m_DefaultSortingLayerIndex = 0;
    }
    // Every read starts from the built-in names: registered once, then copied over the tables,
    // which reuses their arrays and text.
    if (s_TablesHoldOnlyBuiltins)
        return;
    if (s_BuiltinNames == nullptr)
        s_BuiltinNames = OVRIN_NEW(TagAndLayerTables, kMemManager)(RegisterBuiltinTagsAndLayers());
    *s_TagTables = *s_BuiltinNames;
    s_TablesHoldOnlyBuiltins = true;
}

void TagManager::CreateNameTables()
{
    if (s_TagTables == nullptr)
        s_TagTables = OVRIN_NEW(TagAndLayerTables, kMemManager)();
}

void TagManager::DestroyNameTables()
{
    s_TablesHoldOnlyBuiltins = false;
    OVRIN_DELETE(s_TagTables, kMemManager);
    s_TagTables = nullptr;
    OVRIN_DELETE(s_BuiltinNames, kMemManager);
    s_BuiltinNames = nullptr;
    DestroyReadNames();
}
