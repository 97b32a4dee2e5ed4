/*
 * Holds one process-wide flag that starts as allowed, with unlocked access.
 */
#include "Runtime/ScriptBindings/ScreenReadPermission.h"

namespace
{
bool s_ScreenReadAllowed = true;
}

bool IsScreenReadAllowed()
{
    return s_ScreenReadAllowed;
}

void SetScreenReadAllowed(bool allowed)
{
    s_ScreenReadAllowed = allowed;
}
