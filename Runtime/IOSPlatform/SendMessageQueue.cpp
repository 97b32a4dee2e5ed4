#include "Runtime/IOSPlatform/SendMessageQueue.h"

#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

namespace
{
// How deep argument building may nest before messages go without one.
constexpr int kMaxArgumentNesting = 10;
int s_ArgumentNesting = 0; // main thread

void Deliver(const QueuedSendMessage& message)
{
    Transform* transform = Transform::FindByPath(message.objectName.c_str());
    if (transform == nullptr)
    {
        LogPrintf("SendMessage: object %s not found!\n", message.objectName.c_str());
        return;
    }
    QueuedSendMessage argument = message;
    if (++s_ArgumentNesting > kMaxArgumentNesting)
        argument.argumentKind = kSendMessageNoArgument;
    --s_ArgumentNesting;
    GameObject* target = transform->GetGameObjectPtr();
    SendMessageScriptingHooks& hooks = GetSendMessageScriptingHooks();
    const bool received = target != nullptr && hooks.sendMessageToGameObject != nullptr &&
                          hooks.sendMessageToGameObject(*target, message.methodName.c_str(), argument);
    if (!received)
        LogPrintf("SendMessage: object %s does not have receiver for function %s!\n", message.objectName.c_str(),
                  message.methodName.c_str());
}
}

SendMessageScriptingHooks& GetSendMessageScriptingHooks()
{
    static SendMessageScriptingHooks s_Hooks{};
    return s_Hooks;
}

void OvrinSendMessageQueue::Append(QueuedSendMessage message)
{
    MutexLock lock(m_Mutex);
    m_Messages.push_back(std::move(message));
}

void OvrinSendMessageQueue::Dispatch()
{
    for (;;)
    {
        std::vector<QueuedSendMessage> batch;
        {
            MutexLock lock(m_Mutex);
            batch.swap(m_Messages);
        }
        if (batch.empty())
            return;
        for (const QueuedSendMessage& message : batch)
            Deliver(message);
    }
}

size_t OvrinSendMessageQueue::GetQueuedCount()
{
    MutexLock lock(m_Mutex);
    return m_Messages.size();
}

extern "C" void OvrinQueueSendMessage(const char* objectName, const char* methodName, const char* message)
{
    QueuedSendMessage queued;
    queued.objectName = objectName != nullptr ? objectName : "";
    queued.methodName = methodName != nullptr ? methodName : "";
    queued.textValue = message != nullptr ? message : "";
    GetSendMessageQueue().Append(std::move(queued));
}

OvrinSendMessageQueue& GetSendMessageQueue()
{
    static OvrinSendMessageQueue* s_Queue = new OvrinSendMessageQueue();
    return *s_Queue;
}

void DispatchQueuedSendMessages(OvrinSendMessageQueue& queue)
{
    queue.Dispatch();
}
