/*
 * Runs one registration function per asset class, unconditionally and in a fixed order, and
 * reports no result.
 */
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"

#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/AssetFiles/Assets/TextAsset.h"
#include "Runtime/AssetFiles/Preload/PreloadData.h"

void RegisterAssetFilesTypes()
{
    RegisterClassCallbacks_TextAsset();
    RegisterAssetBundleClass();
    RegisterPreloadDataClass();
}
