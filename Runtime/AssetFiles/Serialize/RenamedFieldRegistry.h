#pragma once
// Records which fields of which classes were renamed (class, new name → old names). Reading is by
// position, so nothing consults it yet; the registrations keep the history.

#include <cstring>
#include <map>
#include <set>
#include <utility>

class RenamedFieldRegistry
{
public:
    // The process-wide registry between runtime initialisation and cleanup; null outside.
    static RenamedFieldRegistry* Get();
    static void Create();
    static void Destroy();

    // Strings are kept by pointer: callers pass literals. A repeated triple is kept once.
    void Add(const char* className, const char* oldName, const char* newName);
    // The old names under (class, new name), or null.
    struct CompareText
    {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };
    using OldNames = std::set<const char*, CompareText>;
    const OldNames* Find(const char* className, const char* newName) const;

private:
    struct CompareKey
    {
        bool operator()(const std::pair<const char*, const char*>& a, const std::pair<const char*, const char*>& b) const
        {
            const int byClass = std::strcmp(a.first, b.first);
            return byClass != 0 ? byClass < 0 : std::strcmp(a.second, b.second) < 0;
        }
    };

    std::map<std::pair<const char*, const char*>, OldNames, CompareKey> m_Renames;
};

// Adds one rename to the process-wide registry (nothing when it does not exist).
void RegisterRenamedSerializedField(const char* className, const char* oldName, const char* newName);
