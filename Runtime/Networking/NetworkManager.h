#pragma once
// NetworkManager: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

class NetworkManager : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(NetworkManager, GlobalGameManager, 149)
public:
    using Super::Super;
};

void AddClassCallbacks_NetworkManager();
