#pragma once
// Motion: what a state of a controller plays (its one concrete class is AnimationClip). It keeps
// the list of its users, which hear of its changes through "OnDidModifyMotion".

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"
#include "Runtime/ObjectModel/GameObjects/UserList.h"

class Motion : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(Motion, NamedObject, 207)
public:
    Motion(MemoryLabel label, ObjectCreationMode mode);
    // Every user is unlinked (the user list's destructor), so none keeps pointing at this motion.
    ~Motion() override = default;

    // Links the user's list and this motion's user list to each other.
    virtual void AddUser(UserList& user);
    UserList& GetUserList() { return m_UserList; }

protected:
    UserList m_UserList;
};

void RegisterClassCallbacks_Motion();
