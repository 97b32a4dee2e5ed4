/*
 * Owns the single hook table, empty on first use.
 */
#include "Runtime/GameManagers/Input/InputScriptHooks.h"

InputScriptHooks& GetInputScriptHooks()
{
    static InputScriptHooks s_Hooks;
    return s_Hooks;
}
