#pragma once
// ComputeShader: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class ComputeShader : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(ComputeShader, NamedObject, 72)
public:
    using Super::Super;
};

void RegisterClassCallbacks_ComputeShader();
