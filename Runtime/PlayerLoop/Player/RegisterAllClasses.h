#pragma once
// The engine's composition: the one place that knows every area.

// Installs the module collector, then registers the class callbacks of every area, lowest layer
// first, and the engine modules' classes.
void RegisterAllClassCallbacks();
// Adds the engine's modules in their fixed order: navigation, animation, 3D physics, terrain,
// 2D physics, audio, UI canvas.
void CollectEngineModules();
