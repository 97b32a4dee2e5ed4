/*
 * Stores each string's end offset: "ab" then "c" gives 2, 3.
 */
#include "Runtime/ObjectModel/Serialize/PackedStrings.h"

void PackedStrings::Append(std::string_view text)
{
    m_Text.append(text);
    m_Ends.push_back(m_Text.size());
}
