#pragma once
// OvrinEngine.NetworkViewID (NetworkViewID.tav): the engine's view ID in the managed layout, and
// back.

#include "Managed/Engine/Networking/NetworkViewID.tav.h"
#include "Runtime/Networking/NetworkViewID.h"

namespace ovrinengine
{
inline NetworkViewID ManagedNetworkViewID(const ::NetworkViewID& id)
{
    NetworkViewID managed{};
    managed.a = int32_t(id.m_LevelPrefix);
    managed.b = int32_t(id.m_ID);
    managed.c = int32_t(id.m_Type);
    return managed;
}

inline ::NetworkViewID NativeNetworkViewID(const NetworkViewID& id)
{
    return ::NetworkViewID(uint32_t(id.a), uint32_t(id.b), uint32_t(id.c));
}
}
