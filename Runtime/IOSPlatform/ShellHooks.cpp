#include "Runtime/IOSPlatform/ShellHooks.h"

ShellHooks& GetShellHooks()
{
    static ShellHooks s_Hooks{};
    return s_Hooks;
}
