#pragma once
// OvrinEngine.Screen, Display and SystemInfo (Screen.tav).

#include "Managed/Engine/Application/Screen.tav.h"
