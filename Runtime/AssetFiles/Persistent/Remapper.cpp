#include "Runtime/AssetFiles/Persistent/Remapper.h"

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <utility>

namespace
{
// File index -1 is never stored (it answers 0), so its keys mark free and deleted buckets.
const FileObjectKey kEmptyForwardKey = {-1, 0};
const FileObjectKey kDeletedForwardKey = {-1, 1};
}

Remapper::Remapper()
{
    m_Forward.set_empty_key(Pack(kEmptyForwardKey));
    m_Forward.set_deleted_key(Pack(kDeletedForwardKey));
    m_SpareDenseTables.reserve(kSpareDenseTables);
}

void Remapper::ReleaseDenseTable(std::vector<int32_t>& table)
{
    ++m_DenseTableMoves;
    if (table.capacity() != 0 && table.capacity() <= kLargestSpareDenseTable &&
        m_SpareDenseTables.size() < kSpareDenseTables)
    {
        table.clear();
        m_SpareDenseTables.push_back(std::move(table));
    }
    table = std::vector<int32_t>();
}

LocalReferenceTable Remapper::DenseTableOf(int32_t fileIndex) const
{
    if (fileIndex < 0 || fileIndex >= kDenseFiles || size_t(fileIndex) >= m_Files.size() ||
        fileIndex == m_RangeFileIndex)
        return {};
    const std::vector<int32_t>& table = m_Files[size_t(fileIndex)].byLocalID;
    return {table.data(), uint32_t(std::min<size_t>(table.size(), UINT32_MAX)), &m_DenseTableMoves, m_DenseTableMoves};
}

Remapper::FileIdentities* Remapper::FileOf(int32_t fileIndex, bool create)
{
    if (fileIndex < 0 || fileIndex >= kDenseFiles)
        return nullptr;
    if (size_t(fileIndex) >= m_Files.size())
    {
        if (!create)
            return nullptr;
        ++m_DenseTableMoves;
        m_Files.resize(size_t(fileIndex) + 1);
    }
    return &m_Files[size_t(fileIndex)];
}

int32_t* Remapper::DenseSlot(const FileObjectKey& key, bool grow)
{
    FileIdentities* identities = FileOf(key.serializedFileIndex, grow);
    if (identities == nullptr || key.localID < 0)
        return nullptr;
    const size_t local = size_t(key.localID);
    if (local < identities->byLocalID.size())
        return &identities->byLocalID[local];
    // Past the table only a key near the file's others grows it, so that damaged local IDs near
    // 2^31 cost a map entry, not gigabytes.
    const size_t limit = 2 * (identities->denseCount + identities->hashedCount) + kDenseSlack;
    if (!grow || local >= limit)
        return nullptr;
    GrowDense(*identities, key.serializedFileIndex, std::min(limit, std::max(local + 1, 2 * identities->byLocalID.size())));
    return &identities->byLocalID[local];
}

void Remapper::ReserveLocalIDs(int32_t fileIndex, int32_t largestLocalID, size_t count)
{
    if (largestLocalID < 0 || count == 0)
        return;
    FileIdentities* identities = FileOf(fileIndex, true);
    if (identities == nullptr)
        return;
    const size_t size = size_t(largestLocalID) + 1;
    const size_t reachable = 2 * (identities->denseCount + identities->hashedCount + count) + kDenseSlack;
    if (size > identities->byLocalID.size() && size <= reachable)
        GrowDense(*identities, fileIndex, size);
}

void Remapper::GrowDense(FileIdentities& identities, int32_t fileIndex, size_t size)
{
    ++m_DenseTableMoves;
    const size_t oldSize = identities.byLocalID.size();
    if (identities.byLocalID.capacity() == 0 && !m_SpareDenseTables.empty())
    {
        identities.byLocalID = std::move(m_SpareDenseTables.back());
        m_SpareDenseTables.pop_back();
    }
    identities.byLocalID.resize(size, 0);
    if (identities.hashedCount == 0)
        return;
    // Keys the table now covers move out of the map: found by local ID, or by a walk over the map
    // when that holds fewer entries than the table grew by (a far key makes every later growth of
    // its file come here).
    auto moveIntoTable = [&](decltype(m_Forward)::iterator found, size_t local)
    {
        identities.byLocalID[local] = found->second;
        m_Forward.erase(found);
        --identities.hashedCount;
        ++identities.denseCount;
    };
    if (m_Forward.size() < size - oldSize)
    {
        for (auto entry = m_Forward.begin(); entry != m_Forward.end() && identities.hashedCount > 0;)
        {
            const auto current = entry++; // erasing leaves only the erased entry's iterator invalid
            const FileObjectKey key = Unpack(current->first);
            if (key.serializedFileIndex == fileIndex && key.localID >= 0 && size_t(key.localID) >= oldSize &&
                size_t(key.localID) < size)
                moveIntoTable(current, size_t(key.localID));
        }
        return;
    }
    for (size_t local = oldSize; local < size && identities.hashedCount > 0; ++local)
    {
        auto found = m_Forward.find(Pack({fileIndex, int32_t(local)}));
        if (found != m_Forward.end())
            moveIntoTable(found, local);
    }
}

void Remapper::EraseForward(const FileObjectKey& key)
{
    FileIdentities* identities = FileOf(key.serializedFileIndex, false);
    if (int32_t* slot = DenseSlot(key, false))
    {
        if (*slot != 0)
        {
            *slot = 0;
            --identities->denseCount;
        }
    }
    else if (m_Forward.erase(Pack(key)) != 0 && identities != nullptr)
        --identities->hashedCount;
    if (identities != nullptr && identities->denseCount == 0 && identities->hashedCount == 0)
        ReleaseDenseTable(identities->byLocalID);
}

FileObjectKey* Remapper::ReverseSlot(int32_t instanceID) const
{
    if (instanceID <= 0 || instanceID % kInstanceIDStep != 0)
        return nullptr;
    const size_t index = size_t(instanceID / kInstanceIDStep);
    const size_t page = index >> kPageShift;
    if (page >= m_ReversePages.size() || m_ReversePages[page] == nullptr)
        return nullptr;
    FileObjectKey& key = m_ReversePages[page]->keys[index & (kPageSlots - 1)];
    return key.serializedFileIndex != -1 ? &key : nullptr;
}

void Remapper::SetReverse(int32_t instanceID, const FileObjectKey& key)
{
    const size_t index = size_t(instanceID / kInstanceIDStep);
    const size_t page = index >> kPageShift;
    ReversePage* held = page < m_ReversePages.size() ? m_ReversePages[page].get() : nullptr;
    if (held == nullptr)
        held = &MakeReversePage(page);
    held->keys[index & (kPageSlots - 1)] = key;
    ++held->live;
    held->top = std::max(held->top, (index & (kPageSlots - 1)) + 1);
}

Remapper::ReversePage& Remapper::MakeReversePage(size_t page)
{
    if (page >= m_ReversePages.size())
        m_ReversePages.resize(page + 1);
    // Default-initialised: each key sets itself free, and zeroing the page first would write it twice.
    m_ReversePages[page] = m_SpareReversePages.Take();
    if (m_ReversePages[page] == nullptr)
        m_ReversePages[page] = std::unique_ptr<ReversePage>(new ReversePage);
    m_HeldReversePages.insert(page);
    return *m_ReversePages[page];
}

void Remapper::EraseReverse(int32_t instanceID)
{
    FileObjectKey* key = ReverseSlot(instanceID);
    if (key == nullptr)
        return;
    *key = FileObjectKey{};
    const size_t pageIndex = size_t(instanceID / kInstanceIDStep) >> kPageShift;
    std::unique_ptr<ReversePage>& page = m_ReversePages[pageIndex];
    if (--page->live == 0)
    {
        page->top = 0; // its keys are all free again
        if (!m_SpareReversePages.Keep(page))
            page.reset();
        m_HeldReversePages.erase(pageIndex);
    }
}

int32_t Remapper::GenerateInstanceID(const FileObjectKey& key)
{
    if (!HasInstanceIDsLeft())
    {
        ErrorString("No instance IDs are left for objects loaded from files; the reference reads as null.");
        return 0;
    }
    if (int32_t* slot = DenseSlot(key, true))
        return GenerateIntoDenseSlot(key, m_Files[size_t(key.serializedFileIndex)], *slot);
    m_HighestInstanceID += kInstanceIDStep;
    m_Forward.insert({Pack(key), m_HighestInstanceID});
    if (FileIdentities* identities = FileOf(key.serializedFileIndex, true))
        ++identities->hashedCount;
    SetReverse(m_HighestInstanceID, key);
    return m_HighestInstanceID;
}

int32_t Remapper::GenerateIntoDenseSlot(const FileObjectKey& key, FileIdentities& identities, int32_t& slot)
{
    m_HighestInstanceID += kInstanceIDStep;
    slot = m_HighestInstanceID;
    ++identities.denseCount;
    SetReverse(m_HighestInstanceID, key);
    return m_HighestInstanceID;
}

size_t Remapper::GetOrGenerateInstanceIDs(int32_t fileIndex, const int32_t* localIDs, int32_t* instanceIDs,
                                          size_t count)
{
    size_t made = 0;
    for (size_t i = 0; i < count;)
    {
        // The open range's arithmetic comes first for its file: that file takes the general way.
        FileIdentities* identities = fileIndex != m_RangeFileIndex ? FileOf(fileIndex, false) : nullptr;
        if (identities != nullptr)
            i = MapDenseRun(fileIndex, *identities, localIDs, instanceIDs, i, count, made);
        if (i == count)
            break;
        // A key past the table, or none left to make: this one may grow the file tables.
        const int32_t highestBefore = m_HighestInstanceID;
        instanceIDs[i] = GetOrGenerateInstanceID({fileIndex, localIDs[i]});
        made += m_HighestInstanceID != highestBefore;
        ++i;
    }
    return made;
}

size_t Remapper::MapDenseRun(int32_t fileIndex, FileIdentities& identities, const int32_t* localIDs,
                             int32_t* instanceIDs, size_t first, size_t count, size_t& made)
{
    // New IDs rise by one step each, so their reverse keys fill consecutive slots: each page is
    // looked up once, and its counts are settled when the run leaves it.
    int32_t* const table = identities.byLocalID.data();
    const size_t tableSize = identities.byLocalID.size();
    ReversePage* page = nullptr;
    size_t pageIndex = 0;
    size_t pageTop = 0;
    size_t pageMade = 0;
    const auto settlePage = [&]
    {
        if (page == nullptr)
            return;
        page->live += pageMade;
        page->top = std::max(page->top, pageTop);
        made += pageMade;
        identities.denseCount += pageMade;
    };
    // The highest ID is kept in a register meanwhile: the stores through the tables could alias it.
    int32_t highest = m_HighestInstanceID;
    size_t i = first;
    for (; i < count; ++i)
    {
        const int32_t local = localIDs[i];
        if (local < 0 || size_t(local) >= tableSize)
            break;
        int32_t& slot = table[size_t(local)];
        if (slot != 0)
        {
            instanceIDs[i] = slot;
            continue;
        }
        if (highest > INT32_MAX - kInstanceIDStep)
            break;
        highest += kInstanceIDStep;
        slot = instanceIDs[i] = highest;
        const size_t index = size_t(highest) / kInstanceIDStep;
        if (page == nullptr || index >> kPageShift != pageIndex)
        {
            settlePage();
            pageIndex = index >> kPageShift;
            page = pageIndex < m_ReversePages.size() ? m_ReversePages[pageIndex].get() : nullptr;
            if (page == nullptr)
                page = &MakeReversePage(pageIndex);
            pageMade = 0;
        }
        const size_t pageSlot = index & (kPageSlots - 1);
        page->keys[pageSlot] = {fileIndex, local};
        pageTop = pageSlot + 1;
        ++pageMade;
    }
    m_HighestInstanceID = highest;
    settlePage();
    return i;
}

bool Remapper::InstanceIDToFileObject(int32_t instanceID, FileObjectKey& key) const
{
    if (IsInPreallocatedRange(instanceID))
    {
        key = {m_RangeFileIndex, (instanceID - m_RangeStart) / kInstanceIDStep};
        return true;
    }
    const FileObjectKey* found = ReverseSlot(instanceID);
    key = found != nullptr ? *found : FileObjectKey{};
    return found != nullptr;
}

void Remapper::Remove(int32_t instanceID)
{
    const FileObjectKey* found = ReverseSlot(instanceID);
    if (found == nullptr)
        return;
    EraseForward(*found);
    EraseReverse(instanceID);
}

void Remapper::CollectFile(int32_t fileIndex, std::vector<std::pair<int32_t, int32_t>>& identities) const
{
    const bool inTable = fileIndex >= 0 && fileIndex < kDenseFiles;
    if (inTable && size_t(fileIndex) >= m_Files.size())
        return;
    if (inTable)
    {
        const FileIdentities& file = m_Files[size_t(fileIndex)];
        identities.reserve(identities.size() + file.denseCount + file.hashedCount); // one allocation
        const std::vector<int32_t>& byLocalID = file.byLocalID;
        for (size_t local = 0; local < byLocalID.size(); ++local)
            if (byLocalID[local] != 0)
                identities.emplace_back(int32_t(local), byLocalID[local]);
    }
    if (inTable && m_Files[size_t(fileIndex)].hashedCount == 0)
        return;
    for (const auto& [packed, instanceID] : m_Forward)
    {
        if (const FileObjectKey key = Unpack(packed); key.serializedFileIndex == fileIndex)
            identities.emplace_back(key.localID, instanceID);
    }
}

void Remapper::RemoveFile(int32_t fileIndex, std::vector<int32_t>& removed)
{
    RemoveFileListing(fileIndex, &removed);
}

void Remapper::RemoveFile(int32_t fileIndex)
{
    RemoveFileListing(fileIndex, nullptr);
}

void Remapper::RemoveFileListing(int32_t fileIndex, std::vector<int32_t>* removed)
{
    if (fileIndex == -1)
        return;
    // Callers have always received a file's instance IDs in local-ID order.
    KeptListLease<std::pair<int32_t, int32_t>> lease(m_RemovedPairs);
    std::vector<std::pair<int32_t, int32_t>>& ofFile = lease.Get(); // (local ID, instance ID)
    CollectFile(fileIndex, ofFile);
    std::sort(ofFile.begin(), ofFile.end());
    if (removed != nullptr)
        removed->reserve(removed->size() + ofFile.size());
    const size_t forwardBefore = m_Forward.size();
    for (const auto& [localID, instanceID] : ofFile)
    {
        EraseForward({fileIndex, localID});
        EraseReverse(instanceID);
        if (removed != nullptr)
            removed->push_back(instanceID);
    }
    DropErasedForwardBuckets(forwardBefore);
}

void Remapper::DropErasedForwardBuckets(size_t sizeBefore)
{
    // Erased buckets stay marked and lengthen later probes: a copy holds only the live ones. It
    // is made once the marks since the last one could fill a quarter of the buckets (inserts may
    // have reused some), not after every file: a file with a few far keys loaded and dropped again
    // and again copied the whole map each time. A small map the erasures emptied is cleared in
    // place instead, keeping its buckets for the next file that has far keys.
    if (m_Forward.size() == sizeBefore)
        return;
    m_ForwardErasedSinceCopy += sizeBefore - m_Forward.size();
    if (m_Forward.empty() && m_Forward.bucket_count() <= kClearedInPlaceBuckets)
        m_Forward.clear_no_resize();
    else if (m_ForwardErasedSinceCopy * 4 >= m_Forward.bucket_count())
    {
        decltype(m_Forward) forward(m_Forward);
        m_Forward.swap(forward);
    }
    else
        return;
    m_ForwardErasedSinceCopy = 0;
}

void Remapper::CollectLoadedInstanceIDsOfFile(int32_t fileIndex, std::set<int32_t>& ids) const
{
    std::vector<std::pair<int32_t, int32_t>> ofFile;
    CollectFile(fileIndex, ofFile);
    for (const auto& [localID, instanceID] : ofFile)
    {
        if (Object::FindByInstanceIDUnlocked(instanceID) != nullptr)
            ids.insert(instanceID);
    }
}

int32_t Remapper::OpenPreallocatedRange(int32_t fileIndex, int32_t largestLocalID)
{
    m_RangeStart = m_HighestInstanceID + kInstanceIDStep;
    m_RangeEnd = m_RangeStart + kInstanceIDStep * largestLocalID;
    m_HighestInstanceID = m_RangeEnd;
    m_RangeFileIndex = fileIndex;
    ++m_DenseTableMoves;
    return m_RangeStart;
}

void Remapper::ClosePreallocatedRange()
{
    ++m_DenseTableMoves;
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

bool Remapper::ForgetFiles(int32_t first, int32_t end)
{
    if (first < 0 || (m_RangeFileIndex != -1 && m_RangeFileIndex >= first))
        return false;
    for (size_t index = size_t(first); index < m_Files.size(); ++index)
        if (m_Files[index].denseCount != 0 || m_Files[index].hashedCount != 0)
            return false;
    // Files past the dense ones keep their keys in the map only.
    if (end > kDenseFiles)
        for (const auto& entry : m_Forward)
            if (Unpack(entry.first).serializedFileIndex >= std::max(first, kDenseFiles))
                return false;
    for (size_t index = size_t(first); index < m_Files.size(); ++index)
        ReleaseDenseTable(m_Files[index].byLocalID); // a table reserved for IDs never asked for
    if (size_t(first) < m_Files.size())
    {
        ++m_DenseTableMoves;
        m_Files.resize(size_t(first));
    }
    return true;
}

void Remapper::ForgetIdentitiesAbove(int32_t highest)
{
    if (highest < 0 || highest >= m_HighestInstanceID || m_RangeFileIndex != -1)
        return;
    const size_t forwardBefore = m_Forward.size();
    // Only held pages, up to the highest slot each ever held: a range's IDs were never stored, and
    // a large one leaves the pages between empty and the mark's page empty above the mark.
    const size_t first = size_t(highest / kInstanceIDStep) + 1;
    for (auto held = m_HeldReversePages.lower_bound(first >> kPageShift); held != m_HeldReversePages.end();)
    {
        const size_t page = *held++; // its entry goes with its last identity
        const size_t pageStart = page << kPageShift;
        const size_t end = pageStart + m_ReversePages[page]->top;
        for (size_t index = std::max(first, pageStart); index < end && m_ReversePages[page] != nullptr; ++index)
        {
            const FileObjectKey key = m_ReversePages[page]->keys[index & (kPageSlots - 1)];
            if (key.serializedFileIndex == -1)
                continue;
            EraseForward(key);
            EraseReverse(int32_t(index * kInstanceIDStep));
        }
        if (ReversePage* kept = m_ReversePages[page].get()) // the mark's page: nothing is left above the mark
            kept->top = std::min(kept->top, first - pageStart);
    }
    DropErasedForwardBuckets(forwardBefore);
    m_HighestInstanceID = highest;
}
