/*
 * Keeps the shell's single table of engine calls. It is handed out by reference, so an entry
 * replaced through GetShellEngine serves every later call made through the table.
 */
#include "Classes/ShellEngine.h"

#include "Runtime/IOSPlatform/PlayerInterface.h"

namespace
{
// The entries fill the struct by position: several share one type, so two of them swapped would
// still compile.
ShellEngine PlayerInterfaceCalls()
{
    return ShellEngine{::InitApplicationNoGraphics, ::InitApplicationGraphics, ::LoadApplication, ::PlayerLoopStep,
                       ::PlayerLoopStepUnchecked, ::ShutdownApplication, ::UpdateShellInput, ::SetPlayerFocus,
                       ::PausePlayer, ::IsPlayerPaused, ::GetTargetFrameRate};
}

ShellEngine s_Engine = PlayerInterfaceCalls();
}

ShellEngine& GetShellEngine()
{
    return s_Engine;
}

void ResetShellEngine()
{
    s_Engine = PlayerInterfaceCalls();
}
