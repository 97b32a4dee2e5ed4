#pragma once
// SubstanceArchive: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class SubstanceArchive : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(SubstanceArchive, NamedObject, 184)
public:
    using Super::Super;
};

void AddClassCallbacks_SubstanceArchive();
