#pragma once
// An in-place heap sort of a managed list through its own accessors: no allocation, any strict
// order (less(a, b) true when a comes first). Not stable.

#include "Managed/ClassLibrary/Collections.h"

#include <cstdint>

namespace ovrinengine::ui
{
template <class T, class Less>
void HeapSortList(tavrec::vm::corlib::List<T>* list, Less less)
{
    const int32_t count = list->Count();
    if (count < 2)
        return;
    auto before = [&](int32_t a, int32_t b) { return less(list->Get(a), list->Get(b)); };
    auto swap = [&](int32_t a, int32_t b) {
        T held = list->Get(a);
        list->Set(a, list->Get(b));
        list->Set(b, held);
    };
    auto siftDown = [&](int32_t root, int32_t end) {
        for (int32_t child = 2 * root + 1; child < end; child = 2 * root + 1)
        {
            if (child + 1 < end && before(child, child + 1))
                ++child;
            if (!before(root, child))
                return;
            swap(root, child);
            root = child;
        }
    };
    for (int32_t start = count / 2 - 1; start >= 0; --start)
        siftDown(start, count);
    for (int32_t end = count - 1; end > 0; --end)
    {
        swap(0, end);
        siftDown(0, end);
    }
}
}
