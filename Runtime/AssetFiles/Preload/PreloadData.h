#pragma once
// PreloadData: the assets a level needs loaded together with it, in file order. A level's
// shared-assets file holds it as the object of local ID 1.

#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"

#include <vector>

class PreloadData : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(PreloadData, NamedObject, 150)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    bool SpecialClassFlag() const override { return true; }

    std::vector<PPtr<Object>> m_Assets;
};

void RegisterPreloadDataClass();
