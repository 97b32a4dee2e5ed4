/*
 * Forwards the members of loaded bundles and of background loads to internal calls, passing the
 * managed object itself as the first argument. The overloads without a type ask for Object and go
 * through the typed ones, so each kind of load has a single internal call.
 */
#include "Managed/Engine/Assets/AssetBundle.h"

namespace ovrinengine
{
Ref<Object> AssetBundle::get_mainAsset()
{
    return Calls::get_mainAsset::Call(this);
}
Ref<Object> AssetBundle::Load(StringRef name)
{
    return Load(name, TypeObjectOf<Object>());
}
Ref<Object> AssetBundle::Load(StringRef name, Ref<corlib::SystemType> type)
{
    return Calls::Load::Call(this, name, type);
}
Ref<AssetBundleRequest> AssetBundle::LoadAsync(StringRef name, Ref<corlib::SystemType> type)
{
    return Calls::LoadAsync::Call(this, name, type);
}
ArrayRef<Object> AssetBundle::LoadAll()
{
    return LoadAll(TypeObjectOf<Object>());
}
ArrayRef<Object> AssetBundle::LoadAll(Ref<corlib::SystemType> type)
{
    return Calls::LoadAll::Call(this, type);
}
void AssetBundle::Unload(bool unloadAllLoadedObjects)
{
    Calls::Unload::Call(this, unloadAllLoadedObjects);
}

Ref<Object> AssetBundleRequest::get_asset()
{
    // Nothing is cached here: each read runs a load by path and type on the bundle again.
    return m_AssetBundle->Load(m_Path, m_Type);
}

Ref<AssetBundle> AssetBundleCreateRequest::get_assetBundle()
{
    return Calls::get_assetBundle::Call(this);
}
void AssetBundleCreateRequest::DisableCompatibilityChecks()
{
    Calls::DisableCompatibilityChecks::Call(this);
}
}
