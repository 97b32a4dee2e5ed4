#pragma once
// OvrinEngine.UserAuthorizationDialog (UserAuthorizationDialog.tav).

#include "Managed/Engine/UserAuthorizationDialog.tav.h"
