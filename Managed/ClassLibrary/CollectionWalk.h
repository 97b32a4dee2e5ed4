#pragma once
// The form's foreach over a collection (Collections.tav): `for (auto item : *list)` steps as C#'s
// enumerator does. A change to the collection during the walk throws InvalidOperationException
// ("Collection was modified; ...") at the next step, the step after the last item included; an
// index loop stays an index loop and sees the changes.

#include "Managed/ClassLibrary/CollectionErrors.h"

#include <cstdint>

namespace tavrec::vm::corlib
{
// C gives NextEntry(position) (the position after it, the first for -1; -1 at the end),
// EntryAt(position) and Version(). The iterator lives on the stack, where the collector sees C.
template <class C, class Item>
struct EnumerationOf
{
    class Iterator
    {
    public:
        Iterator() = default; // the end
        Iterator(C* collection, int32_t position)
            : m_Collection(collection)
            , m_Position(position)
            , m_Version(collection->Version())
        {
        }
        Iterator& Next()
        {
            m_Position = m_Collection->NextEntry(m_Position);
            return *this;
        }
        Item operator*() const { return m_Collection->EntryAt(m_Position); }
        Iterator& operator++()
        {
            if (m_Collection->Version() != m_Version) [[unlikely]]
                ThrowCollectionModified();
            return Next();
        }
        bool operator==(const Iterator& other) const { return m_Position == other.m_Position; }

    private:
        C* m_Collection = nullptr;
        int32_t m_Position = -1;
        int32_t m_Version = 0;
    };
};
}
