#pragma once
// OvrinEngine.Events (Events.tav): serialized and runtime listeners of a component's events, and
// the invocation that calls them.

#include "Managed/Engine/Events/Events.tav.h"
