/*
 * Maps names to numbers by linear probing; adding, finding and regrowing all go through one probe,
 * which needs a non-empty slot table.
 */
#include "Runtime/ObjectModel/GameObjects/TagNameIndex.h"

#include <algorithm>
#include <functional>

std::pair<uint32_t, bool> TagNameIndex::Add(std::string_view name, int32_t number)
{
    // Grown first, so that the free slot the probe ends at is the name's place.
    if ((m_Entries.size() + 1) * 2 > m_Slots.size())
        Rehash(std::max<size_t>(16, m_Slots.size() * 2));
    uint32_t& slot = m_Slots[SlotOf(name)];
    if (slot != kEmptySlot)
        return {slot - 1, false};
    // Must precede the append: the text's length is still the new name's offset.
    m_Entries.push_back({m_Text.size(), name.size(), number});
    m_Text.append(name);
    slot = uint32_t(m_Entries.size());
    return {slot - 1, true};
}

int32_t TagNameIndex::Find(std::string_view name) const
{
    // With no slots the mask would wrap to the largest size_t.
    if (m_Slots.empty())
        return -1;
    const uint32_t slot = m_Slots[SlotOf(name)];
    return slot != kEmptySlot ? m_Entries[slot - 1].number : -1;
}

void TagNameIndex::Clear()
{
    m_Text.clear();
    m_Entries.clear();
    std::fill(m_Slots.begin(), m_Slots.end(), kEmptySlot);
}

size_t TagNameIndex::SlotOf(std::string_view name) const
{
    const size_t mask = m_Slots.size() - 1;
    size_t slot = std::hash<std::string_view>()(name) & mask;
    // With 16 slots the mask is 15, so slot 15 steps on to 16 & 15 = 0.
    while (m_Slots[slot] != kEmptySlot && NameAt(m_Slots[slot] - 1) != name)
        slot = (slot + 1) & mask;
    return slot;
}

void TagNameIndex::Rehash(size_t slotCount)
{
    m_Slots.assign(slotCount, kEmptySlot);
    // Stored names are distinct, so each probe ends at a free slot.
    for (size_t position = 0; position < m_Entries.size(); ++position)
        m_Slots[SlotOf(NameAt(uint32_t(position)))] = uint32_t(position + 1);
}
