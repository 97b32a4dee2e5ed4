#pragma once
// SkinnedCloth: the class record and the cloth base so far; its kit cloth (vertices swinging around
// their skinned positions) comes with its own step.

#include "Runtime/Physics/Cloth.h"

class SkinnedCloth : public Cloth
{
    OVRIN_DECLARE_OBJECT_CLASS(SkinnedCloth, Cloth, 163)
public:
    using Super::Super;
    // Makes no kit cloth yet.
    void Create() override { Cleanup(); }
};

void RegisterClassCallbacks_SkinnedCloth();
