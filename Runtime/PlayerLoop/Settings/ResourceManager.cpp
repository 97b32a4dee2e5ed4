/*
 * Finds objects by resource path and loads what an object depends on. Paths live in a multimap;
 * dependency records live in a vector kept ascending by instance ID, because the preload finds
 * them by binary search. Whatever changes that vector must therefore sort it again, as reading and
 * AddDependency do.
 */
#include "Runtime/PlayerLoop/Settings/ResourceManager.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Utilities/StringUtility.h"
#include "Runtime/PlayerLoop/Player/LevelLoading.h"

#include <algorithm>

OVRIN_IMPLEMENT_OBJECT_CLASS(ResourceManager)

template <class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Container);
    TRANSFER(m_DependentAssets);
    if constexpr (TransferFunction::IsReading())
        SortDependencies();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(ResourceManager)

void RegisterResourceManagerClass()
{
    RegisterClassCallbacks(ResourceManager::kClassID, &ResourceManager::RegisterClass, nullptr, nullptr, nullptr);
}

ResourceManager* GetResourceManager()
{
    return static_cast<ResourceManager*>(GetGameManagerBySlot(kResourceManagerSlot));
}

// "Icons/Sun" finds entries stored as "icons/sun"; an unknown path gives an empty range.
ResourceManager::Range ResourceManager::GetResourcesInPath(const std::string& path) const
{
    return m_Container.equal_range(ToLowerASCIICopy(path));
}

void ResourceManager::AddResource(const std::string& path, Object* object)
{
    // The key is stored as given, while lookups lower theirs, so the path must already be lower
    // case to be found.
    m_Container.emplace(path, PPtr<Object>(object));
}

void ResourceManager::AddDependency(const ResourceManager_Dependency& dependency)
{
    m_DependentAssets.push_back(dependency);
    SortDependencies();
}

void ResourceManager::SortDependencies()
{
    std::sort(m_DependentAssets.begin(), m_DependentAssets.end(),
              [](const ResourceManager_Dependency& a, const ResourceManager_Dependency& b) {
                  return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
              });
}

void ResourceManager::PreloadDependencies(int32_t instanceID) const
{
    std::set<int32_t> visited;
    PreloadDependenciesOf(instanceID, visited);
}

void ResourceManager::PreloadDependenciesOf(int32_t instanceID, std::set<int32_t>& visited) const
{
    if (visited.count(instanceID) != 0)
        return;
    // Finds one record per ID, so an object's dependencies belong together in a single record.
    auto record = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
                                   [](const ResourceManager_Dependency& dependency, int32_t id) {
                                       return dependency.m_Object.GetInstanceID() < id;
                                   });
    if (record == m_DependentAssets.end() || record->m_Object.GetInstanceID() != instanceID)
        return;
    // Marked before the recursion: if A needs B and B needs A, the second visit to A returns at
    // once.
    visited.insert(instanceID);
    for (const PPtr<Object>& dependency : record->m_Dependencies)
    {
        InstanceIDToObjectOrLoad(dependency.GetInstanceID());
        PreloadDependenciesOf(dependency.GetInstanceID(), visited);
    }
}
