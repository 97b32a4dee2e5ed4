#pragma once
// The process-wide record of a pending request for user authorization (a mask of the script enum
// UserAuthorization) and of the hidden dialog object whose script behaviour asks the question in
// its GUI pass. The script side answers through Reply and reads the pending modes. Main thread.

class AsyncOperation;
class MonoBehaviour;

class UserAuthorizationState
{
public:
    // Starts a request for modes; completion (may be null) is retained and completed by the reply.
    // One request at a time: while one is pending a further one is refused with an error.
    bool Request(int modes, AsyncOperation* completion);
    // Ends the pending request: no modes pending, the completion's callbacks run once and the state's
    // reference to it is released.
    void Reply();
    // The answer scripts gave last (through Application.ReplyToUserAuthorizationRequest), kept for
    // whoever grants the device access.
    struct Answer
    {
        bool granted = false;
        bool remember = false;
        int replies = 0; // how many answers were given in this run
    };
    void RecordAnswer(bool granted, bool remember);
    const Answer& GetLastAnswer() const { return m_LastAnswer; }
    // 0 when no request is pending.
    int GetRequestedModes() const { return m_RequestedModes; }

    // Called by the GUI dispatch before it sends events to behaviours. Without a pending request any
    // dialog object is destroyed and the answer is null; with one, the dialog object is made when
    // missing (active, hidden, Transform and "UserAuthorizationDialog") and its script behaviour is
    // the answer.
    MonoBehaviour* UpdateDialog();
    // 0 when there is no dialog object.
    int GetDialogInstanceID() const { return m_DialogInstanceID; }

private:
    int m_RequestedModes = 0;
    AsyncOperation* m_Completion = nullptr;
    int m_DialogInstanceID = 0;
    Answer m_LastAnswer;
};

UserAuthorizationState& GetUserAuthorizationState();
