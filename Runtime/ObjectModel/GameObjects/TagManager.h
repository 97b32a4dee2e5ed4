#pragma once
// TagManager: the global manager that owns the project's tag and layer names and its sorting
// layers. The name tables are process-wide tables of this module, not members of the object: they
// are empty until a TagManager has been read and are rebuilt from scratch by every read. The
// sorting layers are members; the manager sits in manager slot 2.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class BinaryWriteTransfer;
class BinaryReadTransfer;
class PackedStrings;

struct SortingLayerEntry
{
    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::string name;
    uint32_t userID = 1;   // 0 marks the default layer
    uint32_t uniqueID = 1; // what renderers and canvases store; 0 stands for the default layer
};

class TagManager : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(TagManager, GlobalGameManager, 78)
public:
    static constexpr uint32_t kFirstUserTag = 20000;
    static constexpr uint32_t kLastSerializedTag = 30000;
    static constexpr uint32_t kLayerCount = 32;
    static constexpr uint32_t kFirstUserLayer = 8;

    TagManager(MemoryLabel label, ObjectCreationMode mode);

    bool SpecialClassFlag() const override { return true; }
    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuilder& transfer) override;

    // Name lookups over the process-wide tables; they work with or without a TagManager object.
    // -1 for an unknown name.
    static int32_t NameToTag(std::string_view name);
    // The empty string when the number has no name. The names are the tables' own, valid until
    // the next registration or reset.
    static std::string_view TagToName(uint32_t tag);
    static int32_t NameToLayer(std::string_view name);
    // Logs "Layer index out of bounds" and answers the empty string for 32 and above.
    static std::string_view LayerToName(uint32_t index);

    // Registration, used by the reset and the read. The first registration of a key stays; later
    // ones are logged as notes. The tables copy the name.
    static void RegisterDefaultTag(uint32_t tag, std::string_view name);
    static void RegisterDefaultLayer(uint32_t index, std::string_view name);
    // Empties the tables and registers the built-in tags and layers; resets the sorting layers of
    // the manager in slot 2, when there is one.
    static void ResetDefaultTagsAndLayers();
    // Inserts a "Default" layer at the front when no entry has userID 0.
    void EnsureDefaultSortingLayer();

    // Sorting-layer conversions through the manager in slot 2; 0 when there is none, the value is
    // out of range or the unique ID unknown.
    static uint32_t SortingLayerUserIDFromValue(int32_t value);
    static int32_t SortingLayerValueFromUniqueID(uint32_t uniqueID);

    const std::vector<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    int32_t GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

    // The runtime initialisation and clean-up steps of the name tables.
    static void CreateNameTables();
    static void DestroyNameTables();

    // The manager in slot 2, or null when the slot holds none.
    static TagManager* GetInSlot();

private:
    void TransferForWrite(BinaryWriteTransfer& transfer);
    void TransferForRead(BinaryReadTransfer& transfer);
    // The serialized tag list, in place of what tags held: the names of the tags numbered 20000 to
    // 30000, then one empty name unless the list already ends with one. The names are the index's
    // own, valid until the next registration or reset.
    static void CollectSerializedTags(std::vector<std::string_view>& tags);
    // Registers the tags and user layers a read transferred.
    static void RegisterReadNames(const PackedStrings& tags, const std::string (&layers)[kLayerCount]);
    // Frees the strings the reads transfer into (the name tables' clean-up).
    static void DestroyReadNames();
    // The sorting-layer list's value offset: the index of the first entry with userID 0.
    void UpdateDefaultSortingLayerIndex();

    std::vector<SortingLayerEntry> m_SortingLayers;
    int32_t m_DefaultSortingLayerIndex = 0;
};

void RegisterClassCallbacks_TagManager();
