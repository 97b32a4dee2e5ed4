#pragma once
// What the animation binding cache, below the script runtime, asks of a behaviour's managed
// instance: where it lies and how large it is, which fields hold engine objects, and how those
// references are read and written. Installed with the scripting hooks.

void InstallAnimatedScriptFieldHooks();
