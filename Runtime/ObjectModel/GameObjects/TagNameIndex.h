#pragma once
// The tag manager's name tables: numbers by name. Names are only looked up, never walked in order:
// hashed, a look-up compares about one name. Every read registers its names afresh, so the names
// lie end to end in one text, their entries in one array and the hash slots hold the entries'
// positions: once these have grown, neither a registration nor a copy of the index over another
// (the reset to the built-in names) allocates.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TagNameIndex
{
public:
    // The name's position, and whether it was added: nothing changes when it is there already.
    std::pair<uint32_t, bool> Add(std::string_view name, int32_t number);
    // Valid until the next Add, Clear or assignment.
    std::string_view NameAt(uint32_t position) const
    {
        const Entry& entry = m_Entries[position];
        return std::string_view(m_Text).substr(entry.offset, entry.length);
    }
    // -1 for an unknown name.
    int32_t Find(std::string_view name) const;
    void Clear();

private:
    // A slot holds an entry's position plus one. The table is at most half full, so probes end.
    static constexpr uint32_t kEmptySlot = 0;

    struct Entry
    {
        size_t offset; // in m_Text
        size_t length;
        int32_t number;
    };

    // The slot holding the name, or the free slot where it would go.
    size_t SlotOf(std::string_view name) const;
    void Rehash(size_t slotCount);

    std::string m_Text;           // every name, in registration order
    std::vector<Entry> m_Entries; // in registration order
    std::vector<uint32_t> m_Slots; // a power of two in size
};
