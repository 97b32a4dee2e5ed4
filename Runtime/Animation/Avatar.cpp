/*
 * Keeps an avatar constant in a blob allocator and warns the objects that read it before it is
 * replaced or freed. The destructor, SetConstant and a reading transfer notify the users while the
 * old pointer still stands, and AfterLoad notifies them once more. CheckConstant runs after each
 * replacement and decides whether GetConstant answers the constant or null; IsHuman and
 * CheckConsistency build on that answer.
 */
#include "Runtime/Animation/Avatar.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(Avatar)

using corvalt::animation::AvatarConstant;

Avatar::Avatar(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
}

Avatar::~Avatar()
{
    // The users drop what they read of the constant while it still exists, then are unlinked.
    NotifyUsers();
    m_UserList.Clear();
    m_Avatar = nullptr;
    m_BlobAllocator.Reset();
}

bool Avatar::IsHuman() const
{
    const AvatarConstant* constant = GetConstant();
    // Each link is tested before the next is followed. A refused constant, a missing human or
    // skeleton, and a skeleton of zero nodes all answer false.
    return constant != nullptr && !constant->m_Human.IsNull() && !constant->m_Human->m_Skeleton.IsNull() &&
           constant->m_Human->m_Skeleton->m_Count != 0;
}

std::string Avatar::StringFromID(uint32_t id) const
{
    const auto found = m_TOS.find(id);
    return found != m_TOS.end() ? found->second : std::string();
}

void Avatar::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    NotifyUsers();
}

void Avatar::NotifyUsers()
{
    m_UserList.NotifyAll(kMsgOnDidModifyAvatar);
}

void Avatar::SetConstant(AvatarConstant* constant, uint32_t size)
{
    // Users are told while GetConstant still answers the old constant, so they can let go of it
    // before the pointer changes.
    NotifyUsers();
    m_Avatar = constant;
    m_AvatarSize = size;
    CheckConstant();
}

void Avatar::CheckConstant()
{
    m_Refused = false;
    if (m_Avatar == nullptr)
        return;
    if (const char* fault = corvalt::animation::FindAvatarConstantFault(*m_Avatar))
    {
        m_Refused = true;
        ErrorStringObjectFormat(GetInstanceID(), "Avatar '%s' holds a damaged avatar constant (%s); its Animators stay unbound",
                                GetName(), fault);
    }
}

void Avatar::CheckConsistency()
{
    Super::CheckConsistency();
    if (!IsHuman())
        return;
    // These dereferences rely on IsHuman having returned true: the constant is then present and
    // not refused, and the human skeleton has at least one node.
    const corvalt::skeleton::Skeleton& human = *m_Avatar->m_Human->m_Skeleton;
    corvalt::BlobArray<int32_t>& map = m_Avatar->m_HumanSkeletonIndexArray;
    // Only the length and the presence of data are tested; a map of the right length is kept
    // without a look at its entries.
    if (map.m_Count == human.m_Count && !map.m_Data.IsNull())
        return;
    // The old storage stays in the blob allocator until it resets.
    corvalt::BlobTransferScope scope(&m_BlobAllocator, GetInstanceID(), GetName());
    if (!map.Allocate(human.m_Count))
        return;
    const corvalt::skeleton::Skeleton* avatar = m_Avatar->m_AvatarSkeleton.Get();
    // Without an avatar skeleton the count is 0, so the inner loop never runs and every entry
    // stays -1.
    const uint32_t avatarNodes = avatar != nullptr ? avatar->m_Count : 0;
    for (uint32_t i = 0; i < human.m_Count; ++i)
    {
        map[i] = -1;
        // The first avatar node with the same ID wins, and -1 marks a human node without a match.
        // Human IDs {7, 9} against avatar IDs {5, 9, 9} give the map {-1, 1}.
        for (uint32_t j = 0; j < avatarNodes && map[i] == -1; ++j)
            if (avatar->m_ID.Get()[j] == human.m_ID.Get()[i])
                map[i] = int32_t(j);
    }
}

template <class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsReading())
    {
        // A read replaces the constant and everything it reached: no user may still hold it.
        NotifyUsers();
        // The pointer goes null before its memory does, so it does not dangle between the reset
        // and the blob transfer.
        m_Avatar = nullptr;
        m_BlobAllocator.Reset();
    }
    TRANSFER(m_AvatarSize);
    corvalt::TransferBlobRoot(transfer, m_BlobAllocator, m_Avatar, m_AvatarSize, GetInstanceID(), GetName(), "m_Avatar");
    TRANSFER(m_TOS);
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        CheckConstant();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Avatar)

void RegisterClassCallbacks_Avatar()
{
    RegisterClassCallbacks(Avatar::kClassID, &Avatar::RegisterClass, nullptr, nullptr, nullptr);
}
