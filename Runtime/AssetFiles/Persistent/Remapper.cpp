#include "Runtime/AssetFiles/Persistent/Remapper.h"

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace
{
constexpr int32_t kInstanceIDStep = 2;
// File index -1 is never stored (it answers 0), so its keys mark free and deleted buckets; stored
// instance IDs are positive, so 0 and -1 do the same in the reverse map.
const FileObjectKey kEmptyForwardKey = {-1, 0};
const FileObjectKey kDeletedForwardKey = {-1, 1};
const int32_t kEmptyReverseKey = 0;
const int32_t kDeletedReverseKey = -1;

bool IsReverseMarker(int32_t instanceID)
{
    return instanceID == kEmptyReverseKey || instanceID == kDeletedReverseKey;
}
}

Remapper::Remapper()
{
    m_Forward.set_empty_key(Pack(kEmptyForwardKey));
    m_Forward.set_deleted_key(Pack(kDeletedForwardKey));
    m_Reverse.set_empty_key(kEmptyReverseKey);
    m_Reverse.set_deleted_key(kDeletedReverseKey);
}

int32_t Remapper::GetOrGenerateInstanceID(const FileObjectKey& key)
{
    if (key.serializedFileIndex == -1)
        return 0;
    // Only the local IDs the range was opened for are arithmetic; any other (a damaged reference
    // near 2^31, a negative one) would wrap around or land on another object's ID.
    if (m_RangeFileIndex != -1 && key.serializedFileIndex == m_RangeFileIndex && key.localID >= 0 &&
        int64_t(key.localID) * kInstanceIDStep <= int64_t(m_RangeEnd) - m_RangeStart)
        return m_RangeStart + kInstanceIDStep * key.localID;
    auto found = m_Forward.find(Pack(key));
    if (found != m_Forward.end())
        return found->second;
    if (m_HighestInstanceID > std::numeric_limits<int32_t>::max() - kInstanceIDStep)
    {
        ErrorString("No instance IDs are left for objects loaded from files; the reference reads as null.");
        return 0;
    }
    m_HighestInstanceID += kInstanceIDStep;
    m_Forward.insert({Pack(key), m_HighestInstanceID});
    m_Reverse.insert({m_HighestInstanceID, key});
    return m_HighestInstanceID;
}

void Remapper::Reserve(size_t count)
{
    m_Forward.resize(m_Forward.size() + count);
    m_Reverse.resize(m_Reverse.size() + count);
}

bool Remapper::InstanceIDToFileObject(int32_t instanceID, FileObjectKey& key) const
{
    if (IsInPreallocatedRange(instanceID))
    {
        key = {m_RangeFileIndex, (instanceID - m_RangeStart) / kInstanceIDStep};
        return true;
    }
    auto found = IsReverseMarker(instanceID) ? m_Reverse.end() : m_Reverse.find(instanceID);
    key = found != m_Reverse.end() ? found->second : FileObjectKey{};
    return found != m_Reverse.end();
}

void Remapper::Remove(int32_t instanceID)
{
    if (IsReverseMarker(instanceID))
        return;
    auto found = m_Reverse.find(instanceID);
    if (found == m_Reverse.end())
        return;
    m_Forward.erase(Pack(found->second));
    m_Reverse.erase(found);
}

void Remapper::RemoveFile(int32_t fileIndex, std::vector<int32_t>& removed)
{
    if (fileIndex == -1)
        return;
    // Rare (a file's identities dropped at once): one pass over every identity, the file's in
    // local-ID order as callers have always received them.
    std::vector<std::pair<int32_t, int32_t>> ofFile; // (local ID, instance ID)
    for (const auto& [packed, instanceID] : m_Forward)
    {
        if (int32_t(packed >> 32) == fileIndex)
            ofFile.emplace_back(int32_t(uint32_t(packed)), instanceID);
    }
    std::sort(ofFile.begin(), ofFile.end());
    for (const auto& [localID, instanceID] : ofFile)
    {
        m_Forward.erase(Pack({fileIndex, localID}));
        m_Reverse.erase(instanceID);
        removed.push_back(instanceID);
    }
    // Erased buckets stay marked and lengthen every later probe: copies hold only the live ones.
    if (!ofFile.empty())
    {
        decltype(m_Forward) forward(m_Forward);
        m_Forward.swap(forward);
        decltype(m_Reverse) reverse(m_Reverse);
        m_Reverse.swap(reverse);
    }
}

void Remapper::CollectLoadedInstanceIDsOfFile(int32_t fileIndex, std::set<int32_t>& ids) const
{
    for (const auto& [packed, instanceID] : m_Forward)
    {
        if (int32_t(packed >> 32) == fileIndex && Object::FindByInstanceIDUnlocked(instanceID) != nullptr)
            ids.insert(instanceID);
    }
}

int32_t Remapper::OpenPreallocatedRange(int32_t fileIndex, int32_t largestLocalID)
{
    m_RangeStart = m_HighestInstanceID + kInstanceIDStep;
    m_RangeEnd = m_RangeStart + kInstanceIDStep * largestLocalID;
    m_HighestInstanceID = m_RangeEnd;
    m_RangeFileIndex = fileIndex;
    return m_RangeStart;
}

void Remapper::ClosePreallocatedRange()
{
    m_RangeStart = m_RangeEnd = 0;
    m_RangeFileIndex = -1;
}

bool Remapper::IsInPreallocatedRange(int32_t instanceID) const
{
    return m_RangeFileIndex != -1 && instanceID >= m_RangeStart && instanceID <= m_RangeEnd;
}

void Remapper::ReserveInstanceIDsUpTo(int32_t minimum)
{
    if (m_HighestInstanceID < minimum)
        m_HighestInstanceID = minimum;
}
