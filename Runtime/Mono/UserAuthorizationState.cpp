/*
 * Holds the one pending authorization request and the dialog that goes with it. Request stores the
 * modes and a reference to the completion, UpdateDialog supplies the behaviour while modes are
 * pending, and Reply clears the request before it completes it. Reply leaves the dialog alone: the
 * next UpdateDialog call that finds no modes destroys it.
 */
#include "Runtime/Mono/UserAuthorizationState.h"

#include "Runtime/AssetFiles/Preload/AsyncOperation.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

namespace
{
const unsigned kDialogHideFlags = 1;
}

bool UserAuthorizationState::Request(int modes, AsyncOperation* completion)
{
    // Both fields are tested because a request with modes 0 and a completion is pending too.
    if (m_RequestedModes != 0 || m_Completion != nullptr)
    {
        ErrorString("A user authorization request is already pending");
        return false;
    }
    m_RequestedModes = modes;
    if (completion != nullptr)
    {
        completion->Retain();
        m_Completion = completion;
    }
    return true;
}

void UserAuthorizationState::Reply()
{
    m_RequestedModes = 0;
    if (m_Completion == nullptr)
        return;
    // Cleared first: a completion callback may start the next request.
    AsyncOperation* completion = m_Completion;
    m_Completion = nullptr;
    // The reference taken in Request is still held here, so the completion outlives its own
    // callbacks.
    completion->InvokeCompletion();
    completion->Release();
}

MonoBehaviour* UserAuthorizationState::UpdateDialog()
{
    // Kept as an ID and looked up on each call, so a dialog that is gone is made again below.
    Object* dialog = m_DialogInstanceID != 0 ? Object::FindByInstanceIDUnlocked(m_DialogInstanceID) : nullptr;
    if (m_RequestedModes == 0)
    {
        if (dialog != nullptr)
            DestroyObjectImmediate(dialog, 1);
        m_DialogInstanceID = 0;
        return nullptr;
    }
    GameObject* gameObject = ObjectCast<GameObject>(dialog);
    if (gameObject == nullptr)
    {
        gameObject = CreateActiveGameObjectWithComponents("", "Transform", "UserAuthorizationDialog", nullptr);
        if (gameObject == nullptr)
        {
            // With the ID back at 0 the next call tries again.
            m_DialogInstanceID = 0;
            return nullptr;
        }
        m_DialogInstanceID = gameObject->GetInstanceID();
        gameObject->SetHideFlags(kDialogHideFlags);
    }
    return static_cast<MonoBehaviour*>(gameObject->FindComponentOfClassID(MonoBehaviour::kClassID));
}

void UserAuthorizationState::RecordAnswer(bool granted, bool remember)
{
    m_LastAnswer.granted = granted;
    m_LastAnswer.remember = remember;
    // Tells a repeated identical answer from no new answer.
    ++m_LastAnswer.replies;
}

UserAuthorizationState& GetUserAuthorizationState()
{
    static UserAuthorizationState state;
    return state;
}
