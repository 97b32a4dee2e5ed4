/*
 * Read-only access to the time, sender and view ID stored with a network message.
 */
#pragma once
// OvrinEngine.NetworkMessageInfo (NetworkMessageInfo.tav).

#include "Managed/Engine/Networking/NetworkMessageInfo.tav.h"

namespace ovrinengine
{
inline double NetworkMessageInfo::get_timestamp() { return m_TimeStamp; }
inline NetworkPlayer NetworkMessageInfo::get_sender() { return m_Sender; }
inline NetworkViewID NetworkMessageInfo::get_viewID() { return m_ViewID; }
}
