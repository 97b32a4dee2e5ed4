// Objects of a file that stores the type trees they were written with: when an object's class has
// changed its layout since, its bytes are converted into the class's layout before they are read.

#include "Runtime/AssetFiles/Serialize/SerializedFile.h"

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/AssetFiles/Serialize/StoredTypeTreeRead.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace
{
// Held for registration and for lookup alike. The lookup returns a copy of the function pointer,
// so a preparer runs after the lock is released.
std::mutex s_PreparerMutex;
std::map<int, StoredLayoutPreparer>& StoredLayoutPreparers()
{
    // Built on first use, so a registration made during static initialisation finds the map ready.
    static std::map<int, StoredLayoutPreparer> preparers;
    return preparers;
}

StoredLayoutPreparer FindStoredLayoutPreparer(int classID)
{
    std::lock_guard<std::mutex> lock(s_PreparerMutex);
    auto found = StoredLayoutPreparers().find(classID);
    return found != StoredLayoutPreparers().end() ? found->second : nullptr;
}
}

void SetStoredLayoutPreparer(int classID, StoredLayoutPreparer preparer)
{
    std::lock_guard<std::mutex> lock(s_PreparerMutex);
    // A second registration for a class replaces the first, and a null one reads the same as none.
    StoredLayoutPreparers()[classID] = preparer;
}

const TypeTreeNode* SerializedFile::FindStoredTypeTree(int32_t pathID) const
{
    // Pairs compare by path ID and then by index, and 0 is the lowest index, so the search stops
    // at the ID's first pair whatever its tree. With (5, 2) and (7, 3) stored, looking for (7, 0)
    // finds (7, 3), while looking for (6, 0) also lands there and the ID check rejects it.
    auto found = std::lower_bound(m_StoredTypeTreeOfObject.begin(), m_StoredTypeTreeOfObject.end(), std::make_pair(pathID, 0u));
    if (found == m_StoredTypeTreeOfObject.end() || found->first != pathID)
        return nullptr;
    return m_StoredTypeTrees[found->second].get();
}

void SerializedFile::ReadObjectThroughTypeTree(const SerializedObjectEntry& entry, const TypeTreeNode& storedTree, Object& object,
                                               uint32_t extraOptions)
{
    const std::string className = Object::ClassIDToName(entry.classID);
    const size_t start = size_t(m_StartOffset) + entry.byteStart;
    const uint32_t options = m_Options | kTransferFileReferences | extraOptions;
    std::vector<uint8_t> stored;
    // Runs at most once per object: early for a preparer, or later when the trees turn out to
    // differ. Without a preparer, equal trees skip this copy.
    auto readStored = [&] {
        stored.resize(entry.byteSize);
        CachedReader reader;
        reader.InitRead(*m_Cacher, start, entry.byteSize);
        reader.ReadBlock(stored.data(), stored.size());
        reader.End();
    };
    const StoredLayoutPreparer prepare = FindStoredLayoutPreparer(entry.classID);
    if (prepare != nullptr)
    {
        readStored();
        prepare(object, StoredObjectData{storedTree, stored.data(), stored.size(), start, options});
    }
    TypeTreeNode current;
    // Must follow the preparer, which may change the object's fields and with them this tree.
    GenerateObjectTypeTree(object, current, m_Options);
    if (IsTypeTreeEqual(storedTree, current))
    {
        // The bytes already have the class's layout, so they are read straight from the file's
        // range, even when a preparer had them copied.
        ReadEntryData(entry, entry.classID, className.c_str(), extraOptions,
                      [&](BinaryReadTransfer& transfer) { object.VirtualTransfer(transfer); });
        return;
    }
    if (prepare == nullptr)
        readStored();
    // The fields the file lacks keep the object's current values; references among them are lost
    // unless null, since these bytes name objects by instance ID and not by file location.
    std::vector<uint8_t> currentBytes;
    WriteObjectToBuffer(object, currentBytes, m_Options & ~uint32_t(kTransferFileReferences));
    std::vector<uint8_t> converted;
    std::string error;
    // The file's trees were checked as it opened.
    if (!ConvertUsableToCurrentLayout(storedTree, stored.data(), stored.size(), start, current, currentBytes, converted, error))
    {
        ErrorStringFormat(
            "The object %d of class '%s' in '%s' was written with another layout and cannot be converted "
            "to its class's: %s. It keeps its default values.",
            int(entry.pathID), className.c_str(), m_Cacher->GetSourceName().c_str(), error.c_str());
        // No transfer has run on the object yet, so a failed conversion cannot leave it half read.
        return;
    }
    MemoryCacheReader cacher(converted.data(), converted.size());
    BinaryReadTransfer transfer(options);
    CachedReader& reader = transfer.GetCachedReader();
    reader.InitRead(cacher, 0, converted.size());
    reader.SetResourceImageSource(m_Images);
    object.VirtualTransfer(transfer);
    // The converted bytes start at position 0, so the end position is itself the count, with no
    // start to subtract.
    const size_t bytesRead = reader.End();
    // Measured against the converted size, as conversion can change the length: 20 stored bytes
    // that gain a 4-byte field must consume 24.
    if (bytesRead != converted.size())
        LogReadSizeMismatch(entry.classID, className.c_str(), bytesRead, uint32_t(converted.size()));
}
