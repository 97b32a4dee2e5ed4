#pragma once
// OvrinEngineInternal.GenericStack (GenericStack.tav): System.Collections.Stack under the engine's
// own name.

#include "Managed/Engine/GenericStack.tav.h"
