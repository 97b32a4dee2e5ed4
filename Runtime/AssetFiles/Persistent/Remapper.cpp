#include "Runtime/AssetFiles/Persistent/Remapper.h"

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <limits>

namespace
{
constexpr int32_t kInstanceIDStep = 2;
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
    auto found = m_Forward.find(key);
    if (found != m_Forward.end())
        return found->second;
    if (m_HighestInstanceID > std::numeric_limits<int32_t>::max() - kInstanceIDStep)
    {
        ErrorString("No instance IDs are left for objects loaded from files; the reference reads as null.");
        return 0;
    }
    m_HighestInstanceID += kInstanceIDStep;
    m_Forward.emplace(key, m_HighestInstanceID);
    m_Reverse.emplace(m_HighestInstanceID, key);
    return m_HighestInstanceID;
}

bool Remapper::InstanceIDToFileObject(int32_t instanceID, FileObjectKey& key) const
{
    if (IsInPreallocatedRange(instanceID))
    {
        key = {m_RangeFileIndex, (instanceID - m_RangeStart) / kInstanceIDStep};
        return true;
    }
    auto found = m_Reverse.find(instanceID);
    key = found != m_Reverse.end() ? found->second : FileObjectKey{};
    return found != m_Reverse.end();
}

void Remapper::Remove(int32_t instanceID)
{
    auto found = m_Reverse.find(instanceID);
    if (found == m_Reverse.end())
        return;
    m_Forward.erase(found->second);
    m_Reverse.erase(found);
}

void Remapper::RemoveFile(int32_t fileIndex, std::vector<int32_t>& removed)
{
    auto begin = m_Forward.lower_bound({fileIndex, std::numeric_limits<int32_t>::min()});
    auto end = m_Forward.upper_bound({fileIndex, std::numeric_limits<int32_t>::max()});
    for (auto it = begin; it != end; ++it)
    {
        if (it->first.serializedFileIndex != fileIndex)
            ErrorString("i->first.serializedFileIndex != serializedFileIndex");
        m_Reverse.erase(it->second);
        removed.push_back(it->second);
    }
    m_Forward.erase(begin, end);
}

void Remapper::CollectLoadedInstanceIDsOfFile(int32_t fileIndex, std::set<int32_t>& ids) const
{
    auto begin = m_Forward.lower_bound({fileIndex, std::numeric_limits<int32_t>::min()});
    auto end = m_Forward.upper_bound({fileIndex, std::numeric_limits<int32_t>::max()});
    for (auto it = begin; it != end; ++it)
        if (Object::FindByInstanceIDUnlocked(it->second) != nullptr)
            ids.insert(it->second);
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
