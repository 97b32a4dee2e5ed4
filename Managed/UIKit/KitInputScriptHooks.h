#pragma once
// The kit's answers to an input script (Runtime/GameManagers/Input/InputScriptHooks.h): a path's
// place on screen is the centre of its box collider seen by the UI camera whose event layers hold
// it, so a scripted tap takes the finger's own path through the camera's raycast; a widget's
// "text" and "value" are read from the kit's controls. Installed by the first UI camera enabled.

namespace uikit
{
void InstallKitInputScriptHooks();
}
