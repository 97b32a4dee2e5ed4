/*
 * Keeps the list of live canvases and takes all of them through the steps of a frame: rect and
 * camera placement, the script callback, queueing for cameras and drawing overlays. The static
 * hooks forward to the one manager and do nothing while there is none. Renderers with pending
 * changes wait in a queue per canvas until that canvas prepares itself for drawing and calls
 * ProcessDirtyRenderers. Visits to the canvases go through WalkCanvases, which tolerates changes
 * to the list on the way.
 */
#include "Runtime/UICanvas/CanvasManager.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/CanvasRenderer.h"

#include <algorithm>

namespace
{
CanvasManager* s_Manager = nullptr;

// The property ID is looked up on the first call and kept. The value goes to the global sheet, so
// it holds for later draws until it is set again.
void SetGUIZTestMode(float mode)
{
    static const int32_t kGUIZTestMode = Fragmora::PropertyID("ovrin_GUIZTestMode");
    if (Fragmora::PropertySheet* global = Fragmora::PropertySheet::GetGlobal())
        global->SetFloat(kGUIZTestMode, mode);
}

// Camera canvases go farthest first, so a plane distance of 100 comes before 10 and the nearer
// canvas is drawn later. Overlays go by rising sorting order. Other canvases of equal mode compare
// as equal, and std::sort promises no order among those.
bool CompareCanvases(const Canvas* a, const Canvas* b)
{
    const RenderMode modeA = a->GetEffectiveRenderMode();
    const RenderMode modeB = b->GetEffectiveRenderMode();
    // Different modes: ordered by mode, which each pass's own visit does not care about.
    if (modeA != modeB)
        return modeA < modeB;
    if (modeA == kRenderModeScreenSpaceCamera)
        return a->GetPlaneDistance() > b->GetPlaneDistance();
    if (modeA == kRenderModeScreenSpaceOverlay)
        return a->GetSortingOrder() < b->GetSortingOrder();
    return false;
}

} // namespace

CanvasManager* GetCanvasManager()
{
    return s_Manager;
}

CanvasScriptHooks& GetCanvasScriptHooks()
{
    static CanvasScriptHooks hooks;
    return hooks;
}

void CanvasManager::Create()
{
    if (s_Manager == nullptr)
        s_Manager = new CanvasManager();
}

void CanvasManager::Destroy()
{
    delete s_Manager;
    s_Manager = nullptr;
}

// An overlay canvas goes before the first listed canvas with a greater sorting order: adding 3 to
// 0, 5 puts it between them, and adding another 5 puts it last. Equal orders thus keep the order
// in which they were added. Other modes are appended, and a canvas already listed is left where it
// is.
void CanvasManager::AddCanvas(Canvas* canvas)
{
    if (canvas == nullptr || std::find(m_Canvases.begin(), m_Canvases.end(), canvas) != m_Canvases.end())
        return;
    auto place = m_Canvases.end();
    if (canvas->GetEffectiveRenderMode() == kRenderModeScreenSpaceOverlay)
        place = std::find_if(m_Canvases.begin(), m_Canvases.end(), [canvas](const Canvas* listed) {
            return listed->GetSortingOrder() > canvas->GetSortingOrder();
        });
    m_Canvases.insert(place, canvas);
}

// The queue is keyed by the canvas pointer, so it has to go with the canvas, whether or not the
// canvas was listed.
void CanvasManager::RemoveCanvas(Canvas* canvas)
{
    auto found = std::find(m_Canvases.begin(), m_Canvases.end(), canvas);
    if (found != m_Canvases.end())
        m_Canvases.erase(found);
    EraseDirtyEntry(canvas);
}

// Answers the size of the list, not -1, for a canvas that isn't in it.
int CanvasManager::GetCanvasIndex(const Canvas* canvas) const
{
    auto found = std::find(m_Canvases.begin(), m_Canvases.end(), canvas);
    return int(found - m_Canvases.begin());
}

void CanvasManager::SortCanvases()
{
    std::sort(m_Canvases.begin(), m_Canvases.end(), &CompareCanvases);
}

CanvasManager::~CanvasManager()
{
    // Renderers outlive a manager (tests make and free several): none may keep a mark of its queues.
    for (auto& entry : m_DirtyRenderers)
        ReleaseQueue(entry.second);
}

// Marks and queue are cleared together: a renderer left marked without being in a queue would be
// refused by QueueDirtyRenderer from then on. The emptied vector keeps its storage for the next
// frame.
void CanvasManager::ReleaseQueue(std::vector<CanvasRenderer*>& queue)
{
    for (CanvasRenderer* renderer : queue)
        renderer->m_QueuedForSync = false;
    queue.clear();
}

// The mark keeps a renderer in at most one queue, and only once, however often it changes before
// the sync. With no canvas it isn't marked, so it can still be queued later.
void CanvasManager::QueueDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer)
{
    if (canvas == nullptr || renderer->m_QueuedForSync)
        return;
    m_DirtyRenderers[canvas].push_back(renderer);
    renderer->m_QueuedForSync = true;
}

// Looks in the given canvas's queue first, then in all the others, since the renderer may have
// been queued under a different canvas. The mark ends the call early for renderers that aren't
// queued.
void CanvasManager::RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer)
{
    if (!renderer->m_QueuedForSync)
        return;
    auto takeOut = [renderer](std::vector<CanvasRenderer*>& queue) {
        // From the back: a renderer destroyed or moved is most often one queued lately.
        auto found = std::find(queue.rbegin(), queue.rend(), renderer);
        if (found == queue.rend())
            return false;
        // A reverse iterator's base lies one element behind the one it refers to. For C in A, B,
        // C, found.base() is the end, and stepping on once before taking the base gives C itself.
        queue.erase(std::next(found).base());
        renderer->m_QueuedForSync = false;
        return true;
    };
    auto entry = canvas != nullptr ? m_DirtyRenderers.find(canvas) : m_DirtyRenderers.end();
    if (entry != m_DirtyRenderers.end() && takeOut(entry->second))
        return;
    for (auto& other : m_DirtyRenderers)
        if (takeOut(other.second))
            return;
}

// The cast only matches the map's key type; nothing is written through the pointer.
void CanvasManager::EraseDirtyEntry(const Canvas* canvas)
{
    auto entry = m_DirtyRenderers.find(const_cast<Canvas*>(canvas));
    if (entry == m_DirtyRenderers.end())
        return;
    ReleaseQueue(entry->second);
    m_DirtyRenderers.erase(entry);
}

size_t CanvasManager::CountDirtyRenderers(const Canvas* canvas) const
{
    auto entry = m_DirtyRenderers.find(const_cast<Canvas*>(canvas));
    return entry != m_DirtyRenderers.end() ? entry->second.size() : 0;
}

// The marks stay set until the walk is over, so a renderer in the queue can't be queued a second
// time by its own sync. The canvas's map entry stays, with an empty queue.
void CanvasManager::ProcessDirtyRenderers(Canvas* canvas)
{
    if (canvas == nullptr)
        return;
    auto entry = m_DirtyRenderers.find(canvas);
    if (entry == m_DirtyRenderers.end())
        return;
    // A sync runs no outside code, so the queue stays as it is while it is walked.
    for (CanvasRenderer* renderer : entry->second)
        renderer->SyncToRenderData();
    ReleaseQueue(entry->second);
}

template <class Visit>
void CanvasManager::WalkCanvases(Visit visit)
{
    // Handlers run from a visit may add, remove or destroy canvases: the walk goes over a copy (the
    // kept one, so that a frame allocates nothing, unless a walk is already using it) and skips
    // canvases that have left the list meanwhile.
    std::vector<Canvas*> nestedWalk;
    std::vector<Canvas*>& walk = m_Walking ? nestedWalk : m_Walk;
    // Read before the flag is set, so that only the outermost walk clears it. An inner walk that
    // cleared it would let the next one overwrite m_Walk while it is in use.
    const bool outer = !m_Walking;
    m_Walking = true;
    walk.assign(m_Canvases.begin(), m_Canvases.end());
    for (size_t i = 0; i < walk.size(); ++i)
    {
        Canvas* canvas = walk[i];
        // The pointer is only compared until it is found in the live list, so a canvas destroyed
        // by an earlier visit is never dereferenced. Canvases added during the walk wait for the
        // next one.
        if (std::find(m_Canvases.begin(), m_Canvases.end(), canvas) != m_Canvases.end())
            visit(*canvas);
    }
    walk.clear();
    if (outer)
        m_Walking = false;
}

void CanvasManager::UpdateCanvasRectTransforms()
{
    WalkCanvases([](Canvas& canvas) { canvas.UpdateCanvasRectTransform(false); });
}

void CanvasManager::UpdateCameraCanvasPlacement()
{
    WalkCanvases([](Canvas& canvas) {
        if (canvas.GetEffectiveRenderMode() == kRenderModeScreenSpaceCamera)
            canvas.UpdateCameraPlacement();
    });
}

void CanvasManager::SendWillRenderCanvases()
{
    if (void (*send)() = GetCanvasScriptHooks().sendWillRenderCanvases)
        send();
}

// The order starts at 0 for each pass and runs on through all canvases visited, so later canvases
// get higher values. World canvases are drawn with no particular camera, except in the script
// pass, which gives them the requested one and takes camera canvases only if that is their root
// camera.
void CanvasManager::EmitCanvases(Pass pass, Camera* only)
{
    SetGUIZTestMode(kGUIZTestLessEqual);
    uint16_t order = 0;
    WalkCanvases([&](Canvas& canvas) {
        const RenderMode mode = canvas.GetEffectiveRenderMode();
        if (pass == Pass::World && mode == kRenderModeWorldSpace)
            canvas.Draw(nullptr, order);
        else if (pass == Pass::Camera && mode == kRenderModeScreenSpaceCamera)
            canvas.Draw(canvas.GetRootCamera(), order);
        else if (pass == Pass::ScriptCamera &&
                 (mode == kRenderModeWorldSpace ||
                  (mode == kRenderModeScreenSpaceCamera && canvas.GetRootCamera() == only)))
            canvas.Draw(only, order);
    });
}

void CanvasManager::EmitWorldCanvases()
{
    EmitCanvases(Pass::World, nullptr);
}

void CanvasManager::EmitCameraCanvases()
{
    EmitCanvases(Pass::Camera, nullptr);
}

void CanvasManager::RenderForCamera(Camera& camera)
{
    EmitCanvases(Pass::ScriptCamera, &camera);
}

// Overlays are drawn directly, so the viewport is set here from the window rect, rounded to pixels
// and flipped to the target's y direction. The depth test is set to pass always, and EmitCanvases
// sets its own mode again at its start.
void CanvasManager::RenderOverlays()
{
    if (GfxDevice* device = CurrentGfxDevice())
    {
        const RectInt pixels = FlipRectToRenderTargetY(*device, RoundRectToIntRect(RenderManagerInstance().GetWindowRect()));
        device->SetViewport(pixels.x, pixels.y, pixels.width, pixels.height);
    }
    SetGUIZTestMode(kGUIZTestAlways);
    WalkCanvases([](Canvas& canvas) {
        if (canvas.GetEffectiveRenderMode() == kRenderModeScreenSpaceOverlay)
            canvas.DrawOverlayCanvas();
    });
}

// Being static, the hooks can be installed as plain function pointers and may be called before
// Create or after Destroy.
void CanvasManager::CanvasRectHook()
{
    if (s_Manager != nullptr)
        s_Manager->UpdateCanvasRectTransforms();
}

void CanvasManager::CameraPlacementHook()
{
    if (s_Manager != nullptr)
        s_Manager->UpdateCameraCanvasPlacement();
}

void CanvasManager::WillRenderHook()
{
    if (s_Manager != nullptr)
        s_Manager->SendWillRenderCanvases();
}

void CanvasManager::WorldCanvasHook()
{
    if (s_Manager != nullptr)
        s_Manager->EmitWorldCanvases();
}

void CanvasManager::CameraCanvasHook()
{
    if (s_Manager != nullptr)
        s_Manager->EmitCameraCanvases();
}

void CanvasManager::OverlayRenderHook()
{
    if (s_Manager != nullptr)
        s_Manager->RenderOverlays();
}
