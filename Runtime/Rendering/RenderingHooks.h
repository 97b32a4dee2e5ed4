#pragma once
// What the rendering asks of the areas above it (the player's settings, the screen and the
// platform's displays) and the calls it makes into the scripting bridge. Each entry is null until
// the higher area installs it; the rendering then uses the answer given beside it.

class Behaviour;
class Camera;
class Mesh;

struct RenderingHooks
{
    // The player's rendering path for cameras set to -1; without it forward (1).
    int (*mobileRenderingPath)() = nullptr;
    // The current quality level's anti-aliasing samples and shadow mode; without them 0.
    int (*qualityAntiAliasing)() = nullptr;
    int (*qualityShadows)() = nullptr;
    // The current quality level's shadow resolution; without it 0.
    int (*qualityShadowResolution)() = nullptr;
    // The current quality level's shadow projection (0 close fit, 1 stable fit) and cascade count;
    // without them 1 and 1.
    int (*qualityShadowProjection)() = nullptr;
    int (*qualityShadowCascades)() = nullptr;
    // The current quality level's soft particles (read by the camera's depth textures); without it off.
    bool (*qualitySoftParticles)() = nullptr;
    // The current quality level's shadow distance and automatic per-pixel light count; without
    // them 15 and 0.
    float (*qualityShadowDistance)() = nullptr;
    int (*qualityPixelLightCount)() = nullptr;
    // The number of displays; without it 1.
    int (*displayCount)() = nullptr;
    // Whether the screen shows stereo pictures; without it no.
    bool (*isStereoscopic)() = nullptr;
    // The screen's height in pixels; without it the render manager's window height.
    int (*screenHeight)() = nullptr;
    // The built-in mesh of that name (the light pre-pass volumes, set by the player's built-in
    // resources); without it, or while it answers null, lights are drawn as screen rectangles.
    Mesh* (*builtinMesh)(const char* name) = nullptr;
    // Draws the lens flares seen by the render manager's current camera (set by the flare manager);
    // without it none are drawn.
    void (*renderFlares)() = nullptr;
    // A behaviour's OnRenderObject (set by the scripting bridge); without it nothing is called.
    void (*callOnRenderObject)(Behaviour& behaviour) = nullptr;
    // Draws the enabled GUI layer of the camera's game object after the camera's image (set by the
    // GUI layer's class); without it nothing is drawn.
    void (*renderGUILayer)(Camera& camera) = nullptr;
    // Adds the one-frame renderers of the UI meant for a camera rendered on request (set by the UI
    // canvases), after the renderers are updated and before the camera culls; without it none.
    void (*addCanvasesForScriptCamera)(Camera& camera) = nullptr;
    // Runs first in the renderer update, so that simulations finishing on job threads (the particle
    // systems) are done before their renderers read them; without it nothing runs.
    void (*beforeUpdateAllRenderers)() = nullptr;
};

RenderingHooks& GetRenderingHooks();

int RenderingMobileRenderingPath();
int RenderingQualityAntiAliasing();
int RenderingQualityShadows();
int RenderingQualityShadowResolution();
int RenderingQualityShadowProjection();
int RenderingQualityShadowCascades();
bool RenderingQualitySoftParticles();
float RenderingQualityShadowDistance();
int RenderingQualityPixelLightCount();
int RenderingDisplayCount();
bool RenderingIsStereoscopic();
int RenderingScreenHeight();
Mesh* RenderingBuiltinMesh(const char* name);
