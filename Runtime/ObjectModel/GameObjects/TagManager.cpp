#include "Runtime/ObjectModel/GameObjects/TagManager.h"

#include "Runtime/AssetFiles/Serialize/ObjectTransfer.h"
#include "Runtime/AssetFiles/Serialize/PackedStrings.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/TagNameIndex.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

OVRIN_IMPLEMENT_OBJECT_CLASS(TagManager)

namespace
{
// Type-tree flags of the serialized form: the tag list and the fields of the built-in layers.
constexpr uint32_t kTagListMetaFlags = 0x800;
constexpr uint32_t kBuiltinLayerMetaFlags = 0x10;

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

TagManager* GetTagManagerInSlot()
{
    GameManager* manager = GetGameManagerBySlot(kTagManagerSlot);
    return manager != nullptr && manager->IsDerivedFrom<TagManager>() ? static_cast<TagManager*>(manager) : nullptr;
}

// Registration notes name the manager in slot 2 when there is one. Reads of stored tags repeat
// names often, so the note is only built when someone will see it.
void LogRegistrationNote(const char* prefix, std::string_view name, const char* suffix)
{
    if (!IsLogEntrySeen())
        return;
    TagManager* manager = GetTagManagerInSlot();
    const std::string message = std::string(prefix).append(name).append(suffix);
    LogStringObject(message.c_str(), manager != nullptr ? manager->GetInstanceID() : 0);
}

NameByTag::iterator FirstTagFrom(NameByTag& table, uint32_t tag)
{
    return std::lower_bound(table.begin(), table.end(), tag,
                            [](const std::pair<uint32_t, uint32_t>& entry, uint32_t key) { return entry.first < key; });
}

// Every transfer names all the layer fields: their names are made once, before any transfer.
using LayerFieldNames = std::array<std::string, TagManager::kLayerCount>;
const LayerFieldNames s_LayerFieldNames = []
{
    LayerFieldNames made;
    for (uint32_t i = 0; i < TagManager::kLayerCount; ++i)
        made[i] = (i < TagManager::kFirstUserLayer ? "Builtin Layer " : "User Layer ") + std::to_string(i);
    return made;
}();

using LayerNames = std::string[TagManager::kLayerCount];

// The names a read transfers before it registers them. Kept with the tables, so that a read's
// names reuse the room of the read before: the tables copy them.
struct ReadNames
{
    PackedStrings tags;
    LayerNames layers;
};
ReadNames* s_ReadNames = nullptr;

// The fields of the serialized form, in order; read, write and type tree all list them here.
// layerName(i) is the string the transfer takes for layer i.
template <class TransferFunction, class Tags, class LayerName>
void TransferTagManagerFields(TransferFunction& transfer, Tags& tags, LayerName&& layerName,
                              std::vector<SortingLayerEntry>& sortingLayers)
{
    transfer.Transfer(tags, "tags", kTagListMetaFlags);
    for (uint32_t i = 0; i < TagManager::kLayerCount; ++i)
    {
        transfer.Transfer(layerName(i), s_LayerFieldNames[i].c_str(),
                          i < TagManager::kFirstUserLayer ? kBuiltinLayerMetaFlags : 0);
        transfer.Align();
    }
    transfer.Transfer(sortingLayers, "m_SortingLayers");
}

// The local names a read or the type tree transfers.
auto LayerNameIn(LayerNames& layers)
{
    return [&layers](uint32_t index) -> std::string& { return layers[index]; };
}
}

template <class TransferFunction>
void SortingLayerEntry::Transfer(TransferFunction& transfer)
{
    TRANSFER(name);
    transfer.Align();
    TRANSFER(userID);
    TRANSFER(uniqueID);
    transfer.Align();
}

TagManager::TagManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

void TagManager::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    TransferForWrite(transfer);
}

void TagManager::VirtualTransfer(BinaryReadTransfer& transfer)
{
    TransferForRead(transfer);
}

void TagManager::VirtualTransfer(PPtrRemapTransfer&)
{
    // No field refers to another object.
}

void TagManager::VirtualTransfer(TypeTreeBuilder& transfer)
{
    std::vector<std::string> tags;
    LayerNames layers;
    transfer.BeginField("Base", GetClassStringStatic(), this, kMetaNone);
    TransferTagManagerFields(transfer, tags, LayerNameIn(layers), m_SortingLayers);
    transfer.EndField();
}

void TagManager::TransferForWrite(BinaryWriteTransfer& transfer)
{
    // The index's own names are written, not copies.
    std::vector<std::string_view> tags = CollectSerializedTags();
    std::array<std::string_view, kLayerCount> layers;
    for (uint32_t i = 0; i < kLayerCount; ++i)
        layers[i] = LayerToName(i);
    TransferTagManagerFields(
        transfer, tags, [&layers](uint32_t index) -> std::string_view& { return layers[index]; }, m_SortingLayers);
}

void TagManager::TransferForRead(BinaryReadTransfer& transfer)
{
    ResetDefaultTagsAndLayers();
    if (s_ReadNames == nullptr)
        s_ReadNames = OVRIN_NEW(ReadNames, kMemManager)();
    PackedStrings& tags = s_ReadNames->tags;
    LayerNames& layers = s_ReadNames->layers;
    TransferTagManagerFields(transfer, tags, LayerNameIn(layers), m_SortingLayers);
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
    EnsureDefaultSortingLayer();
    UpdateDefaultSortingLayerIndex();
}

std::vector<std::string_view> TagManager::CollectSerializedTags()
{
    std::vector<std::string_view> tags;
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
    return tags;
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
    s_TablesHoldOnlyBuiltins = false;
    if (s_TagTables == nullptr)
        CreateNameTables();
    // The number refers to the index's copy of the name: a name repeated under another number is
    // the same text.
    const auto [position, added] = s_TagTables->tagByName.Add(name, int32_t(tag));
    const std::string_view stored = s_TagTables->tagByName.NameAt(position);
    if (!added && !stored.empty())
        LogRegistrationNote("Default GameObject Tag: ", stored, " already registered");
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
    s_TablesHoldOnlyBuiltins = false;
    if (s_TagTables == nullptr)
        CreateNameTables();
    // The layer refers to the index's copy of the name, as a tag does.
    const auto [position, added] = s_TagTables->layerByName.Add(name, int32_t(index));
    const std::string_view stored = s_TagTables->layerByName.NameAt(position);
    if (!added && !stored.empty())
        LogRegistrationNote("Default GameObject BitMask: ", stored, " already registered");
    if (!LayerToName(index).empty())
        LogRegistrationNote("Default GameObject BitMask for name: ", stored, " already registered");
    else
        s_TagTables->layerNames[index] = position;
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
    if (TagManager* manager = GetTagManagerInSlot())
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

void TagManager::EnsureDefaultSortingLayer()
{
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.userID == 0)
            return;
    m_SortingLayers.insert(m_SortingLayers.begin(), SortingLayerEntry{"Default", 0, 0});
    m_DefaultSortingLayerIndex = 0;
}

void TagManager::UpdateDefaultSortingLayerIndex()
{
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].userID == 0)
        {
            m_DefaultSortingLayerIndex = int32_t(i);
            return;
        }
}

uint32_t TagManager::SortingLayerUserIDFromValue(int32_t value)
{
    const TagManager* manager = GetTagManagerInSlot();
    if (manager == nullptr)
        return 0;
    const int64_t index = int64_t(manager->m_DefaultSortingLayerIndex) + value;
    if (index < 0 || index >= int64_t(manager->m_SortingLayers.size()))
        return 0;
    return manager->m_SortingLayers[size_t(index)].userID;
}

int32_t TagManager::SortingLayerValueFromUniqueID(uint32_t uniqueID)
{
    const TagManager* manager = GetTagManagerInSlot();
    if (uniqueID == 0 || manager == nullptr)
        return 0;
    for (size_t i = 0; i < manager->m_SortingLayers.size(); ++i)
        if (manager->m_SortingLayers[i].uniqueID == uniqueID)
            return int32_t(i) - manager->m_DefaultSortingLayerIndex;
    return 0;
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
    OVRIN_DELETE(s_ReadNames, kMemManager);
    s_ReadNames = nullptr;
}

void RegisterClassCallbacks_TagManager()
{
    RegisterClassCallbacks(TagManager::kClassID, &TagManager::RegisterClass, nullptr, nullptr, nullptr);
}
