#pragma once
// The PlayerLoop area's part of start-up.

// Registers the class callbacks of the player's settings managers: quality, player settings,
// resources; installs the level loading as the completion of the level operations, and the
// rendering's frame steps in the player loop. The player's
// start-up calls it with the other areas' in layer order, before the registry is built.
void RegisterPlayerLoopTypes();

// The rendering's five frame steps in the player loop (its renderer scene, renderer update, camera
// walks and one-frame renderer clear) and its questions to the player's and quality settings.
void InstallRenderingFrameSteps();
// The canvas manager's frame hooks and the screen size the root canvases cover.
void InstallCanvasFrameHooks();
// The physics manager's five points of the frame (each does nothing without a manager or a kit).
void InstallPhysicsFrameHooks();
// The audio manager reads its session settings from the player settings.
void InstallAudioSessionSettings();
