// The native halves of OvrinEngine.AssetBundle and AssetBundleCreateRequest: assets of a loaded
// bundle by name and managed type, at once or on the loading thread, and unloading.

#include "Managed/Engine/Assets/AssetBundle.h"
#include "Runtime/AssetFiles/AssetBundles/AssetBundleCreateOperation.h"
#include "Runtime/AssetFiles/Preload/PreloadLevelOperation.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/ScriptBindings/AsyncOperationWrapper.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include <vector>

namespace AssetBundleBindings
{
using Managed = ovrinengine::AssetBundle;
using ManagedObject = ovrinengine::Object;
using tavrec::vm::corlib::SystemType;

ManagedObject* get_mainAsset(Managed* bundle)
{
    return ManagedAs<ManagedObject>(ObjectToScriptingWrapper(Self<AssetBundle>(bundle).GetMainAsset()));
}

ManagedObject* Load(Managed* bundle, TavrecString* name, SystemType* type)
{
    // The class is worked out before the bundle is resolved, here as in LoadAll, so an error over
    // the type comes ahead of one over the bundle. Swapping the two lines would change which error
    // a script sees when both arguments are bad.
    TavrecClass* klass = ClassOfRequiredType(type);
    const AssetBundle& self = Self<AssetBundle>(bundle);
    return ManagedAs<ManagedObject>(ObjectToScriptingWrapper(LoadNamedOfScriptType(self, Text(name), klass)));
}

// The type is only stored: a null one surfaces when the request's asset is read.
ovrinengine::AssetBundleRequest* LoadAsync(Managed* bundle, TavrecString* name, SystemType* type)
{
    const AssetBundle& self = Self<AssetBundle>(bundle);
    // The operation arrives with a reference that belongs to this function, separate from the one
    // the wrapper takes for itself.
    PreloadLevelOperation* operation = LoadAssetBundleAsync(self, Text(name));
    auto* request = NewAsyncOperationWrapper<ovrinengine::AssetBundleRequest>(operation);
    // Must follow the wrapping: the wrapper has retained the operation by now, so giving up this
    // reference leaves it alive. Released earlier, the operation could be gone before the wrapper
    // retained it.
    operation->Release();
    request->m_AssetBundle = ManagedAs<Managed>(ObjectToScriptingWrapper(ScriptingWrapperTo<AssetBundle>(Wrapper(bundle))));
    request->m_Path = name;
    request->m_Type = type;
    return request;
}

tavrec::vm::ArrayOf<tavrec::vm::Ref<ManagedObject>>* LoadAll(Managed* bundle, SystemType* type)
{
    TavrecClass* klass = ClassOfRequiredType(type);
    // Stays empty when nothing matches, and is converted all the same, without a special case.
    std::vector<Object*> found;
    LoadAllOfScriptType(Self<AssetBundle>(bundle), klass, found);
    return ObjectsAsManagedArray(found);
}

void Unload(Managed* bundle, ManagedBoolean unloadAllLoadedObjects)
{
    AssetBundle::Unload(&Self<AssetBundle>(bundle), unloadAllLoadedObjects);
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::get_mainAsset>(&get_mainAsset), Bind<Managed::Calls::Load>(&Load),
    Bind<Managed::Calls::LoadAsync>(&LoadAsync),         Bind<Managed::Calls::LoadAll>(&LoadAll),
    Bind<Managed::Calls::Unload>(&Unload),
};
}

namespace AssetBundleCreateRequestBindings
{
using Managed = ovrinengine::AssetBundleCreateRequest;

// Only a bundle-opening operation answers; a released request raises as every operation does.
AssetBundleCreateOperation* Operation(Managed* self)
{
    if (self == nullptr || self->m_Ptr.Get() == nullptr)
        ScriptingThrowNullReferenceFormat("GetRef");
    // The cast gives null for an operation of another kind, so callers have to test the result
    // even though a missing operation has already raised.
    return dynamic_cast<AssetBundleCreateOperation*>(self->m_Ptr.Get());
}

ovrinengine::AssetBundle* get_assetBundle(Managed* self)
{
    AssetBundleCreateOperation* operation = Operation(self);
    // Null covers two cases alike: an operation of another kind, and a handle that resolves to no
    // bundle.
    AssetBundle* bundle = operation != nullptr ? operation->GetAssetBundle().Resolve() : nullptr;
    return ManagedAs<ovrinengine::AssetBundle>(ObjectToScriptingWrapper(bundle));
}

void DisableCompatibilityChecks(Managed* self)
{
    // The setting lives on the operation, not on the managed request. For an operation of another
    // kind the call does nothing.
    if (AssetBundleCreateOperation* operation = Operation(self))
        operation->SetEnableCompatibilityChecks(false);
}

// Each entry pairs a managed call with its function above, so a new native half needs a line here
// too. The enclosing namespace keeps this table apart from the bundle's table of the same name.
const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::get_assetBundle>(&get_assetBundle),
    Bind<Managed::Calls::DisableCompatibilityChecks>(&DisableCompatibilityChecks),
};
}
