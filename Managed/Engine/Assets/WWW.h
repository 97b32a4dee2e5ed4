#pragma once
// OvrinEngine.WWW (WWW.tav): a script's web request, whose members forward to the web request
// bindings.

#include "Managed/Engine/Assets/WWW.tav.h"
