#pragma once
// InteractiveCloth: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Cloth.h"

class InteractiveCloth : public Cloth
{
    OVRIN_DECLARE_OBJECT_CLASS(InteractiveCloth, Cloth, 160)
public:
    using Super::Super;
};

void RegisterClassCallbacks_InteractiveCloth();
