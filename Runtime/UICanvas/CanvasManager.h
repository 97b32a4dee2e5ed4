#pragma once
// The one engine-wide canvas manager: which canvases draw on their own and in which order, which
// canvas renderers changed since their canvas last looked, and the UI's work at six points of
// every frame (the hooks below, which the player loop calls and which do nothing without a
// manager).

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class Camera;
class Canvas;
class CanvasRenderer;

class CanvasManager
{
public:
    // Made at the canvas class's initialisation, freed at its clean-up.
    static void Create();
    static void Destroy();

    // Overlay canvases go before the first canvas of a higher sorting order; others at the end.
    void AddCanvas(Canvas* canvas);
    // Leaves the list and drops the canvas's queued renderers.
    void RemoveCanvas(Canvas* canvas);
    // Position in the list, or the list's length when absent.
    int GetCanvasIndex(const Canvas* canvas) const;
    void SortCanvases();
    const std::vector<Canvas*>& GetCanvases() const { return m_Canvases; }

    // A null canvas is ignored. A renderer is queued once, under one canvas, until its canvas's
    // queue is processed or forgotten or the renderer leaves it (the renderer keeps the mark).
    void QueueDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer);
    // Takes a queued renderer out of the canvas's queue (of whichever queue holds it, should its
    // canvas have changed or gone without telling).
    void RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer);
    // Syncs every queued renderer of the canvas, in the order they were queued, then empties its
    // queue (its storage kept for the next frame).
    void ProcessDirtyRenderers(Canvas* canvas);
    // Forgets the canvas's queue: for a canvas that stops being live or goes away.
    void EraseDirtyEntry(const Canvas* canvas);
    // Queued renderers of the canvas (tests and the fuzz target count them).
    size_t CountDirtyRenderers(const Canvas* canvas) const;
    ~CanvasManager();
    bool HasDirtyEntry(const Canvas* canvas) const { return m_DirtyRenderers.count(const_cast<Canvas*>(canvas)) != 0; }

    void UpdateCanvasRectTransforms();
    void UpdateCameraCanvasPlacement();
    void SendWillRenderCanvases();
    void EmitWorldCanvases();
    void EmitCameraCanvases();
    void RenderOverlays();
    // World canvases and the camera canvases of this camera, for a camera rendered from a script.
    void RenderForCamera(Camera& camera);

    // The player loop's six entries.
    static void CanvasRectHook();
    static void CameraPlacementHook();
    static void WillRenderHook();
    static void WorldCanvasHook();
    static void CameraCanvasHook();
    static void OverlayRenderHook();

private:
    enum class Pass
    {
        World,
        Camera,
        ScriptCamera
    };
    void EmitCanvases(Pass pass, Camera* only);
    template <class Visit>
    void WalkCanvases(Visit visit);

    std::vector<Canvas*> m_Canvases;
    // Unmarks the queue's renderers and empties it.
    static void ReleaseQueue(std::vector<CanvasRenderer*>& queue);

    std::map<Canvas*, std::vector<CanvasRenderer*>> m_DirtyRenderers;
    std::vector<Canvas*> m_Walk; // a copy of the list while a pass walks it
    bool m_Walking = false;
};

// The manager, or null before its creation and after its destruction.
CanvasManager* GetCanvasManager();

// The managed side's will-render event (installed by the script bindings); without it nothing runs.
struct CanvasScriptHooks
{
    void (*sendWillRenderCanvases)() = nullptr;
};
CanvasScriptHooks& GetCanvasScriptHooks();

// The global "ovrin_GUIZTestMode" the UI shaders compare depth with.
inline constexpr float kGUIZTestAlways = 8.0f;
inline constexpr float kGUIZTestLessEqual = 4.0f;
