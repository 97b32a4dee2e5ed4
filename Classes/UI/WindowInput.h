#pragma once
// Input of the player's window through SDL2: a mouse drag with the left button is one touch on
// the main view, typed text goes to the on-screen keyboard's field, and game controllers come from
// SDL's controller support (also without a window).

// Main view of the window's size (points), the keyboard's text input and the window's events.
void InstallWindowInput(float width, float height);
// SDL's game controllers as the engine's (nothing when SDL's support does not start).
void InstallGameControllers();
// One SDL_Event of the window.
void HandleWindowInputEvent(const void* sdlEvent);
void UninstallWindowInput();
