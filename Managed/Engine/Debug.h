#pragma once
// OvrinEngine.Debug, Application's log half and StackTraceUtility (Debug.tav).

#include "Managed/Engine/Debug.tav.h"
