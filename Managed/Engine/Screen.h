#pragma once
// OvrinEngine.Screen (Screen.tav): the screen's size.

#include "Managed/Engine/Screen.tav.h"
