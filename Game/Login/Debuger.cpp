/*
 * Forwards log calls to the engine's Debug while EnableLog is set, and keeps named secrets through
 * a replaceable table of three functions. The Keychain bodies turn managed strings into UTF-8 and
 * call whatever table CurrentStore holds. That table starts as the in-memory map and changes when
 * SetStore assigns another.
 */
#include "Game/Login/Debuger.tav.h"
#include "Managed/Engine/Application/Debug.h"

#include <map>
#include <mutex>
#include <string>

namespace gamelogin
{
namespace
{
// The process-local stand-in store: secrets live only in memory and die with the process.
struct MemoryStore
{
    std::mutex lock;
    std::map<std::string, std::string> items;
};

MemoryStore& Memory()
{
    // Allocated on first use and not deleted, so the map and its mutex outlive static destruction
    // at exit.
    static MemoryStore* store = new MemoryStore();
    return *store;
}

bool MemoryLoad(const std::string& item, std::string& secret)
{
    std::lock_guard<std::mutex> guard(Memory().lock);
    auto found = Memory().items.find(item);
    if (found == Memory().items.end())
        return false;
    // Written on a hit alone; after a miss the caller's string keeps its old value.
    secret = found->second;
    return true;
}

void MemorySave(const std::string& item, const std::string& secret)
{
    std::lock_guard<std::mutex> guard(Memory().lock);
    Memory().items[item] = secret;
}

void MemoryRemove(const std::string& item)
{
    std::lock_guard<std::mutex> guard(Memory().lock);
    Memory().items.erase(item);
}

Keychain::Store& CurrentStore()
{
    static Keychain::Store store{&MemoryLoad, &MemorySave, &MemoryRemove};
    return store;
}

// Null becomes empty text, so a null item and an empty item name the same entry.
std::string TextOf(StringRef text)
{
    return text.Get() != nullptr ? String::ToUtf8(text.Get()) : std::string();
}
}

void Debuger::LogBody(ObjectRef message)
{
    if (EnableLog)
        ovrinengine::Debug::Log(message);
}

void Debuger::LogBody(ObjectRef message, Ref<ovrinengine::Object> context)
{
    if (EnableLog)
        ovrinengine::Debug::Log(message, context);
}

void Debuger::LogWarningBody(ObjectRef message)
{
    if (EnableLog)
        ovrinengine::Debug::LogWarning(message);
}

void Debuger::LogWarningBody(ObjectRef message, Ref<ovrinengine::Object> context)
{
    if (EnableLog)
        ovrinengine::Debug::LogWarning(message, context);
}

void Debuger::LogErrorBody(ObjectRef message)
{
    if (EnableLog)
        ovrinengine::Debug::LogError(message);
}

void Debuger::LogErrorBody(ObjectRef message, Ref<ovrinengine::Object> context)
{
    if (EnableLog)
        ovrinengine::Debug::LogError(message, context);
}

StringRef Keychain::LoadBody(StringRef item)
{
    std::string secret;
    // A missing item gives a null reference, not an empty string.
    if (!CurrentStore().load(TextOf(item), secret))
        return StringRef();
    return String::New(secret.c_str());
}

void Keychain::SaveBody(StringRef item, StringRef secret)
{
    CurrentStore().save(TextOf(item), TextOf(secret));
}

void Keychain::DeleteBody(StringRef item)
{
    CurrentStore().remove(TextOf(item));
}

void Keychain::SetStore(const Store& store)
{
    // Later calls use the new functions; entries saved through the old table are not carried over.
    CurrentStore() = store;
}
}
