#include "Runtime/Animation/Motion.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Motion)

Motion::Motion(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_UserList(this)
{
}

void Motion::AddUser(UserList& user)
{
    UserListNode::AddMutualLink(user, m_UserList);
}

void RegisterClassCallbacks_Motion()
{
    RegisterClassCallbacks(Motion::kClassID, &Motion::RegisterClass, nullptr, nullptr, nullptr);
}
