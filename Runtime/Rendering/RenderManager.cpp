/*
 * Keeps cameras as instance IDs in two lists ordered by depth, one for cameras with a target
 * texture and one for the rest, and renders a list by culling a camera and handing the results to
 * a render function. Scripts may run on the way, so IDs are resolved again instead of pointers
 * being held, and cameras added or removed during a walk are queued until it ends. The single
 * manager lives from InitRenderManager to CleanupRenderManager; the two accessors that return a
 * reference need it to exist.
 */
#include "Runtime/Rendering/RenderManager.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/CameraRender.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Rendering/RenderingHooks.h"

#include <algorithm>

namespace
{
RenderManager* s_RenderManager = nullptr;

void EraseAll(RenderManager::CameraList& list, int32_t id)
{
    list.remove(id);
}
}

void InitRenderManager()
{
    if (s_RenderManager == nullptr)
        s_RenderManager = new RenderManager();
}

void CleanupRenderManager()
{
    delete s_RenderManager;
    // Cleared so that GetRenderManagerPtr answers null from here on and InitRenderManager can make
    // a new manager.
    s_RenderManager = nullptr;
}

RenderManager& RenderManagerInstance()
{
    return *s_RenderManager;
}

RenderManager& RenderManagerInstance2()
{
    return *s_RenderManager;
}

RenderManager* GetRenderManagerPtr()
{
    return s_RenderManager;
}

// RenderCameraList draws through this pointer and skips the draw when it is null.
RenderManager::RenderManager() : m_CameraRender(&CameraRender)
{
}

Camera* RenderManager::GetCurrentCamera() const
{
    return ResolveInstanceIDAs<Camera>(m_CurrentCamera);
}

void RenderManager::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
}

void RenderManager::AddCamera(Camera& camera)
{
    const int32_t id = camera.GetInstanceID();
    // The latest request wins: an addition cancels a queued removal of the same camera, and
    // RemoveCameraID does the reverse, so an ID waits in at most one of the two queues.
    if (m_InsideRendering)
    {
        EraseAll(m_CamerasToRemove, id);
        m_CamerasToAdd.push_back(id);
        return;
    }
    // Erasing first means that adding a listed camera again moves it to the list and place its
    // present target and depth call for, without a duplicate.
    EraseAll(m_CamerasToAdd, id);
    EraseAll(m_CamerasToRemove, id);
    EraseAll(m_Cameras, id);
    EraseAll(m_OffscreenCameras, id);
    CameraList& target = camera.GetTargetTexture() != nullptr ? m_OffscreenCameras : m_Cameras;
    const float depth = camera.GetDepth();
    // Stops at the first greater depth, so equal depths keep the order they were added in: adding
    // 1 to 0, 1, 2 gives 0, 1, 1, 2 with the new camera third.
    auto position = std::find_if(target.begin(), target.end(), [depth](int32_t listed) {
        const Camera* other = ResolveInstanceIDAs<Camera>(listed);
        return other != nullptr && other->GetDepth() > depth;
    });
    target.insert(position, id);
}

void RenderManager::RemoveCameraID(int32_t id)
{
    EraseAll(m_CamerasToAdd, id);
    EraseAll(m_CamerasToRemove, id);
    if (m_InsideRendering)
        m_CamerasToRemove.push_back(id);
    else
    {
        EraseAll(m_Cameras, id);
        EraseAll(m_OffscreenCameras, id);
    }
    if (m_CurrentCamera == id)
        m_CurrentCamera = m_Cameras.empty() ? 0 : m_Cameras.front();
}

void RenderManager::ApplyPendingCameraChanges()
{
    // m_InsideRendering must be false by now, or the calls below would queue everything again. The
    // queues are swapped into locals because those calls erase from the member lists, which would
    // disturb a walk over them.
    CameraList removals;
    removals.swap(m_CamerasToRemove);
    for (int32_t id : removals)
        RemoveCameraID(id);
    CameraList additions;
    additions.swap(m_CamerasToAdd);
    // A camera destroyed while it waited no longer resolves and is dropped.
    for (int32_t id : additions)
        if (Camera* camera = ResolveInstanceIDAs<Camera>(id))
            AddCamera(*camera);
}

void RenderManager::RenderCameraList(CameraList& cameras, bool onScreen)
{
    // The list does not change during the walk: additions and removals are queued.
    for (int32_t id : cameras)
    {
        Camera* camera = ResolveInstanceIDAs<Camera>(id);
        RendererScene* scene = onScreen ? GetRendererScenePtr() : nullptr;
        if (scene != nullptr)
            scene->BeginCameraRender();
        m_CurrentCamera = camera != nullptr ? id : 0;
        // Stereo applies to on-screen cameras only, and RenderStereo then takes the place of the
        // cull and render below.
        if (camera != nullptr && onScreen && camera->GetEnabled() && camera->IsStereoEnabled())
            camera->RenderStereo(2);
        else if (camera != nullptr)
        {
            CameraCullResultsLease lease(*camera);
            CameraCullResults& results = lease.Get();
            if (camera->GetEnabled())
            {
                CameraCull(*camera, CullFlagsForCamera(*camera), results);
                // Scripts run during culling may have disabled or destroyed the camera.
                camera = ResolveInstanceIDAs<Camera>(id);
                if (camera != nullptr && camera->GetEnabled() && m_CameraRender != nullptr)
                    m_CameraRender(*camera, results, 2);
            }
        }
        // The scene is fetched again because scripts may have destroyed it; the outer test keeps
        // EndCameraRender to walks where BeginCameraRender was called.
        if (scene != nullptr)
            if (RendererScene* still = GetRendererScenePtr())
                still->EndCameraRender();
    }
}

void RenderManager::RenderOffscreenCameras()
{
    m_InsideRendering = true;
    // Rendering into textures may change the current viewport, so the one from before is put back.
    const RectInt savedViewport = m_CurrentViewport;
    RenderCameraList(m_OffscreenCameras, false);
    m_CurrentViewport = savedViewport;
    m_InsideRendering = false;
    ApplyPendingCameraChanges();
}

void RenderManager::RenderCameras()
{
    m_InsideRendering = true;
    RenderCameraList(m_Cameras, true);
    // The flag must drop before the queued changes are applied, since AddCamera and RemoveCameraID
    // look at it.
    m_InsideRendering = false;
    ApplyPendingCameraChanges();
}

void RenderManager::SetWindowRect(const Rectf& rect)
{
    m_WindowRect = rect;
    // Cameras with a target texture are in the other list and are not told.
    for (int32_t id : m_Cameras)
        if (Camera* camera = ResolveInstanceIDAs<Camera>(id))
            camera->WindowSizeHasChanged();
}

void RenderManager::AddCameraRenderable(Renderable& renderable, int order)
{
    // A multimap inserts after the entries of an equal key.
    m_Renderables.emplace(order, &renderable);
}

void RenderManager::RemoveCameraRenderable(Renderable& renderable)
{
    // Removes the renderable under every order it was added with; erase returns the next entry, so
    // the walk goes on. The map holds plain pointers, so a renderable must be removed before it is
    // destroyed.
    for (auto it = m_Renderables.begin(); it != m_Renderables.end();)
        it = it->second == &renderable ? m_Renderables.erase(it) : std::next(it);
}

void RenderManager::InvokeOnRenderObjectCallbacks()
{
    if (m_OnRenderObjectList.IsEmpty())
        return;
    // Moving the nodes to a local list lets the walk end even if callbacks add to the manager's
    // list. With A, B and C pending, a call on A that unregisters B takes B out of pending, and C
    // comes next.
    List<Behaviour> pending;
    pending.SpliceBack(m_OnRenderObjectList);
    while (ListNode<Behaviour>* node = pending.First())
    {
        // Back into the manager's list first: the call may unregister it (or any other).
        m_OnRenderObjectList.PushBack(*node);
        if (Behaviour* behaviour = node->GetOwner(); behaviour != nullptr && GetRenderingHooks().callOnRenderObject)
            GetRenderingHooks().callOnRenderObject(*behaviour);
    }
}

void RendererSceneApplyPendingChanges()
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->ApplyPendingChanges();
}

void UpdateAllRenderers()
{
    // The hook is optional and runs first, so its changes are in place when the renderers update.
    if (void (*before)() = GetRenderingHooks().beforeUpdateAllRenderers)
        before();
    RendererUpdateList::UpdateAll();
}

void RenderOffscreenCameras()
{
    // Tests the pointer, so a call before InitRenderManager or after CleanupRenderManager does
    // nothing.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RenderOffscreenCameras();
}

void RenderCameras()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RenderCameras();
}

void IntermediateRenderersClear()
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->GetIntermediateRenderers().Clear();
}
