#pragma once
// Taking managed references out of collector-scanned containers (ScannedContainers.h). Their
// storage stays scanned after an element leaves: the deque slot a pop left behind, or the vector
// slot an erase vacated, keeps its old word until it is reused, and that word keeps a dead object
// and all it refers to alive (a finished socket call holding its 8 MiB receive buffer). These
// clear the slot as the reference leaves it.

#include <algorithm>
#include <cstddef>

namespace tavrec::gc
{
// A volatile store: the compiler may drop a plain one as dead, since the slot's element is
// destroyed right after, but the collector still reads the word.
template <class Pointer>
void ClearSlot(Pointer& slot)
{
    *static_cast<Pointer volatile*>(&slot) = nullptr;
}

template <class Deque>
typename Deque::value_type TakeFront(Deque& deque)
{
    typename Deque::value_type taken = deque.front();
    ClearSlot(deque.front());
    deque.pop_front();
    return taken;
}

template <class Vector>
void EraseAt(Vector& vector, size_t index)
{
    std::move(vector.begin() + static_cast<std::ptrdiff_t>(index) + 1, vector.end(), vector.begin() + static_cast<std::ptrdiff_t>(index));
    ClearSlot(vector.back());
    vector.pop_back();
}

template <class Vector>
void ClearAll(Vector& vector)
{
    for (auto& slot : vector)
        ClearSlot(slot);
    vector.clear();
}
}
