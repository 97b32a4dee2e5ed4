/*
 * Maps a class and a field's new name to its old names in one process-wide registry, whose
 * lifetime the runtime's init and cleanup entry drives through Create and Destroy.
 */
#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"

#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"

namespace
{
RenamedFieldRegistry* s_Registry = nullptr;

[[maybe_unused]] const int s_RegistryEntry =
    AddRuntimeInitCleanupEntry(0, &RenamedFieldRegistry::Create, &RenamedFieldRegistry::Destroy, 0);
}

RenamedFieldRegistry* RenamedFieldRegistry::Get()
{
    return s_Registry;
}

void RenamedFieldRegistry::Create()
{
    if (s_Registry == nullptr)
        s_Registry = new RenamedFieldRegistry();
}

void RenamedFieldRegistry::Destroy()
{
    delete s_Registry;
    // Cleared so that Get answers null and a later Create builds an empty registry.
    s_Registry = nullptr;
}

void RenamedFieldRegistry::Add(const char* className, const char* oldName, const char* newName)
{
    // Renaming a to c and b to c in one class leaves both a and b in the set under c.
    m_Renames[{className, newName}].insert(oldName);
}

const RenamedFieldRegistry::OldNames* RenamedFieldRegistry::Find(const char* className, const char* newName) const
{
    auto found = m_Renames.find({className, newName});
    return found != m_Renames.end() ? &found->second : nullptr;
}

void RegisterRenamedSerializedField(const char* className, const char* oldName, const char* newName)
{
    if (s_Registry != nullptr)
        s_Registry->Add(className, oldName, newName);
}
