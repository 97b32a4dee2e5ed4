#pragma once
// Material: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class Material : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(Material, NamedObject, 21)
public:
    using Super::Super;

    // Set by texture environments when their scale or mip bias change; whoever caches values
    // derived from the properties clears it.
    void SetPropertiesChanged(bool changed = true) { m_PropertiesChanged = changed; }
    bool ArePropertiesChanged() const { return m_PropertiesChanged; }

private:
    bool m_PropertiesChanged = false;
};

void RegisterClassCallbacks_Material();
