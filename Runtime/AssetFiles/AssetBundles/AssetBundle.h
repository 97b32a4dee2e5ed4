#pragma once
// AssetBundle: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class AssetBundle : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(AssetBundle, NamedObject, 142)
public:
    using Super::Super;
};

void RegisterAssetBundleClass();
