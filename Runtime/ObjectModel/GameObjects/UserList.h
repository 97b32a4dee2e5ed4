#pragma once
// User lists: for one engine object, the objects linked to it, so that it can tell them all with
// one message and either side can break a link in constant time. A link is mutual between two
// lists (each holds an entry naming the other) or one-sided from a UserListNode into a list. Every
// entry knows where its counterpart sits, so removal is a swap with the last entry. Main thread.

#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <cstdint>

class Object;
class UserList;
class UserListNode;
struct MessageIdentifier;

class UserList
{
public:
    // The other side of one link: a list, or a node when index is -1.
    struct Entry
    {
        void* partner;
        // The matching entry's position in the partner list; -1 for a node partner.
        int32_t index;

        UserList* PartnerList() const { return static_cast<UserList*>(partner); }
        UserListNode* PartnerNode() const { return static_cast<UserListNode*>(partner); }
    };

    explicit UserList(Object* owner, int32_t label = kMemDynamicArray) : m_Owner(owner), m_Entries(label) {}
    // Breaks every link, so no partner is left pointing at a dead list.
    ~UserList() { Clear(); }
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    // Moves the last entry into the gap and repairs its partner's back reference; order is not kept.
    void RemoveEntry(uint32_t index);
    // Breaks every link (node partners become unlinked) and frees the storage.
    void Clear();
    void Reserve(uint32_t count) { m_Entries.Reserve(count); }
    // Sends the message to every partner's owner, last entry first. Handlers may remove links while
    // the walk runs; an entry moved into a slot already visited is not visited.
    void NotifyAll(const MessageIdentifier& message);

    Object* GetOwner() const { return m_Owner; }
    uint32_t Size() const { return m_Entries.Size(); }
    const Entry& operator[](uint32_t index) const { return m_Entries[index]; }

private:
    friend class UserListNode;
    // False (nothing appended) when memory is exhausted.
    bool Append(void* partner, int32_t index);

    Object* m_Owner;
    DynamicArray<Entry> m_Entries;
};

// A single outgoing link held by an object.
class UserListNode
{
public:
    explicit UserListNode(Object* owner) : m_Owner(owner) {}
    ~UserListNode() { Clear(); }
    UserListNode(const UserListNode&) = delete;
    UserListNode& operator=(const UserListNode&) = delete;

    // Breaks the current link, then links into list.
    void SetTarget(UserList& list);
    // Removes the node's entry from its target; nothing when unlinked.
    void Clear();
    bool IsLinked() const { return m_Target != nullptr; }

    // Appends {b, size of b} to a and {a, size of a} to b.
    static void AddMutualLink(UserList& a, UserList& b);

    Object* GetOwner() const { return m_Owner; }
    UserList* GetTarget() const { return m_Target; }
    int32_t GetIndex() const { return m_Index; }

private:
    friend class UserList;

    Object* m_Owner;
    UserList* m_Target = nullptr;
    int32_t m_Index = -1;
};
