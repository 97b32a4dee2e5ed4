#pragma once
// Pipeline: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Component.h"

class Pipeline : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(Pipeline, Component, 17)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Pipeline();
