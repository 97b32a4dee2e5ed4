#pragma once
// A list of strings end to end in one text, which the binary read transfer reads as it reads a
// std::vector<std::string>. For a reader that only looks at the strings and keeps the list: a
// list of any length then reads into the room the last one left, where a vector of strings
// allocates a string for each long one.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class PackedStrings
{
public:
    size_t size() const { return m_Ends.size(); }
    // Valid until the next Append or Clear.
    std::string_view operator[](size_t index) const
    {
        const size_t begin = index == 0 ? 0 : m_Ends[index - 1];
        return std::string_view(m_Text).substr(begin, m_Ends[index] - begin);
    }
    // Out of line: the fuzz build traces no compares here (they are of the text's and the ends'
    // sizes and capacities), while the transfers that call it, which read the input, stay traced.
    void Append(std::string_view text);
    void Clear()
    {
        m_Text.clear();
        m_Ends.clear();
    }

private:
    std::string m_Text;
    std::vector<size_t> m_Ends;
};
