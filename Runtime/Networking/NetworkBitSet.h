#pragma once
// A growable set of bits indexed by a player's scope index, 32 bits a word; bits past the count
// stay zero.

#include <cstdint>
#include <vector>

class NetworkBitSet
{
public:
    int Count() const { return m_Count; }
    bool Test(int index) const
    {
        return index >= 0 && index < m_Count && (m_Words[size_t(index) / 32] & (1u << (index % 32))) != 0;
    }
    // Only inside the set.
    void Set(int index, bool value)
    {
        uint32_t& word = m_Words[size_t(index) / 32];
        const uint32_t bit = 1u << (index % 32);
        word = value ? (word | bit) : (word & ~bit);
    }
    // New bits take fill; bits beyond the new count are dropped.
    void Resize(int count, bool fill)
    {
        if (count <= 0)
        {
            Clear();
            return;
        }
        const int old = m_Count;
        m_Words.resize((size_t(count) + 31) / 32, 0);
        m_Count = count;
        for (int i = old; i < count; ++i)
            Set(i, fill);
        if (count % 32 != 0)
            m_Words.back() &= (1u << (count % 32)) - 1;
    }
    // The first clear bit, or -1.
    int FindFirstClear() const
    {
        for (int i = 0; i < m_Count; ++i)
        {
            if (!Test(i))
                return i;
        }
        return -1;
    }
    void Clear()
    {
        m_Words.clear();
        m_Count = 0;
    }

private:
    std::vector<uint32_t> m_Words;
    int m_Count = 0;
};
