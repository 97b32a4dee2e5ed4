#pragma once
// Pipeline: an empty component that exists so that data naming it loads; it keeps only its game
// object reference and does nothing.

#include "Runtime/ObjectModel/GameObjects/Component.h"

class Pipeline : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(Pipeline, Component, 17)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
};

void RegisterClassCallbacks_Pipeline();
