/*
 * Keeps canvases in a tree and sizes, scales and places the root of each tree for the screen or
 * its camera. A live canvas is listed either by the manager (a root, or one that overrides
 * sorting) or by its parent's nested list, and the methods that change the parent or the override
 * flag move it between the two. Render mode, camera and scale factor are read from the root, so a
 * nested canvas follows its root. Changes reach the renderers through dirty flags and hierarchy
 * messages. Message handlers may destroy the canvas, which is why its instance ID is taken
 * beforehand and looked up again before members are touched.
 */
#include "Runtime/UICanvas/Canvas.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/TagManager.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UICanvas/CanvasGroup.h"
#include "Runtime/UICanvas/CanvasManager.h"
#include "Runtime/UICanvas/RectTransform.h"

#include <algorithm>
#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(Canvas)

namespace
{
constexpr float kMinScaleFactor = 0.0001f;
constexpr float kMinStoredScaleFactor = 0.001f;

// The message carries the mask of transform changes as its integer, matching the parameter type
// given at registration.
void OnCanvasTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Canvas*>(receiver)->OnTransformChanged(uint32_t(data.data));
}

void OnCanvasHierarchyChangedMessage(Object* receiver, int, MessageData&)
{
    static_cast<Canvas*>(receiver)->OnCanvasHierarchyChanged();
}

void InitializeCanvasClass()
{
    if (MessageRegistry* registry = MessageRegistry::Get())
    {
        registry->RegisterHandler(Canvas::kClassID, kMsgOnTransformChanged, &OnCanvasTransformChanged,
                                  kMessageParameterInteger);
        registry->RegisterHandler(Canvas::kClassID, kMsgOnCanvasHierarchyChanged, &OnCanvasHierarchyChangedMessage, 0);
    }
    CanvasManager::Create();
}

void CleanupCanvasClass()
{
    CanvasManager::Destroy();
}

// The material lives for the run: kept by ID (so a material destroyed anyway is made again) and by
// pointer, so that the run's end does not count it as lost.
struct DefaultMaterialSlot
{
    int32_t instanceID = 0;
    Material* kept = nullptr;
};

// Answers the slot's material while its ID still resolves, and otherwise makes a new one. When the
// mapper or the shader is missing the slot stays as it was, so the next call tries again.
Material* DefaultMaterial(DefaultMaterialSlot& slot, const char* shaderName, const char* materialName)
{
    if (Material* known = ResolveInstanceIDAs<Material>(slot.instanceID))
        return known;
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterialForShader(shader, kHideAndDontSave);
    material->SetName(materialName);
    slot.instanceID = material->GetInstanceID();
    slot.kept = material;
    return material;
}

// Does nothing when the canvas is not in the list, so callers need not check first.
void RemoveFirst(std::vector<Canvas*>& canvases, Canvas* canvas)
{
    auto found = std::find(canvases.begin(), canvases.end(), canvas);
    if (found != canvases.end())
        canvases.erase(found);
}
} // namespace

CanvasScreenHooks& GetCanvasScreenHooks()
{
    static CanvasScreenHooks hooks;
    return hooks;
}

// A hook, when set, takes precedence over the window's rectangle; the height works the same way.
float CanvasScreenWidth()
{
    if (int (*width)() = GetCanvasScreenHooks().screenWidth)
        return float(width());
    return RenderManagerInstance().GetWindowRect().width;
}

float CanvasScreenHeight()
{
    if (int (*height)() = GetCanvasScreenHooks().screenHeight)
        return float(height());
    return RenderManagerInstance().GetWindowRect().height;
}

Material* GetDefaultUIMaterial()
{
    static DefaultMaterialSlot s_Slot;
    return DefaultMaterial(s_Slot, "UI/Default", "Default UI Material");
}

Material* GetDefaultTextMaterial()
{
    static DefaultMaterialSlot s_Slot;
    return DefaultMaterial(s_Slot, "UI/Default Font", "Default Text Material");
}

Canvas::Canvas(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
}

Canvas::~Canvas()
{
    // A canvas deleted while it still holds a place (deleted without leaving the manager first)
    // leaves it here, so that no list keeps its address; so does its queue of renderers.
    CanvasManager* manager = GetCanvasManager();
    if (manager != nullptr)
        manager->RemoveCanvas(this);
    if (m_ParentCanvas != nullptr)
    {
        RemoveFirst(m_ParentCanvas->m_NestedCanvases, this);
        m_ParentCanvas->m_RenderData.listDirty = true;
    }
    // The nested canvases outlive this one: their parent pointer is cleared before the address
    // dies, and the live ones become roots in the manager's list.
    for (Canvas* nested : m_NestedCanvases)
    {
        nested->m_ParentCanvas = nullptr;
        if (manager != nullptr && nested->IsAddedToManager())
            manager->AddCanvas(nested);
    }
    CanvasBatchBuilder::ClearBatchMeshes(m_Batches);
    CanvasRenderData::Release(m_RenderData);
}

// The scale factor is not among the transferred members, and neither is m_SortingLayerValue, which
// AfterLoad derives from the sorting layer's ID.
template <class TransferFunction>
void Canvas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera", 0x800);
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Canvas)

Canvas& Canvas::GetRootCanvas()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

const Canvas& Canvas::GetRootCanvas() const
{
    return const_cast<Canvas*>(this)->GetRootCanvas();
}

// The nearest canvas, starting with this one, that overrides sorting; the root when none does,
// whatever the root's own flag says.
Canvas& Canvas::GetSortingCanvas()
{
    Canvas* canvas = this;
    while (!canvas->m_OverrideSorting && canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

Camera* Canvas::GetRootCamera() const
{
    return GetRootCanvas().m_Camera.Resolve();
}

// A root set to use a camera that does not resolve counts as overlay, so callers of this method
// need no case for a missing camera. A nested canvas's own m_RenderMode has no say.
RenderMode Canvas::GetEffectiveRenderMode() const
{
    const Canvas& root = GetRootCanvas();
    if (root.m_RenderMode == kRenderModeScreenSpaceCamera && root.m_Camera.Resolve() == nullptr)
        return kRenderModeScreenSpaceOverlay;
    return RenderMode(root.m_RenderMode);
}

// Stops at the first canvas that overrides the setting or at the root, whose value counts even
// without the override flag.
bool Canvas::GetInheritedPixelPerfect() const
{
    const Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverridePixelPerfect)
        canvas = canvas->m_ParentCanvas;
    return canvas->m_PixelPerfect;
}

void Canvas::SetBoundsDirtyUpwards()
{
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
        canvas->m_BoundsDirty = true;
}

Matrix4x4f Canvas::GetRootWorldToLocal() const
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    if (Transform* transform = GetRootCanvas().QueryComponent<Transform>())
        transform->GetWorldToLocalMatrix(matrix);
    return matrix;
}

Matrix4x4f Canvas::GetRootLocalToWorld() const
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    if (Transform* transform = GetRootCanvas().QueryComponent<Transform>())
        transform->GetLocalToWorldMatrix(matrix);
    return matrix;
}

// Multiplies the group alphas of the canvas chain, one canvas's stretch at a time. With 0.5 on the
// own stretch and 0.8 inherited the result is 0.4; when a group on the own stretch ignores its
// parents, it is 0.5.
float Canvas::GetCanvasGroupAlpha() const
{
    float inherited = 1.0f;
    const Transform* stop = nullptr;
    if (m_ParentCanvas != nullptr)
    {
        // The parent's call covers the groups from its transform upwards, so that transform is
        // passed as the stop to keep them from being counted twice.
        inherited = m_ParentCanvas->GetCanvasGroupAlpha();
        stop = m_ParentCanvas->QueryComponent<Transform>();
    }
    Transform* own = QueryComponent<Transform>();
    if (own == nullptr)
        return inherited;
    bool ignoresParents = false;
    const float alpha = MultiplyCanvasGroupAlphas(own, stop, &ignoresParents);
    return ignoresParents ? alpha : alpha * inherited;
}

// Finds the nearest live canvas above and moves this one to the list that goes with it. Calling it
// again without a change in the hierarchy has no effect, as an unchanged parent returns early.
void Canvas::UpdateParentCanvas()
{
    Canvas* found = nullptr;
    Transform* own = QueryComponent<Transform>();
    // The search starts at the parent transform so that the canvas does not find itself. A
    // candidate that is not live is passed over by going on from above its transform.
    for (Transform* t = own != nullptr ? own->GetParent() : nullptr; t != nullptr;)
    {
        GameObject* gameObject = t->GetGameObjectPtr();
        Canvas* candidate = gameObject != nullptr
                                ? static_cast<Canvas*>(FindComponentInParents(*gameObject, Canvas::kClassID))
                                : nullptr;
        if (candidate == nullptr)
            break;
        if (candidate->IsAddedToManager())
        {
            found = candidate;
            break;
        }
        Transform* candidateTransform = candidate->QueryComponent<Transform>();
        t = candidateTransform != nullptr ? candidateTransform->GetParent() : nullptr;
    }
    if (found == m_ParentCanvas || found == this)
        return;

    // The old chain is marked while m_ParentCanvas still leads to it; after the switch its bounds
    // could no longer be reached from here.
    if (m_ParentCanvas != nullptr)
        SetBoundsDirtyUpwards();
    if (found != nullptr)
        found->SetBoundsDirtyUpwards();
    // Must run before m_ParentCanvas changes, because the old parent tells which list holds this
    // canvas.
    LeaveParentCanvasPlace();
    // A canvas that overrides sorting is listed by the manager yet still gets its parent below, so
    // that camera, scale and alpha go on coming from the tree above.
    if (found == nullptr || m_OverrideSorting)
    {
        if (CanvasManager* manager = GetCanvasManager())
            manager->AddCanvas(this);
    }
    else
    {
        found->m_NestedCanvases.push_back(this);
        found->m_RenderData.listDirty = true;
    }
    m_ParentCanvas = found;
}

// Leaves the manager's list or the parent's nested list, whichever holds this canvas.
void Canvas::LeaveParentCanvasPlace()
{
    // The same condition that UpdateParentCanvas uses to choose the list. It holds only while
    // m_OverrideSorting is what it was when the canvas was placed; CheckConsistency moves the
    // canvas after the flag has changed.
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (CanvasManager* manager = GetCanvasManager())
            manager->RemoveCanvas(this);
    }
    else
    {
        RemoveFirst(m_ParentCanvas->m_NestedCanvases, this);
        m_ParentCanvas->m_RenderData.listDirty = true;
    }
}

void Canvas::OnTransformChanged(uint32_t mask)
{
    if (!IsAddedToManager())
        return;
    // Read before the parent update, since afterwards this may point to a destroyed object and
    // even GetInstanceID would be out of bounds.
    const int32_t id = GetInstanceID();
    if ((mask & kParentingChanged) != 0)
        UpdateParentCanvas();
    if (Object::FindByInstanceIDLocked(id) != this)
        return;
    if ((mask & kSiblingOrderChanged) != 0 && m_ParentCanvas != nullptr)
        m_ParentCanvas->m_RenderData.listDirty = true;
    // Taken after the parent update, because a new parent can mean another root, and the matrix is
    // the root's even for a nested canvas.
    m_RenderData.canvasMatrix = GetRootWorldToLocal();
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->m_RenderData.batchesDirty = true;
}

void Canvas::OnCanvasHierarchyChanged()
{
    if (IsAddedToManager())
        UpdateParentCanvas();
}

// Handlers on the whole hierarchy run inside this call, so a caller that uses the canvas
// afterwards has to look it up by ID again.
void Canvas::BroadcastDimensionsChange()
{
    if (Transform* transform = QueryComponent<Transform>())
    {
        MessageData data{0, 0, nullptr};
        transform->BroadcastMessageToHierarchy(kMsgOnRectTransformDimensionsChange, data);
    }
}

// Drives the rect of a root canvas that is not in world space, then visits the nested canvases,
// which skip the first part because they have a parent. The size is set in canvas units and the
// scale turns these back into pixels or world units.
void Canvas::UpdateCanvasRectTransform(bool placeInFrontOfCamera)
{
    RectTransform* rect = QueryComponent<RectTransform>();
    if (rect != nullptr && m_RenderMode != kRenderModeWorldSpace && m_ParentCanvas == nullptr)
    {
        const int32_t id = GetInstanceID();
        rect->SetAnchorMin(Vector2f(0, 0));
        rect->SetAnchorMax(Vector2f(0, 0));
        rect->SetPivot(Vector2f(0.5f, 0.5f));
        // The setters above may have run handlers: go on only if both the canvas and the very same
        // RectTransform are still there.
        if (Object::FindByInstanceIDLocked(id) != this || QueryComponent<RectTransform>() != rect)
            return;
        const RenderMode mode = GetEffectiveRenderMode();
        const float s = m_ScaleFactor;
        float w = 0.0f, h = 0.0f, k = s;
        Camera* camera = mode == kRenderModeScreenSpaceCamera ? m_Camera.Resolve() : nullptr;
        if (camera != nullptr)
        {
            const Rectf pixels = camera->ComputePixelRect();
            w = pixels.width;
            h = pixels.height;
            float unitsPerPixel = 1.0f;
            // With no usable height the factor stays 1, which avoids a division by zero.
            if (h != 0.0f && !std::isnan(h))
            {
                // World units per pixel. Orthographic: size 5 and 1000 pixels of height give 2 * 5
                // / 1000 = 0.01. Perspective: the visible height at the plane distance is divided
                // by the pixels, so 60 degrees, distance 100 and 1080 pixels give 2 * 100 *
                // tan(30) / 1080, about 0.107.
                if (camera->GetOrthographic())
                    unitsPerPixel = 2.0f * camera->GetOrthographicSize() / h;
                else
                    unitsPerPixel = float(2.0 * double(m_PlaneDistance) *
                                          std::tan(double(camera->GetFieldOfView() * 0.5f / 360.0f * 2.0f *
                                                          3.1415927f)) /
                                          double(h));
            }
            k = unitsPerPixel * s;
        }
        else
        {
            w = CanvasScreenWidth();
            h = CanvasScreenHeight();
        }
        // 1920 x 1080 pixels at scale factor 2 give a canvas of 960 x 540 units, which the scale
        // below brings back to the full area. SetScaleFactor and CheckConsistency both keep the
        // factor above zero.
        const Vector2f size(w / s, h / s);
        const Vector2f stored = rect->GetSizeDelta();
        if (size.x != stored.x || size.y != stored.y)
            rect->SetSizeDelta(size);
        if (Object::FindByInstanceIDLocked(id) != this || QueryComponent<RectTransform>() != rect)
            return;
        uint32_t mask = 0;
        const Vector3f scale = rect->GetLocalScale();
        if (scale.x != k || scale.y != k || scale.z != k)
        {
            // Scale, position and rotation are written without notice and gathered in the mask, so
            // that the hierarchy hears of them in a single message at the end.
            rect->SetLocalScaleWithoutNotify(Vector3f(k, k, k));
            rect->AddPendingChanges(kScaleChanged);
            rect->RecomputeScaleKind();
            mask = kScaleChanged;
        }
        if (camera != nullptr)
        {
            // With false the size and scale still follow the camera, but position and rotation are
            // left alone.
            if (placeInFrontOfCamera)
                PlaceInFrontOfCamera(mask);
        }
        else
        {
            // Anchors at 0 and a centred pivot mean that half the size puts the lower left corner
            // on the anchor point: (960, 540) for 1920 x 1080.
            rect->SetAnchoredPosition(Vector2f(w * 0.5f, h * 0.5f));
            if (Object::FindByInstanceIDLocked(id) != this || QueryComponent<RectTransform>() != rect)
                return;
            const Quaternionf rotation = rect->GetRotation();
            if (!(rotation.x == 0 && rotation.y == 0 && rotation.z == 0 && rotation.w == 1))
            {
                rect->SetRotationWithoutNotify(Quaternionf(0, 0, 0, 1));
                mask |= kRotationChanged;
            }
        }
        if (mask != 0)
        {
            rect->SendTransformChanged(mask);
            if (Object::FindByInstanceIDLocked(id) != this)
                return;
        }
    }
    // Nested canvases may go away while a handler runs: walk a copy, checking each.
    const std::vector<Canvas*> nested = m_NestedCanvases;
    // The membership test comes before the pointer is used, as a canvas missing from the live list
    // may already be destroyed.
    for (Canvas* canvas : nested)
        if (std::find(m_NestedCanvases.begin(), m_NestedCanvases.end(), canvas) != m_NestedCanvases.end())
            canvas->UpdateCanvasRectTransform(true);
}

// Moves the canvas to m_PlaneDistance along the camera's view direction and gives it the camera's
// rotation. It sends nothing itself: it adds the changed bits to the mask, and the caller must
// send them.
void Canvas::PlaceInFrontOfCamera(uint32_t& mask)
{
    if (m_ParentCanvas != nullptr || GetEffectiveRenderMode() != kRenderModeScreenSpaceCamera)
        return;
    Camera* camera = m_Camera.Resolve();
    Transform* own = QueryComponent<Transform>();
    Transform* cameraTransform = camera != nullptr ? camera->QueryComponent<Transform>() : nullptr;
    if (own == nullptr || cameraTransform == nullptr)
        return;
    // A camera inside its own canvas would chase itself.
    if (cameraTransform == own || cameraTransform->IsChildOf(*own))
        return;
    Vector3f p;
    Quaternionf q;
    cameraTransform->GetPositionAndRotation(p, q);
    const float d = m_PlaneDistance;
    // The bracketed vector is the forward axis (0, 0, 1) turned by q. For an unrotated camera it
    // stays (0, 0, 1), so the target is p + (0, 0, d).
    const Vector3f target = p + d * Vector3f(2.0f * (q.x * q.z + q.y * q.w), 2.0f * (q.y * q.z - q.x * q.w),
                                             1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    if (own->GetPosition() != target)
    {
        own->SetPositionWithoutNotify(target);
        mask |= kPositionChanged;
    }
    const Quaternionf rotation = own->GetRotation();
    if (rotation.x != q.x || rotation.y != q.y || rotation.z != q.z || rotation.w != q.w)
    {
        own->SetRotationWithoutNotify(q);
        mask |= kRotationChanged;
    }
}

// Follows a camera without recomputing size or scale. The message goes out only when position or
// rotation really changed.
void Canvas::UpdateCameraPlacement()
{
    uint32_t mask = 0;
    PlaceInFrontOfCamera(mask);
    if (mask != 0)
        if (Transform* own = QueryComponent<Transform>())
            own->SendTransformChanged(mask);
}

// Applies to the root even when called on a nested canvas. Values below 0.0001, zero and negatives
// included, are raised to it; NaN and an unchanged value are ignored.
void Canvas::SetScaleFactor(float value)
{
    Canvas& root = GetRootCanvas();
    const float v = std::max(kMinScaleFactor, value);
    if (std::isnan(value) || v == root.m_ScaleFactor)
        return;
    root.m_ScaleFactor = v;
    const int32_t id = root.GetInstanceID();
    // The rect is brought up to date first, so that handlers of the dimensions message see the new
    // size. The root may be gone by then, hence the lookup in between.
    root.UpdateCanvasRectTransform(true);
    if (Object::FindByInstanceIDLocked(id) == &root)
        root.BroadcastDimensionsChange();
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    // A NaN would turn every sprite's geometry NaN: ignored, as the scale factor's setter does.
    if (std::isnan(value))
        return;
    Canvas& root = GetRootCanvas();
    const float v = std::max(kMinScaleFactor, value);
    if (v == root.m_ReferencePixelsPerUnit)
        return;
    root.m_ReferencePixelsPerUnit = v;
    // The rect does not depend on this value, so the message alone is enough.
    root.BroadcastDimensionsChange();
}

void Canvas::AfterLoad(int mode)
{
    const int32_t id = GetInstanceID();
    Super::AfterLoad(mode);
    if (Object::FindByInstanceIDLocked(id) != this)
        return;
    m_RenderData.MarkDirty();
    // Mode 0 has none of the bits tested further down, so a single call does either this layout or
    // the sorting layer lookup, never both.
    if (IsAddedToManager() && mode == 0)
    {
        UpdateCanvasRectTransform(true);
        if (Object::FindByInstanceIDLocked(id) != this)
            return;
        BroadcastDimensionsChange();
        if (Object::FindByInstanceIDLocked(id) != this)
            return;
    }
    if ((mode & (0x1 | 0x4 | 0x8)) != 0)
        m_SortingLayerValue = int16_t(TagManager::SortingLayerValueFromUniqueID(m_SortingLayerID));
}

// Restores what the other methods rely on after members were written directly: a usable scale
// factor, and a place in the list that fits m_OverrideSorting.
void Canvas::CheckConsistency()
{
    Super::CheckConsistency();
    // This floor is higher than the setter's: a factor of 0.0005 set through SetScaleFactor
    // becomes 0.001 here.
    m_ScaleFactor = std::max(kMinStoredScaleFactor, m_ScaleFactor);
    // A root needs no move, as the manager lists it whatever the flag says.
    if (m_ParentCanvas != nullptr && IsAddedToManager())
    {
        std::vector<Canvas*>& siblings = m_ParentCanvas->m_NestedCanvases;
        const bool listed = std::find(siblings.begin(), siblings.end(), this) != siblings.end();
        // Being listed by the parent while overriding sorting shows that the flag was switched on
        // since the canvas was placed; the branch below handles the opposite switch.
        if (listed && m_OverrideSorting)
        {
            RemoveFirst(siblings, this);
            m_ParentCanvas->m_RenderData.listDirty = true;
            if (CanvasManager* manager = GetCanvasManager())
            manager->AddCanvas(this);
        }
        else if (!listed && !m_OverrideSorting)
        {
            siblings.push_back(this);
            m_ParentCanvas->m_RenderData.listDirty = true;
            if (CanvasManager* manager = GetCanvasManager())
            manager->RemoveCanvas(this);
        }
    }
    if (GetEffectiveRenderMode() == kRenderModeScreenSpaceOverlay)
        if (CanvasManager* manager = GetCanvasManager())
            manager->SortCanvases();
}

// The canvas enters the manager's list first, as one without a parent. The broadcast then makes
// live canvases in the hierarchy search for their parent again, which can move them into a nested
// list.
void Canvas::AddToManager()
{
    const int32_t id = GetInstanceID();
    if (CanvasManager* manager = GetCanvasManager())
            manager->AddCanvas(this);
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->QueryComponent<Transform>())
        {
            MessageData data{0, 0, nullptr};
            transform->BroadcastMessageToHierarchy(kMsgOnCanvasHierarchyChanged, data);
        }
    if (Object::FindByInstanceIDLocked(id) != this)
        return;
    // Computed after the broadcast, since the root may have changed during it.
    m_RenderData.canvasMatrix = GetRootWorldToLocal();
    m_RenderData.MarkDirty();
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->m_RenderData.MarkDirty();
}

void Canvas::RemoveFromManager()
{
    const int32_t id = GetInstanceID();
    // Comes first, while m_ParentCanvas and the override flag still tell which list to leave.
    LeaveParentCanvasPlace();
    // Queued renderers of a canvas that is not live are never processed: drop the entry, so that
    // nothing keeps pointers into this canvas's renderers.
    if (CanvasManager* manager = GetCanvasManager())
        manager->EraseDirtyEntry(this);
    // The nested canvases look for a new place while this one is no longer live.
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->QueryComponent<Transform>())
        {
            MessageData data{0, 0, nullptr};
            transform->BroadcastMessageToHierarchy(kMsgOnCanvasHierarchyChanged, data);
        }
    if (Object::FindByInstanceIDLocked(id) != this)
        return;
    m_ParentCanvas = nullptr;
    // Nested canvases that did not find a new place (no live canvas above) join the manager.
    const std::vector<Canvas*> orphans = m_NestedCanvases;
    // Emptied before the orphans are handed on. Entries whose parent is no longer this canvas have
    // found their place during the broadcast and are skipped.
    m_NestedCanvases.clear();
    for (Canvas* orphan : orphans)
        if (orphan->m_ParentCanvas == this)
        {
            orphan->m_ParentCanvas = nullptr;
            if (CanvasManager* manager = GetCanvasManager())
            manager->AddCanvas(orphan);
        }
    CanvasBatchBuilder::ClearBatchMeshes(m_Batches);
    CanvasRenderData::Release(m_RenderData);
}

void RegisterClassCallbacks_Canvas()
{
    RegisterClassCallbacks(Canvas::kClassID, &Canvas::RegisterClass, &InitializeCanvasClass, nullptr,
                           &CleanupCanvasClass);
}

// Stores the reference only: size and placement follow when UpdateCanvasRectTransform or
// UpdateCameraPlacement next runs. On a nested canvas it does not affect GetRootCamera, which
// reads the root's camera.
void Canvas::SetCamera(Camera* camera)
{
    m_Camera = PPtr<Camera>(camera);
}
