#pragma once
// Avatar: the character description the state-machine animation reads, one blob in its own
// allocator. A stored constant is checked once as it is read and refused, with one error naming
// the avatar, when the runtime could not trust it; its bytes are kept for writing.

#include "Runtime/Animation/StateMachine/AnimationAllocators.h"
#include "Runtime/Animation/StateMachine/AvatarConstant.h"
#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"
#include "Runtime/ObjectModel/GameObjects/UserList.h"

#include <cstdint>
#include <map>
#include <string>

class Avatar : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(Avatar, NamedObject, 90)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    static constexpr size_t kBlobBlockSize = 4096;

    Avatar(MemoryLabel label, ObjectCreationMode mode);
    ~Avatar() override;

    // Rebuilds the human-to-avatar node map when its length is not the human skeleton's.
    void CheckConsistency() override;
    // Tells the users the constant may have changed.
    void AfterLoad(int mode) override;

    // Null without a constant or when the stored one was refused: Animators then stay unbound.
    const corvalt::animation::AvatarConstant* GetConstant() const { return m_Refused ? nullptr : m_Avatar; }
    // The constant as read or built, refused or not (what the write pass writes).
    corvalt::animation::AvatarConstant* GetStoredConstant() const { return m_Avatar; }
    bool IsHuman() const;
    std::string StringFromID(uint32_t id) const;

    corvalt::memory::ChainedAllocator& GetBlobAllocator() { return m_BlobAllocator; }
    // Takes a constant built in the blob allocator, with its stored size; the check runs again.
    void SetConstant(corvalt::animation::AvatarConstant* constant, uint32_t size);
    void SetStrings(std::map<uint32_t, std::string> strings) { m_TOS = std::move(strings); }
    // The objects that read the constant; a user links a node of its own here.
    UserList& GetUserList() { return m_UserList; }

private:
    void CheckConstant();
    void NotifyUsers();

    corvalt::memory::ChainedAllocator m_BlobAllocator{kBlobBlockSize};
    corvalt::animation::AvatarConstant* m_Avatar = nullptr;
    std::map<uint32_t, std::string> m_TOS;
    uint32_t m_AvatarSize = 0;
    bool m_Refused = false;
    UserList m_UserList{this};
};

void RegisterClassCallbacks_Avatar();
