#include "Runtime/ObjectModel/GameObjects/TagManager.h"

#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/Serialize/PackedStrings.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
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
    // The index's own names are written, not copies, through a list each thread keeps from one
    // write to the next instead of allocating one for every write.
    thread_local std::vector<std::string_view> t_Tags;
    CollectSerializedTags(t_Tags);
    std::array<std::string_view, kLayerCount> layers;
    for (uint32_t i = 0; i < kLayerCount; ++i)
        layers[i] = LayerToName(i);
    TransferTagManagerFields(
        transfer, t_Tags, [&layers](uint32_t index) -> std::string_view& { return layers[index]; }, m_SortingLayers);
}

void TagManager::TransferForRead(BinaryReadTransfer& transfer)
{
    ResetDefaultTagsAndLayers();
    if (s_ReadNames == nullptr)
        s_ReadNames = OVRIN_NEW(ReadNames, kMemManager)();
    PackedStrings& tags = s_ReadNames->tags;
    LayerNames& layers = s_ReadNames->layers;
    TransferTagManagerFields(transfer, tags, LayerNameIn(layers), m_SortingLayers);
    RegisterReadNames(tags, layers);
    EnsureDefaultSortingLayer();
    UpdateDefaultSortingLayerIndex();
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
    const TagManager* manager = GetInSlot();
    if (manager == nullptr)
        return 0;
    const int64_t index = int64_t(manager->m_DefaultSortingLayerIndex) + value;
    if (index < 0 || index >= int64_t(manager->m_SortingLayers.size()))
        return 0;
    return manager->m_SortingLayers[size_t(index)].userID;
}

int32_t TagManager::SortingLayerValueFromUniqueID(uint32_t uniqueID)
{
    const TagManager* manager = GetInSlot();
    if (uniqueID == 0 || manager == nullptr)
        return 0;
    for (size_t i = 0; i < manager->m_SortingLayers.size(); ++i)
        if (manager->m_SortingLayers[i].uniqueID == uniqueID)
            return int32_t(i) - manager->m_DefaultSortingLayerIndex;
    return 0;
}

TagManager* TagManager::GetInSlot()
{
    GameManager* manager = GetGameManagerBySlot(kTagManagerSlot);
    return manager != nullptr && manager->IsDerivedFrom<TagManager>() ? static_cast<TagManager*>(manager) : nullptr;
}

void TagManager::DestroyReadNames()
{
    OVRIN_DELETE(s_ReadNames, kMemManager);
    s_ReadNames = nullptr;
}

void RegisterClassCallbacks_TagManager()
{
    RegisterClassCallbacks(TagManager::kClassID, &TagManager::RegisterClass, nullptr, nullptr, nullptr);
}
