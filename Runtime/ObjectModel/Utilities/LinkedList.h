#pragma once
// Intrusive circular doubly linked lists: a node is embedded in its owner, a list is a sentinel node.
// Linking and unlinking are constant time and allocate nothing. An unlinked node has null links.

#include <cstddef>

template <class T>
class ListNode
{
public:
    explicit ListNode(T* owner = nullptr) : m_Owner(owner) {}
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;
    ~ListNode() { RemoveFromList(); }

    bool IsInList() const { return m_Next != nullptr; }
    // Unlinks the node from whatever list holds it; an unlinked node is left alone.
    void RemoveFromList()
    {
        if (!IsInList())
            return;
        for (VisitCursor* cursor = s_VisitCursors; cursor != nullptr; cursor = cursor->outer)
        {
            if (cursor->next == this)
                cursor->next = m_Next;
        }
        m_Previous->m_Next = m_Next;
        m_Next->m_Previous = m_Previous;
        m_Previous = nullptr;
        m_Next = nullptr;
    }
    // Links the node just before position (unlinking it first).
    void InsertBefore(ListNode& position)
    {
        RemoveFromList();
        m_Previous = position.m_Previous;
        m_Next = &position;
        m_Previous->m_Next = this;
        position.m_Previous = this;
    }

    T* GetOwner() const { return m_Owner; }
    void SetOwner(T* owner) { m_Owner = owner; }
    ListNode* GetNext() const { return m_Next; }
    ListNode* GetPrevious() const { return m_Previous; }

private:
    template <class>
    friend class List;
    // The next node of each list being visited, innermost visit first (see List::VisitAllowingRemoval).
    struct VisitCursor
    {
        ListNode* next;
        VisitCursor* outer;
    };
    static inline VisitCursor* s_VisitCursors = nullptr;

    ListNode* m_Previous = nullptr;
    ListNode* m_Next = nullptr;
    T* m_Owner;
};

template <class T>
class List
{
public:
    List() { m_Root.m_Previous = m_Root.m_Next = &m_Root; }
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    // Unlinks every node; the owners stay.
    ~List() { Clear(); }

    bool IsEmpty() const { return m_Root.m_Next == &m_Root; }
    void PushBack(ListNode<T>& node) { node.InsertBefore(m_Root); }
    void PushFront(ListNode<T>& node) { node.InsertBefore(*m_Root.m_Next); }
    // The first node, or null when the list is empty.
    ListNode<T>* First() const { return IsEmpty() ? nullptr : m_Root.m_Next; }
    // The node after node, or null at the end.
    ListNode<T>* Next(const ListNode<T>& node) const { return node.m_Next == &m_Root ? nullptr : node.m_Next; }
    // Moves every node of other, in order, to the end of this list.
    void SpliceBack(List& other)
    {
        if (other.IsEmpty() || &other == this)
            return;
        ListNode<T>* first = other.m_Root.m_Next;
        ListNode<T>* last = other.m_Root.m_Previous;
        other.m_Root.m_Previous = other.m_Root.m_Next = &other.m_Root;
        first->m_Previous = m_Root.m_Previous;
        m_Root.m_Previous->m_Next = first;
        last->m_Next = &m_Root;
        m_Root.m_Previous = last;
    }
    // Calls visit(owner) for each node in order. A node unlinked during a visit before its turn
    // (destroyed, or moved to another list) is not visited; nodes linked meanwhile may or may not be.
    // Visits of lists of one owner type may nest; they run on one thread (the main thread).
    template <class Visit>
    void VisitAllowingRemoval(Visit&& visit)
    {
        typename ListNode<T>::VisitCursor cursor{m_Root.m_Next, ListNode<T>::s_VisitCursors};
        ListNode<T>::s_VisitCursors = &cursor;
        struct Unregister
        {
            typename ListNode<T>::VisitCursor& cursor;
            ~Unregister() { ListNode<T>::s_VisitCursors = cursor.outer; }
        } unregister{cursor};
        while (cursor.next != &m_Root)
        {
            ListNode<T>* node = cursor.next;
            cursor.next = node->m_Next;
            __builtin_prefetch(cursor.next); // its link is needed right after this visit
            visit(node->GetOwner());
        }
    }

    // Unlinks every node (their links become null); a visit of the list under way ends.
    void Clear()
    {
        // One walk along the nodes, each one's next read before it is unlinked, rather than
        // unlinking the first one again and again: gcc 12 at -O2 kept the root's first node in a
        // register across those unlinks in the destructors of an array of lists, and never ended.
        ListNode<T>* node = m_Root.m_Next;
        while (node != &m_Root)
        {
            ListNode<T>* next = node->m_Next;
            for (auto* cursor = ListNode<T>::s_VisitCursors; cursor != nullptr; cursor = cursor->outer)
                if (cursor->next == node)
                    cursor->next = &m_Root;
            node->m_Previous = nullptr;
            node->m_Next = nullptr;
            node = next;
        }
        m_Root.m_Previous = m_Root.m_Next = &m_Root;
    }
    size_t Count() const
    {
        size_t count = 0;
        for (const ListNode<T>* node = m_Root.m_Next; node != &m_Root; node = node->m_Next)
            ++count;
        return count;
    }

private:
    ListNode<T> m_Root;
};
