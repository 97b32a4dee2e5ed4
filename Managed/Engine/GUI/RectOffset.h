#pragma once
// OvrinEngine.RectOffset (RectOffset.tav): the GUI's edge insets, a native record the wrapper owns
// or shares with its style.

#include "Managed/Engine/GUI/RectOffset.tav.h"
