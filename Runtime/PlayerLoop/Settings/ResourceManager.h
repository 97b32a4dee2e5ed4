#pragma once
// ResourceManager: the project's resources by path. Each lower-case path names the objects stored
// under it (several may share one, in file order), and objects that need others loaded before them
// have a dependency record. Read once from the main data with the other global managers.

#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct ResourceManager_Dependency
{
    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Object);
        TRANSFER(m_Dependencies);
    }

    PPtr<Object> m_Object;
    std::vector<PPtr<Object>> m_Dependencies;
};

class ResourceManager : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(ResourceManager, GlobalGameManager, 147)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    // Keys compare byte by byte; equal keys keep the order they were read in.
    using Container = std::multimap<std::string, PPtr<Object>>;
    using Range = std::pair<Container::const_iterator, Container::const_iterator>;

    using Super::Super;
    bool SpecialClassFlag() const override { return true; }

    // The entries stored under the path with its ASCII capitals lowered; no prefix matching.
    Range GetResourcesInPath(const std::string& path) const;
    Range GetAllResources() const { return {m_Container.begin(), m_Container.end()}; }
    // Loads, depth first, every recorded dependency of the object; each record is expanded once, so
    // cyclic records end, and a dependency loads before its own dependencies.
    void PreloadDependencies(int32_t instanceID) const;

    // For code that builds the table (content writers and tests); reading keeps the records sorted.
    void AddResource(const std::string& path, Object* object);
    void AddDependency(const ResourceManager_Dependency& dependency);
    const std::vector<ResourceManager_Dependency>& GetDependentAssets() const { return m_DependentAssets; }

private:
    void PreloadDependenciesOf(int32_t instanceID, std::set<int32_t>& visited) const;
    void SortDependencies();

    Container m_Container;
    std::vector<ResourceManager_Dependency> m_DependentAssets;
};

// The manager in its slot; null before the global managers are loaded.
ResourceManager* GetResourceManager();

void RegisterResourceManagerClass();
