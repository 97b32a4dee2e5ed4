#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(AssetBundle)

void RegisterAssetBundleClass()
{
    RegisterClassCallbacks(AssetBundle::kClassID, &AssetBundle::RegisterClass, nullptr, nullptr, nullptr);
}
