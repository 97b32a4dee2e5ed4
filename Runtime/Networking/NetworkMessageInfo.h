#pragma once
// What a receiver learns about a state message or call: when it was sent (seconds in this peer's
// clock, -1 when unknown), by which player, and for which view.

#include "Runtime/Networking/NetworkViewID.h"

struct NetworkMessageInfo
{
    double timestamp = -1.0;
    int sender = -1;
    NetworkViewID viewID;
};
