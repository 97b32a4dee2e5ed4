#pragma once
// OvrinEngine.SliderHandler, SliderState and SystemClock (SliderHandler.tav).

#include "Managed/Engine/GUI/SliderHandler.tav.h"
