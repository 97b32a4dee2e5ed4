#pragma once
// The tag manager's name tables: numbers by name. Names are only looked up, never walked in order:
// hashed, a look-up compares about one name. Every read registers its names afresh, so the entries
// sit in one array and the hash slots hold their positions: once the arrays have grown, a
// registration allocates at most a copy of a long name, where a node-based map allocated a node
// per name.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TagNameIndex
{
public:
    // The name's position, and whether it was added: nothing changes (and nothing is copied) when
    // it is there already.
    std::pair<uint32_t, bool> Add(std::string&& name, int32_t number);
    const std::string& NameAt(uint32_t position) const { return m_Entries[position].first; }
    // -1 for an unknown name.
    int32_t Find(std::string_view name) const;
    void Clear();

private:
    // A slot holds an entry's position plus one. The table is at most half full, so probes end.
    static constexpr uint32_t kEmptySlot = 0;

    // The slot holding the name, or the free slot where it would go.
    size_t SlotOf(std::string_view name) const;
    void Rehash(size_t slotCount);

    std::vector<std::pair<std::string, int32_t>> m_Entries; // in registration order
    std::vector<uint32_t> m_Slots;                          // a power of two in size
};
