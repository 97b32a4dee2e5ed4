#include "Runtime/ObjectModel/GameObjects/UserList.h"

#include "Runtime/ObjectModel/GameObjects/GameObject.h"

#include <algorithm>

bool UserList::Append(void* partner, int32_t index)
{
    return m_Entries.PushBack(Entry{partner, index});
}

void UserList::RemoveEntry(uint32_t index)
{
    if (index >= m_Entries.Size())
        return;
    const uint32_t last = m_Entries.Size() - 1;
    if (index != last)
    {
        const Entry moved = m_Entries[last];
        m_Entries[index] = moved;
        if (moved.index == -1)
            moved.PartnerNode()->m_Index = int32_t(index);
        else
            moved.PartnerList()->m_Entries[uint32_t(moved.index)].index = int32_t(index);
    }
    m_Entries.PopBack();
}

void UserList::Clear()
{
    for (const Entry& entry : m_Entries)
    {
        if (entry.index == -1)
        {
            entry.PartnerNode()->m_Target = nullptr;
            entry.PartnerNode()->m_Index = -1;
        }
        else
            entry.PartnerList()->RemoveEntry(uint32_t(entry.index));
    }
    m_Entries.ClearAndRelease();
}

void UserList::NotifyAll(const MessageIdentifier& message)
{
    // Handlers may shrink the list: after each call the walk goes on below the smaller of the old
    // position and the new size, so clearing the list ends it. A handler that destroys the list's
    // owner (and with it the list) ends it too.
    Object* const listOwner = m_Owner;
    const int32_t listOwnerID = listOwner != nullptr ? listOwner->GetInstanceID() : 0;
    uint32_t position = m_Entries.Size();
    while (position > 0)
    {
        --position;
        const Entry& entry = m_Entries[position];
        Object* owner = entry.index == -1 ? entry.PartnerNode()->GetOwner() : entry.PartnerList()->GetOwner();
        MessageData data = MakeEmptyMessageData();
        if (owner != nullptr)
            SendMessageToObject(*owner, message, data);
        if (listOwner != nullptr && !IsStillAlive(listOwner, listOwnerID))
            return;
        position = std::min(position, m_Entries.Size());
    }
}

void UserListNode::SetTarget(UserList& list)
{
    Clear();
    const uint32_t position = list.Size();
    if (!list.Append(this, -1))
        return;
    m_Target = &list;
    m_Index = int32_t(position);
}

void UserListNode::Clear()
{
    if (m_Target == nullptr)
        return;
    m_Target->RemoveEntry(uint32_t(m_Index));
    m_Target = nullptr;
    m_Index = -1;
}

void UserListNode::AddMutualLink(UserList& a, UserList& b)
{
    const int32_t positionInA = int32_t(a.Size());
    const int32_t positionInB = int32_t(b.Size());
    if (!a.Append(&b, positionInB))
        return;
    // Half a link would break the invariant: take the first entry back when the second fails.
    if (!b.Append(&a, positionInA))
        a.m_Entries.PopBack();
}
