/*
 * Keeps the process's single hook table, zero-initialized so every hook starts null.
 */
#include "Runtime/Mono/WebRequestHooks.h"

WebRequestHooks& GetWebRequestHooks()
{
    static WebRequestHooks s_Hooks{};
    return s_Hooks;
}
