#pragma once
// OvrinEngine.AssetBundle, AssetBundleRequest and AssetBundleCreateRequest (AssetBundle.tav): the
// managed faces of loaded bundles and of background loads from them.

#include "Managed/Engine/Assets/AssetBundle.tav.h"
