/*
 * Gives each message name a number and decides which function handles a message for each class.
 * Constructing the registry numbers the messages, after which classes register handlers into a
 * pending table. Build then fills gaps from base classes, copies the result into the table used
 * for dispatch, and works out one support bit per class and message. Handlers have to be
 * registered before Build, because it empties the pending table and dispatch reads only the copy.
 * Message IDs index the handler tables, so numbering has to come before registration.
 */
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <new>
#include <string>

namespace
{

// The registry's errors carry fixed line numbers and no file: they are part of its console output.
const int kConflictingParameterLine = 56;
const int kConflictingScriptTypeLine = 64;
const int kConflictingOptionsLine = 71;
const int kParameterMismatchLine = 150;

void LogRegistryError(const std::string& message, int line)
{
    LogEngineMessage(message.c_str(), 0, "", line, kLogModeError);
}

// Two missing names count as equal and a missing one never equals a present one; strcmp must not
// be given null.
bool SameScriptParameterType(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}

// The largest class ID derived from Component, computed on first use and kept for the run: the
// pending table is sized for every component class up front.
int LargestComponentClassID()
{
    // Computed once, so component classes registered after the first call do not change it. Taking
    // the last entry relies on the derived IDs being listed in ascending order.
    static int s_Largest = -1;
    if (s_Largest < 0)
    {
        std::vector<int> derived;
        Object::CollectDerivedClassIDs(Component::kClassID, derived, false);
        s_Largest = derived.empty() ? Component::kClassID : derived.back();
    }
    return s_Largest;
}
}

// Falls back to the default handler for any ID without an own handler, without looking at the
// message's options or at canHandleTest; WillHandle is the call that consults those. With neither
// handler the message is dropped silently.
void MessageHandlers::HandleMessage(Object* receiver, int messageID, MessageData& data) const
{
    MessageHandlerFunction handler = HasOwnHandler(messageID) ? handlers[messageID] : defaultHandler;
    if (handler != nullptr)
        handler(receiver, messageID, data);
}

// A class's table reaches only as far as the highest message ID it needed, so an ID past its end
// is normal and means that there is no own handler.
bool MessageHandlers::HasOwnHandler(int messageID) const
{
    return messageID >= 0 && static_cast<size_t>(messageID) < handlers.size() &&
           handlers[messageID] != nullptr;
}

// Keeps the two arrays the same length, so one message ID is valid in both. It never shrinks them,
// and new entries have no handler and parameter class 0, which DecideSupported takes as
// unspecified.
void MessageHandlers::GrowTo(size_t length)
{
    if (handlers.size() >= length)
        return;
    handlers.resize(length, nullptr);
    parameterClassIDs.resize(length, 0);
}

MessageRegistry::MessageRegistry(const std::vector<MessageIdentifier*>& identifiers)
{
    NumberMessages(identifiers);
}

MessageRegistry* MessageRegistry::s_Registry = nullptr;

void MessageRegistry::Create()
{
    // Any existing registry goes first, so after a failed allocation s_Registry is null and does
    // not point at the old one.
    Destroy();
    void* memory = AllocLabelled(sizeof(MessageRegistry), kMemDefault, 16, __FILE__, __LINE__);
    if (memory == nullptr)
    {
        ErrorString("Could not allocate the message registry");
        return;
    }
    s_Registry = new (memory) MessageRegistry(RegisteredMessageIdentifiers());
}

void MessageRegistry::Destroy()
{
    if (s_Registry == nullptr)
        return;
    // The object was built by placement new in labelled memory, so it needs an explicit destructor
    // call and a release under the same label; a plain delete would not match the allocation.
    s_Registry->~MessageRegistry();
    FreeLabelled(s_Registry, kMemDefault);
    s_Registry = nullptr;
}

void MessageRegistry::Cleanup()
{
    FreeMessageRegistrationList();
}

// Several identifiers may share a name, and they all end up with one ID. Conflicting definitions
// are logged but do not stop the numbering: the first numbered one in the list supplies the
// parameter types and options.
void MessageRegistry::NumberMessages(const std::vector<MessageIdentifier*>& identifiers)
{
    std::map<const char*, const MessageIdentifier*, ByteWiseLess> byName;
    for (const MessageIdentifier* identifier : identifiers)
    {
        if ((identifier->options & kMessageNotNumbered) != 0)
            continue;
        // Inserting does not replace an existing entry, so the first definition stays and later
        // ones are only compared with it.
        auto [entry, inserted] = byName.emplace(identifier->messageName, identifier);
        if (inserted)
            continue;
        const MessageIdentifier& first = *entry->second;
        std::string conflict =
            std::string("There are conflicting definitions of the message: ") + identifier->messageName +
            ". The parameter of one message has to be the same across all definitions of that "
            "message.";
        if (first.parameterClassID != identifier->parameterClassID)
            LogRegistryError(conflict, kConflictingParameterLine);
        if (!SameScriptParameterType(first.scriptParameterTypeName, identifier->scriptParameterTypeName))
            LogRegistryError(conflict, kConflictingScriptTypeLine);
        if (first.options != identifier->options)
            LogRegistryError(std::string("There are conflicting options of the message: ") +
                                 identifier->messageName,
                             kConflictingOptionsLine);
    }

    m_Messages.clear();
    m_NameToID.clear();
    // The map iterates in byte order of the names, so IDs run from 0 without gaps and do not
    // depend on the order of registration: "OnB" listed before "OnA" still gives OnA 0 and OnB 1.
    // The ID is also the index into m_Messages.
    for (const auto& [name, identifier] : byName)
    {
        int id = static_cast<int>(m_Messages.size());
        m_Messages.push_back(*identifier);
        // The copy needs its ID set here, because the source identifiers get theirs only in the
        // loop below.
        m_Messages.back().messageID = id;
        m_NameToID.emplace(name, id);
    }
    m_MessageCount = static_cast<int>(m_NameToID.size());

    // Writes the ID back into every identifier, duplicates included, since RegisterHandler reads
    // it from whichever identifier it is given.
    for (MessageIdentifier* identifier : identifiers)
    {
        auto found = m_NameToID.find(identifier->messageName);
        // An unnumbered identifier sharing a numbered one's name still takes that ID.
        identifier->messageID = found != m_NameToID.end() ? found->second : -1;
    }
}

void MessageRegistry::RegisterHandler(int classID, const MessageIdentifier& message,
                                      MessageHandlerFunction handler, int parameterClassID)
{
    // A message that was left out of the numbering has ID -1 and cannot be used as an index, so it
    // is refused here with an error.
    if (classID < 0 || classID >= kClassCount || !IsNumbered(message.messageID))
    {
        ErrorString(FormatLogMessage("The message: %s cannot be registered for the class with classID: %d",
                                     message.messageName, classID)
                        .c_str());
        return;
    }
    // Sizing for the largest component class avoids regrowing the table for each component. If
    // that class is 200, registering class 50 makes 201 entries, while class 300 makes 301.
    size_t needed = static_cast<size_t>(std::max(classID, LargestComponentClassID())) + 1;
    if (m_Pending.size() < needed)
        m_Pending.resize(needed);
    // Taken after the resize, which can move the elements and would leave an earlier reference
    // dangling.
    MessageHandlers& handlers = m_Pending[classID];
    handlers.GrowTo(static_cast<size_t>(message.messageID) + 1);
    // A second registration of the same message for the same class replaces the first.
    handlers.handlers[message.messageID] = handler;
    handlers.parameterClassIDs[message.messageID] = parameterClassID;
}

void MessageRegistry::RegisterDefaultHandler(int classID, MessageHandlerFunction defaultHandler,
                                             CanHandleMessageFunction canHandleTest)
{
    if (classID < 0 || classID >= kClassCount)
    {
        ErrorString(
            FormatLogMessage("A default message handler cannot be registered for the class with classID: %d",
                             classID)
                .c_str());
        return;
    }
    size_t needed = static_cast<size_t>(std::max(classID, LargestComponentClassID())) + 1;
    if (m_Pending.size() < needed)
        m_Pending.resize(needed);
    // The handler and its test are stored as a pair and are inherited as a pair.
    m_Pending[classID].defaultHandler = defaultHandler;
    m_Pending[classID].canHandleTest = canHandleTest;
}

// Walks the whole base chain for each registered class, so the result does not depend on whether a
// base has a lower or higher class ID than its derived class. If a base was completed earlier, the
// entries it inherited come from its own nearest bases, so the nearest handler still wins.
void MessageRegistry::InheritHandlersFromBaseClasses()
{
    for (int classID = 0; static_cast<size_t>(classID) < m_Pending.size(); ++classID)
    {
        if (Object::FindClassRecord(classID) == nullptr)
            continue;
        MessageHandlers& derived = m_Pending[classID];
        // Object contributes nothing; nearer bases win because filled slots are never overwritten.
        for (int baseID = Object::GetBaseClassID(classID); baseID != Object::kClassID;
             baseID = Object::GetBaseClassID(baseID))
        {
            const MessageHandlers& base = m_Pending[baseID];
            // Has to precede the loop, which indexes the derived arrays up to the length of the
            // base's.
            derived.GrowTo(base.handlers.size());
            for (size_t messageID = 0; messageID < base.handlers.size(); ++messageID)
            {
                if (derived.handlers[messageID] == nullptr)
                {
                    derived.handlers[messageID] = base.handlers[messageID];
                    derived.parameterClassIDs[messageID] = base.parameterClassIDs[messageID];
                }
            }
            // The test is copied only together with its handler, so a class with its own default
            // handler never gets a base's test.
            if (derived.defaultHandler == nullptr)
            {
                derived.defaultHandler = base.defaultHandler;
                derived.canHandleTest = base.canHandleTest;
            }
        }
    }
}

// The steps depend on each other: the table must cover every registered class before inheritance
// indexes it by base ID, and inheritance must finish before the support bits are decided.
void MessageRegistry::Build()
{
    int largestClassID = -1;
    for (int classID = 0; classID < kClassCount; ++classID)
    {
        if (Object::FindClassRecord(classID) != nullptr)
            largestClassID = classID;
    }
    // At least one entry is kept, even if no class is registered.
    size_t classCount = static_cast<size_t>(largestClassID + 1 > 0 ? largestClassID + 1 : 1);
    if (m_Pending.size() < classCount)
        m_Pending.resize(classCount);
    InheritHandlersFromBaseClasses();

    m_ClassHandlers = m_Pending;
    m_ClassCount = static_cast<int>(m_ClassHandlers.size());
    m_MessageCount = static_cast<int>(m_NameToID.size());
    m_SupportedBitCount = static_cast<size_t>(m_ClassCount) * static_cast<size_t>(m_MessageCount);
    // Rounds up to whole 32-bit words: 33 bits take two words.
    m_SupportedWords.assign((m_SupportedBitCount + 31) / 32, 0);
    for (int classID = 0; classID < m_ClassCount; ++classID)
    {
        for (int messageID = 0; messageID < m_MessageCount; ++messageID)
        {
            if (DecideSupported(classID, messageID))
            {
                // Bits are grouped by message, with one run of m_ClassCount bits for each. With
                // 100 classes, class 5 and message 3 give bit 305, which is bit 17 of word 9. Code
                // that reads the bits has to use the same formula and class count.
                size_t bit = static_cast<size_t>(classID) + static_cast<size_t>(messageID) * m_ClassCount;
                m_SupportedWords[bit / 32] |= 1u << (bit % 32);
            }
        }
    }
    m_Pending.clear();
}

bool MessageRegistry::DecideSupported(int classID, int messageID) const
{
    const MessageHandlers& handlers = m_ClassHandlers[classID];
    const MessageIdentifier& message = m_Messages[messageID];
    if (handlers.HasOwnHandler(messageID))
    {
        // An expected parameter class of 0 skips the check. Otherwise it has to equal the
        // message's class exactly; a mismatch is logged and the pair is marked unsupported.
        int expected = handlers.parameterClassIDs[messageID];
        if (expected != 0 && expected != message.parameterClassID)
        {
            LogRegistryError(
                FormatLogMessage("The message: %s in the class with classID: %d uses a parameter type "
                                 "that is different from the message's parameter type: %d != %d.",
                                 message.messageName, classID, expected, message.parameterClassID),
                kParameterMismatchLine);
            return false;
        }
        return true;
    }
    // A default handler alone counts only for messages flagged for scripts. This is decided for
    // the class as a whole, so canHandleTest, which needs a receiver, is left to WillHandle.
    return handlers.defaultHandler != nullptr && (message.options & kMessageToScripts) != 0;
}

// The pointer leads into m_ClassHandlers and is valid only until Build replaces that table.
const MessageHandlers* MessageRegistry::FindHandlers(int classID) const
{
    return classID >= 0 && classID < m_ClassCount ? &m_ClassHandlers[classID] : nullptr;
}

void MessageRegistry::HandleMessage(Object* receiver, int classID, int messageID, MessageData& data) const
{
    if (const MessageHandlers* handlers = FindHandlers(classID))
        handlers->HandleMessage(receiver, messageID, data);
}

// Answers for one receiver, where the support bits answer for its class. An own handler settles it
// with 1; otherwise the default handler's test decides, and only for messages flagged for scripts.
// Unknown classes and messages give 0.
int MessageRegistry::WillHandle(Object* receiver, int classID, int messageID) const
{
    const MessageHandlers* handlers = FindHandlers(classID);
    if (handlers == nullptr || !IsNumbered(messageID))
        return 0;
    if (handlers->HasOwnHandler(messageID))
        return 1;
    if (handlers->defaultHandler == nullptr || handlers->canHandleTest == nullptr ||
        (m_Messages[messageID].options & kMessageToScripts) == 0)
        return 0;
    // The test gets empty data, because no message is being sent yet.
    MessageData empty = {0, 0, nullptr};
    return handlers->canHandleTest(receiver, messageID, empty);
}

// Returns the identifier's own name pointer, not a copy, and null for an ID that is not numbered.
const char* MessageRegistry::MessageName(int messageID) const
{
    return IsNumbered(messageID) ? m_Messages[messageID].messageName : nullptr;
}

int MessageRegistry::MessageParameterClassID(int messageID) const
{
    return IsNumbered(messageID) ? m_Messages[messageID].parameterClassID : 0;
}

// Returns a copy, so changing it leaves the registry alone. An unknown ID gives an unlisted
// identifier with an empty name instead of an error.
MessageIdentifier MessageRegistry::GetMessageIdentifier(int messageID) const
{
    return IsNumbered(messageID) ? m_Messages[messageID] : MessageIdentifier::Unlisted("", 0, 0, nullptr);
}
