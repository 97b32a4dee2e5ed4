#pragma once
// NetworkView: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class NetworkView : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(NetworkView, Behaviour, 148)
public:
    using Super::Super;
};

void AddClassCallbacks_NetworkView();
