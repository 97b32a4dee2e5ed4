#pragma once
// OvrinEngine.UserAuthorizationDialog (UserAuthorizationDialog.tav).

#include "Managed/Engine/GUI/UserAuthorizationDialog.tav.h"
