#pragma once
// OvrinEngine.Input, Touch and TouchScreenKeyboard (Input.tav).

#include "Managed/Engine/Input.tav.h"
