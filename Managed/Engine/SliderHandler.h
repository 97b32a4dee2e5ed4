#pragma once
// OvrinEngine.SliderHandler, SliderState and SystemClock (SliderHandler.tav).

#include "Managed/Engine/SliderHandler.tav.h"
