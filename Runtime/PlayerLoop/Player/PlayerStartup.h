#pragma once
// The engine side of the player's life: the once-per-process runtime set-up, the two start-up phases
// the platform layer calls around the creation of the graphics device, the first scene, pause and
// focus, the quit sequence that destroys every engine object in a fixed order, and the release of
// the runtime at exit. The platform layer owns when these run and the process exit.

#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h" // InitEngineRuntimeOnce

#include <string>

// False, with the message printed, when the data folder has no main data or the settings managers
// cannot be preloaded from it.
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder);
// The names serialized data uses for the built-in resource files, mapped to the files read.
void RegisterBuiltinResourcePaths(const std::string& applicationFolder);
// Registers every engine class and module, builds the class tree and runs the class initialise
// callbacks. Always true.
bool InitializeEngine();
// False, with the message printed, when the global managers cannot be loaded.
bool PlayerInitEngineGraphics();
// Once per process: prints the engine version, runs the class post-initialise callbacks, fills the
// built-in resource table and announces that graphics are initialised. Always true.
bool InitializeEngineGraphics();

// The level managers' slots first, then level 0 from the main data, synchronously; time restarts.
void PlayerLoadFirstScene();
// The same, then the build settings' level of that name in its place before any frame runs (level
// 0 holds the main data, so it always loads first); an empty name is level 0 alone. False, with
// the build settings' message logged, for a level the build lacks.
bool PlayerLoadFirstScene(const std::string& levelName);
void LoadFirstSceneSynchronously();

// 0 running, 2 paused. Ignored before the build settings are loaded and when unchanged; otherwise
// every active game object hears "OnApplicationPause".
void SetPlayerPause(int state);
int GetPlayerPause();
// "OnApplicationFocus" to every active game object, for content newer than 2.6.1f3.
void HandlePlayerFocusChange(bool focused);
void SetRunInBackground(bool runInBackground);

// Pause state 2, "OnApplicationQuit", the loading thread stopped, preferences saved, every engine
// object destroyed and the persistent manager gone.
void PlayerShutdown();
// Writes the player preferences to storage (at every pause and at shutdown); a failure is logged
// naming the file, since no caller has anyone else to tell.
bool SavePlayerPreferences();
void NotifyApplicationQuit();
void CleanupEngine();
// Game objects, then other objects, then the managers from slot 21 down to 1, then the rest, each
// group's kept (hide flag 4) members after the others.
void DestroyAllObjects();

// The runtime platform code the player reports.
int GetRuntimePlatform();
// A test seam: the platform reported instead (a desktop edits text in place rather than through
// the on-screen keyboard); a negative value reports the player's own again.
void SetRuntimePlatformForTesting(int platform);

// Writes the class tree and the memory labels to the engine log.
void ReportEngineClassesAndLabels();
