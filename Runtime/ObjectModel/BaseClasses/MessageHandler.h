#pragma once
// The message registry: numbers the engine messages, collects the handlers each class registers,
// inherits them down the class tree and builds the supported matrix, one bit per (class, message),
// so that a send skips every receiver whose class does not handle the message without touching it.
// Start-up numbers the messages once every class is registered, the classes' initialise callbacks
// register their handlers, and Build finalises the registry; from then on it is only read, on the
// main thread.

#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"

#include <cstring>
#include <map>
#include <vector>

class Object;
class GameObject;

typedef void (*MessageHandlerFunction)(Object* receiver, int messageID, MessageData& data);
// Non-zero when the receiver would act on the message.
typedef int (*CanHandleMessageFunction)(Object* receiver, int messageID, MessageData& data);

// The handlers of one class, indexed by message ID.
struct MessageHandlers
{
    // The class's own handler for the message, else its default handler; nothing when it has neither.
    void HandleMessage(Object* receiver, int messageID, MessageData& data) const;
    bool HasOwnHandler(int messageID) const;
    // Grows both arrays to at least length entries (new entries null and 0).
    void GrowTo(size_t length);

    std::vector<MessageHandlerFunction> handlers;
    std::vector<int> parameterClassIDs; // expected parameter class per handler; 0 accepts any
    MessageHandlerFunction defaultHandler = nullptr;
    CanHandleMessageFunction canHandleTest = nullptr;
};

class MessageRegistry
{
public:
    // Numbers the identifiers: those without kMessageNotNumbered take IDs from 0 in byte-wise name
    // order; a name defined twice keeps its first definition, and conflicting definitions are logged.
    explicit MessageRegistry(const std::vector<MessageIdentifier*>& identifiers);

    // The engine's registry, numbered from the registration list; null before Create and after Destroy.
    static MessageRegistry* Get() { return s_Registry; }
    static void Create();  // replaces an existing registry
    static void Destroy(); // the registry with its pending table
    // Frees the registration list at shutdown.
    static void Cleanup();

    // Objects of the class handle the message with the handler, expecting a parameter of
    // parameterClassID (0 for any). A later registration for the same pair replaces the earlier.
    // Unnumbered messages and out-of-range class IDs are refused with an error.
    void RegisterHandler(int classID, const MessageIdentifier& message, MessageHandlerFunction handler,
                         int parameterClassID);
    // The handler for every message with kMessageToScripts that the class has no handler of its own for.
    void RegisterDefaultHandler(int classID, MessageHandlerFunction defaultHandler,
                                CanHandleMessageFunction canHandleTest);
    // Run once after every registration: inherits handlers from the nearest base class upwards,
    // fills the per-class table and the supported matrix, and empties the pending table. A handler
    // expecting a parameter class other than its message's is logged and left out of the matrix.
    void Build();

    // The classes whose objects handle one message: its row of the supported matrix, for a send
    // that asks it of every component of a game object (the message's checks made once, each
    // receiver's class a bit). Good until the registry is replaced.
    class Receivers
    {
    public:
        // False for class IDs outside the registry, and for every class of a message outside it.
        bool Include(int classID) const
        {
            if (static_cast<unsigned>(classID) >= m_ClassCount)
                return false;
            const size_t bit = m_RowStart + static_cast<size_t>(classID);
            return bit < m_BitCount && (m_Words[bit / 32] & (1u << (bit % 32))) != 0;
        }

    private:
        friend class MessageRegistry;
        const uint32_t* m_Words = nullptr;
        size_t m_RowStart = 0;
        size_t m_BitCount = 0;
        unsigned m_ClassCount = 0;
    };
    Receivers ReceiversOf(int messageID) const
    {
        Receivers receivers;
        if (!IsNumbered(messageID))
            return receivers;
        receivers.m_Words = m_SupportedWords.data();
        receivers.m_RowStart = static_cast<size_t>(messageID) * static_cast<size_t>(m_ClassCount);
        receivers.m_BitCount = m_SupportedBitCount;
        receivers.m_ClassCount = static_cast<unsigned>(m_ClassCount);
        return receivers;
    }
    // The supported bit; false for IDs outside the registry.
    bool IsSupported(int classID, int messageID) const { return ReceiversOf(messageID).Include(classID); }
    // Dispatch to one receiver; callers test IsSupported first.
    void HandleMessage(Object* receiver, int classID, int messageID, MessageData& data) const;
    // 1 for a handler of the class's own; through the default handler, for kMessageToScripts
    // messages only, the can-handle test's answer for a zeroed MessageData; else 0.
    int WillHandle(Object* receiver, int classID, int messageID) const;
    // Whether some component of the game object, in list order, will handle the message (defined
    // beside GameObject, whose list it walks).
    static bool AnyComponentHandles(GameObject& gameObject, const MessageIdentifier& message);

    // By message ID; a null name, parameter class 0 and an identifier with ID -1 out of range.
    const char* MessageName(int messageID) const;
    int MessageParameterClassID(int messageID) const;
    MessageIdentifier GetMessageIdentifier(int messageID) const;
    int GetMessageCount() const { return m_MessageCount; }
    int GetClassCount() const { return m_ClassCount; }

private:
    struct ByteWiseLess
    {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };

    void NumberMessages(const std::vector<MessageIdentifier*>& identifiers);
    void InheritHandlersFromBaseClasses();
    bool DecideSupported(int classID, int messageID) const;
    const MessageHandlers* FindHandlers(int classID) const;
    bool IsNumbered(int messageID) const { return messageID >= 0 && messageID < m_MessageCount; }

    static MessageRegistry* s_Registry;

    std::vector<uint32_t> m_SupportedWords;
    size_t m_SupportedBitCount = 0;
    std::vector<MessageHandlers> m_ClassHandlers;
    int m_ClassCount = 0;
    int m_MessageCount = 0;
    std::vector<MessageIdentifier> m_Messages;
    std::map<const char*, int, ByteWiseLess> m_NameToID;
    std::vector<MessageHandlers> m_Pending; // registrations until Build
};
