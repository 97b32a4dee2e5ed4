#pragma once
// Messages from native code to scripts: any thread queues a message for a game object by name
// (or '/'-path), a method name and one text argument; once per frame, after the late-update
// scripts, the main thread delivers every queued message in queue order to every script of the
// target. Delivery takes the queued messages out under the lock and runs scripts without it, so
// producers never wait for scripts and a script may queue (or wait on a thread that queues)
// messages; those arrive in the same pass, after the ones before them.

#include "Runtime/ObjectModel/Threads/Mutex.h"

#include <cstdint>
#include <string>
#include <vector>

class GameObject;

enum SendMessageArgumentKind : int32_t
{
    kSendMessageNoArgument = 0,
    kSendMessageInteger = 2,
    kSendMessageFloat = 3,
    kSendMessageText = 4,
};

struct QueuedSendMessage
{
    std::string objectName;
    std::string methodName;
    int32_t argumentKind = kSendMessageText;
    int32_t integerValue = -1;
    float floatValue = -1.0f;
    std::string textValue;
};

// The script side, filled by the scripting bridge: calls the method on every script of the game
// object with the argument (kind and value as queued; no argument when kind is none); false when
// no script had the method. Null: nothing receives messages.
struct SendMessageScriptingHooks
{
    bool (*sendMessageToGameObject)(GameObject& target, const char* method, const QueuedSendMessage& argument);
};
SendMessageScriptingHooks& GetSendMessageScriptingHooks();

class OvrinSendMessageQueue
{
public:
    void Append(QueuedSendMessage message);
    // Delivers and removes every queued message, including those queued while delivering.
    void Dispatch();
    size_t GetQueuedCount();

private:
    Mutex m_Mutex;
    std::vector<QueuedSendMessage> m_Messages;
};

// Any thread; null texts read as empty.
extern "C" void OvrinQueueSendMessage(const char* objectName, const char* methodName, const char* message);
// Made once, on first use, whatever threads ask at once.
OvrinSendMessageQueue& GetSendMessageQueue();
void DispatchQueuedSendMessages(OvrinSendMessageQueue& queue);
