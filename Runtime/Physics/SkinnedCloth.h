#pragma once
// SkinnedCloth: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Cloth.h"

class SkinnedCloth : public Cloth
{
    OVRIN_DECLARE_OBJECT_CLASS(SkinnedCloth, Cloth, 163)
public:
    using Super::Super;
};

void RegisterClassCallbacks_SkinnedCloth();
