#pragma once
// OvrinEngine.Event (Event.tav): the script-side view of one GUI input event, whose record is native.

#include "Managed/Engine/GUI/Event.tav.h"
