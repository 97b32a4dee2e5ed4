#pragma once
// OvrinEngine.Debug, Application's log half and StackTraceUtility (Debug.tav).

#include "Managed/Engine/Application/Debug.tav.h"
