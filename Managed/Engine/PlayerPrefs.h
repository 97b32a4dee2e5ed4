#pragma once
// OvrinEngine.PlayerPrefs and PlayerPrefsException (PlayerPrefs.tav).

#include "Managed/Engine/PlayerPrefs.tav.h"
