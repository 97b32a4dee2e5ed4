#pragma once
// The engine side of the player's life, as far as it goes today: the once-per-process runtime
// set-up, engine initialisation with every class registered, the report of what was set up, and
// the shutdown that undoes it.

// First call per process only: records the main thread, sets up the memory manager's main-thread
// state, runs the runtime initialisation list and registers ReleaseEngineRuntimeAtExit.
void InitEngineRuntimeOnce();
// At exit, once: runs the runtime clean-up list and releases the memory manager's allocators.
void ReleaseEngineRuntimeAtExit();

// Registers every engine class and module, builds the class tree and runs the class initialise
// callbacks. Always true.
bool InitializeEngine();
// Once per process: prints the engine version, runs the class post-initialise callbacks and
// announces through the global callback list that graphics are initialised. Always true.
bool InitializeEngineGraphics();
// Runs the class clean-up callbacks.
void CleanupEngine();

// Writes the class tree and the memory labels to the engine log.
void ReportEngineClassesAndLabels();

// Starts the player headless (runtime, persistent manager, engine), reports what was set up and
// shuts down again; answers the process exit code.
int RunHeadlessPlayer();
