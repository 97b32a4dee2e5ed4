#pragma once
// OvrinEngineInternal.GenericStack (GenericStack.tav): System.Collections.Stack under the engine's
// own name.

#include "Managed/Engine/GUI/GenericStack.tav.h"
