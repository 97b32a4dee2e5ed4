/*
 * Draws the listed GUI elements for a camera and finds the topmost one under a screen point.
 * InitializeClass creates the element list and sets the hook through which a camera render reaches
 * RenderGUIElements, and CleanupClass takes both away. Drawing applies the queued list changes,
 * sorts by depth and draws in that order; HitTest walks the same list without applying the queue.
 * Both hold elements by instance ID across calls that may run callbacks, and resolve the IDs again
 * afterwards.
 */
#include "Runtime/Text/GUILayer.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/Text/GUIElement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

OVRIN_IMPLEMENT_OBJECT_CLASS(GUILayer)

namespace
{
constexpr int kIgnoreRaycastLayer = 2;

// The component of exactly class Camera on the layer's game object.
Camera* CameraOf(const GUILayer& layer)
{
    GameObject* gameObject = layer.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Camera*>(gameObject->FindComponentOfClassID(Camera::kClassID)) : nullptr;
}

bool OnLayer(const GUIElement& element, uint32_t mask)
{
    const GameObject* gameObject = element.GetGameObjectPtr();
    // Layer n is bit n of the mask, so layer 5 tests 0x20. The range check comes first because
    // shifting a 32-bit value by 32 or more is undefined.
    return gameObject != nullptr && gameObject->GetLayer() < 32 && (mask & (1u << gameObject->GetLayer())) != 0;
}
} // namespace

void GUILayer::InitializeClass()
{
    CreateGUIElementList();
    GetRenderingHooks().renderGUILayer = [](Camera& camera) {
        GameObject* gameObject = camera.GetGameObjectPtr();
        auto* layer =
            gameObject != nullptr ? static_cast<GUILayer*>(gameObject->FindComponentOfClassID(kClassID)) : nullptr;
        if (layer != nullptr && layer->GetEnabled())
            layer->RenderGUIElements();
    };
}

void GUILayer::CleanupClass()
{
    // The hook goes first, so no camera render is sent here once the list is gone.
    GetRenderingHooks().renderGUILayer = nullptr;
    DestroyGUIElementList();
}

void GUILayer::RenderGUIElements()
{
    GUIElementList* list = GetGUIElementList();
    if (list == nullptr)
        return;
    list->ApplyPendingCommands();
    if (list->elements.empty())
        return;
    // By ID: a draw may run callbacks (a font texture rebuild's notice) that destroy later elements.
    struct Entry
    {
        int32_t id;
        float depth;
    };
    std::vector<Entry> sorted;
    sorted.reserve(list->elements.size());
    for (int32_t id : list->elements)
        if (const GUIElement* element = ResolveInstanceIDAs<GUIElement>(id))
        {
            // NaN depths sort first, keeping the order strict.
            const float depth = element->GetDepth();
            sorted.push_back(Entry{id, std::isnan(depth) ? -std::numeric_limits<float>::infinity() : depth});
        }
    std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.depth < b.depth; });
    Camera* camera = CameraOf(*this);
    if (camera == nullptr)
        return;
    // Mask and rectangle are copied before the loop, which then does not touch the camera again,
    // as a draw may destroy it.
    const uint32_t mask = camera->GetCullingMask();
    const Rectf cameraRect = camera->ComputePixelRect(true);
    const int32_t layerID = GetInstanceID();
    for (const Entry& entry : sorted)
    {
        GUIElement* element = ResolveInstanceIDAs<GUIElement>(entry.id);
        if (element != nullptr && OnLayer(*element, mask))
            element->RenderGUIElement(cameraRect);
        // A draw may run callbacks that destroy this layer or the camera.
        if (ResolveInstanceIDAs<GUILayer>(layerID) == nullptr)
            return;
    }
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPosition)
{
    Camera* camera = CameraOf(*this);
    GUIElementList* list = GetGUIElementList();
    if (camera == nullptr || list == nullptr)
        return nullptr;
    const Vector3f viewport =
        camera->ScreenToViewportPoint(Vector3f(screenPosition.x, screenPosition.y, camera->GetNear()));
    // Written as a negated in-range test so that NaN coordinates also return null.
    if (!(viewport.x >= 0.0f && viewport.x < 1.0f && viewport.y >= 0.0f && viewport.y < 1.0f))
        return nullptr;
    const Rectf cameraRect = camera->ComputePixelRect(true);
    const Rectf window = RenderManagerInstance().GetWindowRect();
    // Viewport fractions become window pixels: 0.25 across a window 800 wide is 200.
    const Vector2f point(viewport.x * window.width, viewport.y * window.height);
    const uint32_t mask = camera->GetCullingMask() & ~(1u << kIgnoreRaycastLayer);
    // The top one by ID: measuring a text may run callbacks that destroy elements.
    int32_t topID = 0;
    float topDepth = -std::numeric_limits<float>::infinity();
    // List changes made by callbacks wait in the queue, so they do not alter the set while it is
    // walked.
    for (int32_t id : list->elements)
    {
        GUIElement* element = ResolveInstanceIDAs<GUIElement>(id);
        if (element == nullptr || !OnLayer(*element, mask) || !element->HitTest(point, cameraRect))
            continue;
        element = ResolveInstanceIDAs<GUIElement>(id);
        if (element == nullptr)
            continue;
        const float depth = element->GetDepth();
        // The set runs in ascending ID order and the comparison is strict, so of two elements at
        // depth 3 the lower ID wins. NaN is never greater, so an element without a transform
        // cannot win.
        if (depth > topDepth)
        {
            topID = id;
            topDepth = depth;
        }
    }
    return ResolveInstanceIDAs<GUIElement>(topID);
}

void AddClassCallbacks_GUILayer()
{
    RegisterClassCallbacks(GUILayer::kClassID, &GUILayer::RegisterClass, &GUILayer::InitializeClass, nullptr,
                           &GUILayer::CleanupClass);
}
