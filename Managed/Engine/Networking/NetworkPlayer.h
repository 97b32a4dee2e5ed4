/*
 * Builds a player from its integer index, without a range check.
 */
#pragma once
// OvrinEngine.NetworkPlayer (NetworkPlayer.tav).

#include "Managed/Engine/Networking/NetworkPlayer.tav.h"

namespace ovrinengine
{
inline void NetworkPlayer::CtorBody(int32_t index)
{
    this->index = index;
}
}
