// The native halves of OvrinEngine.Resources: resources by path and managed type through the
// player's resource table, built-in resources, and the unloading of unused assets.

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/AssetFiles/Preload/PreloadLevelOperation.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/ScriptableObjects.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/ObjectModel/Utilities/StringUtility.h"
#include "Runtime/ScriptBindings/AsyncOperationWrapper.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ResourceTableHooks.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include <utility>
#include <vector>

ResourceTableHooks& GetResourceTableHooks()
{
    static ResourceTableHooks s_Hooks{};
    return s_Hooks;
}

namespace ResourcesBindings
{
using ovrinengine::Resources;
using ManagedObject = ovrinengine::Object;
using tavrec::vm::corlib::SystemType;

// The match of one entry: its object (loaded if need be, its dependencies first) or that object's
// component of the class; null when the object cannot be loaded or does not match. The hooks are
// read again for each entry: loading may run code that changes them.
Object* MatchOfEntry(int32_t instanceID, TavrecClass* klass)
{
    Object* object = ResolveInstanceID(instanceID);
    if (object == nullptr)
        return nullptr;
    if (const auto preload = GetResourceTableHooks().preloadDependencies)
        preload(instanceID);
    // The dependencies' loading may have run code that destroyed the object.
    object = ResolveInstanceID(instanceID);
    return object != nullptr ? ObjectOrComponentOfScriptClass(*object, klass) : nullptr;
}

tavrec::vm::ArrayOf<tavrec::vm::Ref<ManagedObject>>* FindObjectsOfTypeAll(SystemType* type)
{
    return ManagedArrayOf<ManagedObject>(FindObjectsOfTypeFromScript(type, kFindAllObjects));
}

ManagedObject* Load(TavrecString* path, SystemType* type)
{
    TavrecClass* klass = ClassOfRequiredType(type);
    std::vector<int32_t> instanceIDs;
    if (const auto inPath = GetResourceTableHooks().resourcesInPath)
        inPath(ToLowerASCIICopy(Text(path)), instanceIDs);
    for (int32_t instanceID : instanceIDs)
        if (Object* match = MatchOfEntry(instanceID, klass))
            return ManagedAs<ManagedObject>(ObjectToScriptingWrapper(match));
    return nullptr;
}

tavrec::vm::ArrayOf<tavrec::vm::Ref<ManagedObject>>* LoadAll(TavrecString* path, SystemType* type)
{
    TavrecClass* klass = ClassOfRequiredType(type);
    const std::string folder = ToLowerASCIICopy(Text(path));
    std::vector<std::pair<std::string, int32_t>> entries;
    if (const auto all = GetResourceTableHooks().allResources)
        all(entries);
    // Collected as instance IDs: a later entry's loading may destroy an earlier match.
    std::vector<int32_t> matches;
    for (const auto& [entryPath, instanceID] : entries)
        if (PathStartsWithFolder(entryPath, folder))
            if (Object* match = MatchOfEntry(instanceID, klass))
                matches.push_back(match->GetInstanceID());
    std::vector<Object*> objects;
    objects.reserve(matches.size());
    for (int32_t instanceID : matches)
        objects.push_back(ResolveInstanceID(instanceID));
    return ObjectsAsManagedArray(objects);
}

ManagedObject* GetBuiltinResource(SystemType* type, TavrecString* path)
{
    TavrecClass* klass = ClassOfRequiredType(type);
    const std::string name = Text(path);
    if (name.empty())
        ScriptingThrowArgument("Invalid path");
    const auto builtin = GetResourceTableHooks().builtinResource;
    const ComponentQueryClass query = ResolveComponentQueryClass(klass);
    Object* resource = builtin != nullptr && query.kind == ComponentQueryClass::kEngineClass
                           ? builtin(query.classID, name.c_str())
                           : nullptr;
    Object* match = resource != nullptr ? ObjectOrComponentOfScriptClass(*resource, klass) : nullptr;
    return match == resource ? ManagedAs<ManagedObject>(ObjectToScriptingWrapper(match)) : nullptr;
}

ovrinengine::AsyncOperation* UnloadUnusedAssets()
{
    UnloadUnusedAssetsOperation* operation = UnloadUnusedAssetsOperation::Start();
    auto* wrapper = NewAsyncOperationWrapper<ovrinengine::AsyncOperation>(operation);
    operation->Release();
    return wrapper;
}

const ScriptBindingList s_Bindings{
    Bind<Resources::Calls::FindObjectsOfTypeAll>(&FindObjectsOfTypeAll),
    Bind<Resources::Calls::Load>(&Load),
    Bind<Resources::Calls::LoadAll>(&LoadAll),
    Bind<Resources::Calls::GetBuiltinResource>(&GetBuiltinResource),
    Bind<Resources::Calls::UnloadUnusedAssets>(&UnloadUnusedAssets),
};
}
