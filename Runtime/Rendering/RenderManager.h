#pragma once
// The render manager: the process-wide registry of cameras and the entry of every rendered frame.
// It keeps the enabled cameras in two lists by ascending depth (those drawing into a render texture
// and those drawing to the screen), the camera being rendered, the window rect, the camera
// renderables the render loops draw for every camera, and the behaviours that want OnRenderObject
// after each camera. Cameras are held by instance ID and resolved at each walk. Cameras added or
// removed while a walk runs take effect after it. Main thread only.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/DeviceMatrices.h"

#include <cstdint>
#include <list>
#include <map>

class Camera;
struct CameraCullResults;

// Drawn by the render loops for every camera as they pass its render queue.
class Renderable
{
public:
    virtual ~Renderable() = default;
    virtual void RenderRenderable(const CameraCullResults& results) = 0;
};

// Draws one culled camera (render flags 2 for the frame's cameras).
using CameraRenderFunction = void (*)(Camera& camera, CameraCullResults& results, int renderFlags);

class RenderManager
{
public:
    using CameraList = std::list<int32_t>;
    using RenderableMap = std::multimap<int32_t, Renderable*>;

    RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Into the off-screen list when its target texture resolves, else the on-screen list, after
    // every camera of its depth or less. While rendering it is queued instead.
    void AddCamera(Camera& camera);
    // Out of both lists (queued while rendering); a current camera passes that role to the first
    // on-screen camera.
    void RemoveCamera(Camera& camera) { RemoveCameraID(camera.GetInstanceID()); }
    // The same by instance ID (a camera being destroyed has lost its own).
    void RemoveCameraID(int32_t id);
    void ApplyPendingCameraChanges();

    // The frame's two walks: cull and render every camera of the list, in order (an on-screen
    // camera of a stereo screen once per eye).
    void RenderOffscreenCameras();
    void RenderCameras();

    Camera* GetCurrentCamera() const;
    int32_t GetCurrentCameraID() const { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera);
    const CameraList& GetOnscreenCameras() const { return m_Cameras; }
    const CameraList& GetOffscreenCameras() const { return m_OffscreenCameras; }
    bool IsInsideRendering() const { return m_InsideRendering; }

    // The shell calls it as its surface is made or resized; cameras with an implicit aspect follow.
    void SetWindowRect(const Rectf& rect);
    const Rectf& GetWindowRect() const { return m_WindowRect; }
    const RectInt& GetCurrentViewport() const { return m_CurrentViewport; }
    void SetCurrentViewport(const RectInt& viewport) { m_CurrentViewport = viewport; }

    // After every renderable of the same order.
    void AddCameraRenderable(Renderable& renderable, int order);
    void RemoveCameraRenderable(Renderable& renderable);
    const RenderableMap& GetRenderables() const { return m_Renderables; }

    // Appended at the end of the list; a node leaves it by unlinking itself.
    void AddOnRenderObject(ListNode<Behaviour>& node) { m_OnRenderObjectList.PushBack(node); }
    List<Behaviour>& GetOnRenderObjectList() { return m_OnRenderObjectList; }
    // Each registered behaviour once, in registration order; one may unregister itself or others.
    void InvokeOnRenderObjectCallbacks();

    // What draws a culled camera: CameraRender unless a test puts its own.
    void SetCameraRenderFunction(CameraRenderFunction render) { m_CameraRender = render; }
    CameraRenderFunction GetCameraRenderFunction() const { return m_CameraRender; }

private:
    void RenderCameraList(CameraList& cameras, bool onScreen);

    int32_t m_CurrentCamera = 0;
    CameraList m_Cameras;
    CameraList m_OffscreenCameras;
    CameraList m_CamerasToAdd;
    CameraList m_CamerasToRemove;
    bool m_InsideRendering = false;
    Rectf m_WindowRect = Rectf(0.0f, 0.0f, 128.0f, 128.0f);
    RectInt m_CurrentViewport = {0, 0, 128, 128};
    RenderableMap m_Renderables;
    List<Behaviour> m_OnRenderObjectList;
    CameraRenderFunction m_CameraRender;
};

// Made by the graphics settings' class initialisation and freed by its clean-up.
void InitRenderManager();
void CleanupRenderManager();
// The manager; it must exist.
RenderManager& RenderManagerInstance();
RenderManager& RenderManagerInstance2();
// Null outside InitRenderManager..CleanupRenderManager.
RenderManager* GetRenderManagerPtr();

// The frame's steps the player loop runs, each doing nothing while its manager does not exist:
// became-invisible calls before the frame's updates, the renderer update after the late updates,
// the two camera walks of the render step, and clearing the frame's one-frame renderers after it.
void RendererSceneApplyPendingChanges();
void UpdateAllRenderers();
void RenderOffscreenCameras();
void RenderCameras();
void IntermediateRenderersClear();
