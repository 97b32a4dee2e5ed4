/*
 * Tracks at most one pending user authorization request in a single shared state: Request records
 * the modes and retains the completion, and Reply clears both before it notifies and releases.
 */
#include "Runtime/ObjectModel/Utilities/UserAuthorizationState.h"

#include "Runtime/AssetFiles/Preload/AsyncOperation.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

bool UserAuthorizationState::Request(int modes, AsyncOperation* completion)
{
    // Either field marks a request as pending, and a refused request leaves both unchanged.
    if (m_RequestedModes != 0 || m_Completion != nullptr)
    {
        ErrorString("A user authorization request is already pending");
        return false;
    }
    m_RequestedModes = modes;
    if (completion != nullptr)
    {
        // This reference is held until the matching Release in Reply.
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
    completion->InvokeCompletion();
    completion->Release();
}

UserAuthorizationState& GetUserAuthorizationState()
{
    static UserAuthorizationState state;
    return state;
}
