#pragma once
// Reading a table's dictionary by key from C++: a row or null for a missing table or key, and the
// keys in table order, taken before a walk whose steps may run scripts (a change to a dictionary
// during its ForEach throws).

#include "Managed/ClassLibrary/CollectionAliases.h"

#include <cstdint>
#include <vector>

namespace gamedata
{
template <class Row>
tavrec::vm::Ref<Row>
TableRowOf(tavrec::vm::Ref<tavrec::vm::corlib::Dictionary<uint32_t, tavrec::vm::Ref<Row>>> rows, uint32_t id)
{
    tavrec::vm::Ref<Row> row;
    if (rows.Get() == nullptr || !rows->TryGetValue(id, &row))
        return nullptr;
    return row;
}

template <class Row>
std::vector<uint32_t>
TableKeysOf(tavrec::vm::Ref<tavrec::vm::corlib::Dictionary<uint32_t, tavrec::vm::Ref<Row>>> rows)
{
    std::vector<uint32_t> keys;
    if (rows.Get() != nullptr)
        rows->ForEach([&keys](uint32_t key, tavrec::vm::Ref<Row>) { keys.push_back(key); });
    return keys;
}
}
