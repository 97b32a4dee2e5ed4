#pragma once
// OvrinEngine.PlayerPrefs and PlayerPrefsException (PlayerPrefs.tav).

#include "Managed/Engine/Assets/PlayerPrefs.tav.h"
