#pragma once
// OvrinEngine.Events (Events.tav): serialized and runtime listeners of a component's events, and
// the invocation that calls them.

#include "Managed/Engine/Events/Events.tav.h"

namespace ovrinengine::events
{
// Whether invoking the event would call anyone: a runtime listener or a persistent call, built or
// still only stored. For callers that skip work no listener could observe.
bool HasCalls(OvrinEventBase& event);
}
