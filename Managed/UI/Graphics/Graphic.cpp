/*
 * Turns a visible element into vertices and a material on its canvas renderer, and keeps a set of
 * registered graphics per canvas. A change sets a dirty flag and queues the graphic; at the
 * PreRender stage RebuildBody fills a pooled vertex list, lets vertex modifiers edit it, uploads
 * it, and then resolves the material. Layout changes go to LayoutRebuilder instead of that queue.
 * The dirty methods do nothing while the graphic is inactive, so enabling it caches the canvas,
 * registers the graphic and marks everything again. Colour fades bypass the rebuild and write to
 * the renderer directly.
 */
#include "Managed/UI/Graphics/Graphic.tav.h"

#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Math/Color32.h"
#include "Managed/Engine/Rendering/Texture.tav.h"
#include "Managed/UI/Graphics/ColorTween.h"
#include "Managed/UI/Layout/LayoutCore.h"
#include "Managed/UI/Layout/PooledComponents.h"
#include "Managed/UI/Utility/IndexedSet.h"
#include "Managed/UI/Utility/ObjectPool.h"
#include "Managed/UI/Utility/SetPropertyUtility.tav.h"

namespace ovrinengine::ui
{
using tavrec::vm::As;
using tavrec::vm::ListOf;
using tavrec::vm::Ref;
using coroutinetween::ColorTween;
using coroutinetween::ColorTweenMode;
using GraphicSet = collections::IndexedSet<Ref<Graphic>>;

namespace
{
// Vertex lists start with room for a few quads of text, so a rebuild allocates nothing once warm.
constexpr int32_t kVertexListCapacity = 300;

// A pooled vertex list, given back however the rebuild ends. Only ever a local, as PooledComponents:
// the collector scans the stack that holds it, so neither reference needs a root (whose making
// takes the collector's lock, twice for every graphic rebuilt).
struct PooledVertices
{
    explicit PooledVertices(ObjectPool<ListOf<UIVertex>>* from)
        : pool(from), list(from->Get())
    {
    }
    ~PooledVertices() { pool->Release(list); }
    // A copy would release the same list a second time, and two later rebuilds could then share
    // it.
    PooledVertices(const PooledVertices&) = delete;
    PooledVertices& operator=(const PooledVertices&) = delete;
    // Makes the stack-only rule a compile error to break: on the native heap these references
    // would be out of reach of the collector's stack scan.
    static void* operator new(size_t) = delete;
    static void* operator new[](size_t) = delete;

    Ref<ObjectPool<ListOf<UIVertex>>> pool; // managed-pointer-lint: allowed (a stack-only scope, as above)
    ListOf<UIVertex> list;                  // managed-pointer-lint: allowed (a stack-only scope, as above)
};

Ref<ICanvasElement> AsElement(Graphic* graphic)
{
    // Queueing and unqueueing both convert through here, so the registry is given the same
    // interface reference for the same graphic.
    return Ref<ICanvasElement>(static_cast<ICanvasElement*>(graphic));
}

// Queued for the PreRender stage, then the mark's listeners told.
void QueueForGraphicRebuild(Graphic* graphic, Ref<events::OvrinAction> listeners)
{
    // Queued before the listeners run, so a listener that looks at the registry finds the graphic
    // already there.
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(AsElement(graphic));
    if (listeners.Get() != nullptr)
        listeners->Invoke();
}
}

void Graphic::StaticCtorBody()
{
    using ListAction = events::OvrinAction1<ListOf<UIVertex>>;
    // One hook makes room in a list and the other empties it, so vertices of one graphic do not
    // leak into the next one's rebuild.
    s_VboPool->SetActions(ListAction::New<&Graphic::GrowVertexList>(), ListAction::New<&Graphic::ClearVertexList>());
}

void Graphic::GrowVertexListBody(ListOf<UIVertex> list)
{
    // At four vertices a quad, 300 entries hold 75 quads.
    list->SetInitialCapacity(kVertexListCapacity); // released lists come back empty
}

void Graphic::ClearVertexListBody(ListOf<UIVertex> list)
{
    list->Clear();
}

void Graphic::CtorBody()
{
    // CrossFadeColorInternal uses the runner without a null test, so it has to exist from
    // construction on.
    m_ColorTweenRunner = tavrec::vm::New<coroutinetween::TweenRunner<ColorTween>>();
    m_ColorTweenRunner->Init(this);
}

Ref<Material> Graphic::get_defaultGraphicMaterial()
{
    // The shared material is fetched on first use. The engine's truth test is used rather than a
    // null comparison, so a cached material that stops passing it is fetched again.
    if (!Object::op_Implicit(Ref<Material>(Statics()->s_DefaultUI)))
        s_DefaultUI = Canvas::GetDefaultCanvasMaterial();
    return s_DefaultUI;
}

Color Graphic::get_color() { return m_Color; }

void Graphic::set_color(Color value)
{
    // The colour is baked into each vertex by OnFillVBOBody, so a real change needs new geometry
    // but neither a new material nor a new layout.
    if (SetPropertyUtility::SetColor(m_Color, value))
        SetVerticesDirty();
}

int32_t Graphic::get_depth()
{
    // Needs a CanvasRenderer on the game object; its absence is not handled here.
    return get_canvasRenderer()->get_absoluteDepth();
}

Ref<RectTransform> Graphic::get_rectTransform()
{
    // Looked up once and then kept for the life of the component, as the cache is tested for null
    // alone.
    if (m_RectTransform.Get() == nullptr)
        m_RectTransform = ComponentAs<RectTransform>(GetComponent(TypeObjectOf<RectTransform>()).Get());
    return m_RectTransform;
}

Ref<Canvas> Graphic::get_canvas()
{
    // The cache is tested on each call, and the search up the hierarchy is repeated only when the
    // stored canvas no longer passes.
    if (!Object::op_Implicit(m_Canvas))
        CacheCanvas();
    return m_Canvas;
}

Ref<CanvasRenderer> Graphic::get_canvasRenderer()
{
    if (!Object::op_Implicit(m_CanvasRender))
        m_CanvasRender = ComponentAs<CanvasRenderer>(GetComponent(TypeObjectOf<CanvasRenderer>()).Get());
    return m_CanvasRender;
}

void Graphic::CacheCanvas()
{
    // Nearest first, on game objects active in the hierarchy only.
    for (Ref<Transform> place = get_transform(); Object::op_Implicit(place); place = place->get_parent())
    {
        // An inactive object is passed over, but the walk still goes on to its parents.
        if (!place->get_gameObject()->get_activeInHierarchy())
            continue;
        Ref<Canvas> found = ComponentAs<Canvas>(place->GetComponent(TypeObjectOf<Canvas>()).Get());
        if (Object::op_Implicit(found))
        {
            m_Canvas = found;
            return;
        }
    }
}

void Graphic::SendGraphicEnabledDisabled()
{
    // Gathers the listeners on this game object, so sibling components hear of both enabling and
    // disabling.
    PooledComponents<IGraphicEnabledDisabled> listeners(this);
    for (int32_t i = 0; i < listeners.Count(); ++i)
    {
        Ref<IGraphicEnabledDisabled> listener = listeners.At(i);
        if (listener.Get() != nullptr)
            listener->OnSiblingGraphicEnabledDisabled();
    }
}

void Graphic::OnEnableBody()
{
    // The canvas must be found before registering, because registration ignores a canvas that
    // fails the truth test.
    CacheCanvas();
    GraphicRegistry::RegisterGraphicForCanvas(m_Canvas, this);
    // One white texture shared by all graphics. It is fetched before the first rebuild of this
    // graphic, where get_mainTextureBody hands it to the renderer.
    if (!Object::op_Implicit(Ref<Texture2D>(Statics()->s_WhiteTexture)))
        s_WhiteTexture = Texture2D::get_whiteTexture();
    SetAllDirty();
    SendGraphicEnabledDisabled();
}

void Graphic::OnDisableBody()
{
    // Uses the cached canvas instead of searching again, so the graphic leaves the set that it was
    // added to.
    GraphicRegistry::UnregisterGraphicForCanvas(m_Canvas, this);
    // Takes back a rebuild that is still pending, so that a disabled graphic does not draw itself
    // again after the renderer is cleared below.
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(AsElement(this));
    Ref<CanvasRenderer> renderer = get_canvasRenderer();
    if (Object::op_Implicit(renderer))
        renderer->Clear();
    // Called directly, because SetLayoutDirty returns early for an inactive graphic and the layout
    // would keep space for it.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    SendGraphicEnabledDisabled();
}

void Graphic::OnRectTransformDimensionsChangeBody()
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    // Vertices are marked even during a layout pass, since their positions come from the rectangle
    // that has just changed.
    SetVerticesDirty();
    // Inside the layout stages the layout that changed the size is already running.
    if (!CanvasUpdateRegistry::IsRebuildingLayout())
        SetLayoutDirty();
}

void Graphic::OnBeforeTransformParentChangedBody()
{
    // Runs while the old parent is still in place: the cached canvas is the old one, and the
    // layout marked below is the one being left. OnTransformParentChangedBody then does the same
    // for the new parent.
    GraphicRegistry::UnregisterGraphicForCanvas(m_Canvas, this);
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void Graphic::OnTransformParentChangedBody()
{
    // An inactive graphic is not registered here; OnEnableBody will find the canvas and register
    // it later.
    if (!IsActive())
        return;
    CacheCanvas();
    GraphicRegistry::RegisterGraphicForCanvas(m_Canvas, this);
    SetAllDirty();
}

void Graphic::OnDidApplyAnimationPropertiesBody()
{
    // The call does not say which properties were animated, so layout, vertices and material are
    // all marked.
    SetAllDirty();
}

void Graphic::SetAllDirtyBody()
{
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::SetLayoutDirtyBody()
{
    if (!IsActive())
        return;
    // Layout has no flag of its own in this class. The rebuilder is told first, then the
    // listeners.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    if (m_OnDirtyLayoutCallback.Get() != nullptr)
        m_OnDirtyLayoutCallback->Invoke();
}

void Graphic::SetVerticesDirtyBody()
{
    if (!IsActive())
        return;
    // Set before queueing, as RebuildBody skips the geometry when this flag is clear.
    m_VertsDirty = true;
    QueueForGraphicRebuild(this, m_OnDirtyVertsCallback);
}

void Graphic::SetMaterialDirtyBody()
{
    if (!IsActive())
        return;
    // Kept apart from the vertex flag, so a material change alone does not refill the vertices. If
    // both are set, a single RebuildBody call serves both.
    m_MaterialDirty = true;
    QueueForGraphicRebuild(this, m_OnDirtyMaterialCallback);
}

Ref<Material> Graphic::get_defaultMaterialBody()
{
    return get_defaultGraphicMaterial();
}

Ref<Material> Graphic::get_materialBody()
{
    // Asks the accessor for the default rather than the shared static, so a derived class can
    // supply its own default.
    return Object::op_Implicit(m_Material) ? m_Material : get_defaultMaterial();
}

void Graphic::set_materialBody(Ref<Material> value)
{
    // Assigning the material already in use costs no rebuild.
    if (Object::op_Equality(m_Material, value))
        return;
    m_Material = value;
    SetMaterialDirty();
}

// Passes the material through the modifiers on this game object in component order, each receiving
// the previous one's result: with modifiers A and then B the renderer gets B(A(material)). With
// none it gets the plain material.
Ref<Material> Graphic::get_materialForRenderingBody()
{
    Ref<Material> current = get_material();
    PooledComponents<IMaterialModifier> modifiers(this);
    for (int32_t i = 0; i < modifiers.Count(); ++i)
        current = modifiers.At(i)->GetModifiedMaterial(current);
    return current;
}

Ref<Texture> Graphic::get_mainTextureBody()
{
    return Ref<Texture>(s_WhiteTexture.Get());
}

void Graphic::RebuildBody(CanvasUpdate update)
{
    // The registry calls this for other stages as well; a graphic has work in this one only.
    if (update != CanvasUpdate::PreRender)
        return;
    if (m_VertsDirty)
    {
        UpdateGeometry();
        // Cleared after the update, so an exception thrown while filling leaves the flag set and
        // the geometry still counts as out of date.
        m_VertsDirty = false;
        // Fill code and vertex modifiers may destroy this graphic; the material step must not run
        // on it then.
        if (IsDestroyed())
            return;
    }
    if (m_MaterialDirty)
    {
        UpdateMaterial();
        m_MaterialDirty = false;
    }
}

void Graphic::UpdateGeometryBody()
{
    // Scoped to this call: the list goes back to the pool on return, so neither modifiers nor the
    // fill code may keep it.
    PooledVertices vertices(s_VboPool.operator->());
    Ref<RectTransform> rect = get_rectTransform();
    if (Object::op_Implicit(rect))
    {
        // When the fill is skipped, the empty list is still passed on and uploaded below, which
        // replaces the geometry drawn before. A width or height of exactly 0 does not skip the
        // fill.
        Rect area = rect->get_rect();
        // A negative width or height draws nothing.
        if (area.get_width() >= 0 && area.get_height() >= 0)
            OnFillVBO(vertices.list.Get());
    }
    // OnFillVBO may be overridden and may have destroyed this object, so this is tested before its
    // components are read.
    if (IsDestroyed())
        return;
    {
        // The inner block returns the component list to its pool before the upload. Modifiers edit
        // the same vertex list one after another, so component order matters.
        PooledComponents<IVertexModifier> modifiers(this);
        for (int32_t i = 0; i < modifiers.Count(); ++i)
            modifiers.At(i)->ModifyVertices(vertices.list.Get());
    }
    if (Ref<CanvasRenderer> renderer = LiveCanvasRenderer(); Object::op_Implicit(renderer))
        renderer->SetVertices(vertices.list.Get());
}

Ref<CanvasRenderer> Graphic::LiveCanvasRenderer()
{
    // Looking up the renderer would call GetComponent on this object, which must not happen once
    // it is destroyed. Callers treat the null as nothing to update.
    return IsDestroyed() ? nullptr : get_canvasRenderer();
}

void Graphic::UpdateMaterialBody()
{
    if (!IsActive())
        return;
    if (Ref<CanvasRenderer> renderer = LiveCanvasRenderer(); Object::op_Implicit(renderer))
        renderer->SetMaterial(get_materialForRendering(), get_mainTexture());
}

void Graphic::OnFillVBOBody(ListOf<UIVertex> vbo)
{
    // Emits one quad clockwise from the bottom left. A rectangle at (-50, -25) of 100 by 50 gives
    // (-50, -25), (-50, 25), (50, 25) and (50, -25), with texture coordinates (0, 0), (0, 1), (1,
    // 1) and (1, 0).
    Rect r = GetPixelAdjustedRect();
    const float left = r.get_x(), bottom = r.get_y(), right = r.get_x() + r.get_width(), top = r.get_y() + r.get_height();
    UIVertex vertex = UIVertex::simpleVert;
    vertex.color = Color32::op_Implicit(m_Color);
    const float corners[4][4] = {{left, bottom, 0, 0}, {left, top, 0, 1}, {right, top, 1, 1}, {right, bottom, 1, 0}};
    for (const auto& corner : corners)
    {
        vertex.position = Vector3{corner[0], corner[1], 0};
        vertex.uv0 = Vector2{corner[2], corner[3]};
        vbo->Add(vertex);
    }
}

// A plain graphic has no natural size; Image overrides this to take the sprite's.
void Graphic::SetNativeSizeBody() {}

// Walks from this object to the root and lets each raycast filter on the way veto the point; one
// refusal is enough. A canvas group that ignores its parents silences the groups met after it, but
// not filters of other kinds: an ancestor's Image is still asked.
bool Graphic::RaycastBody(Vector2 sp, Ref<Camera> eventCamera)
{
    bool ignoreParentGroups = false;
    for (Ref<Transform> place = get_transform(); Object::op_Implicit(place); place = place->get_parent())
    {
        PooledComponents<Component> components(place.Get());
        for (int32_t i = 0; i < components.Count(); ++i)
        {
            Ref<ICanvasRaycastFilter> filter = As<ICanvasRaycastFilter>(components.list->Get(i).Get());
            if (filter.Get() == nullptr)
                continue;
            // Groups are told apart from other filters because only they obey ignoreParentGroups.
            Ref<CanvasGroup> group = As<CanvasGroup>(components.list->Get(i).Get());
            if (group.Get() == nullptr)
            {
                if (!filter->IsRaycastLocationValid(sp, eventCamera))
                    return false;
                continue;
            }
            if (ignoreParentGroups)
                continue;
            // Takes effect after this group's own test, so a group that ignores its parents can
            // still refuse the point itself.
            const bool ignores = group->get_ignoreParentGroups();
            if (!filter->IsRaycastLocationValid(sp, eventCamera))
                return false;
            ignoreParentGroups = ignores;
        }
    }
    return true;
}

Rect Graphic::GetPixelAdjustedRect()
{
    // Uses the accessor rather than the field, so a missing canvas is searched for first. Without
    // a pixel-perfect canvas the raw rectangle is returned.
    Ref<Canvas> current = get_canvas();
    if (Object::op_Implicit(current) && current->get_pixelPerfect())
        return RectTransformUtility::PixelAdjustRect(get_rectTransform(), current);
    return get_rectTransform()->get_rect();
}

Vector2 Graphic::PixelAdjustPoint(Vector2 point)
{
    Ref<Canvas> current = get_canvas();
    if (Object::op_Implicit(current) && current->get_pixelPerfect())
        return RectTransformUtility::PixelAdjustPoint(point, get_transform(), current);
    return point;
}

void Graphic::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
{
    CrossFadeColorInternal(targetColor, duration, ignoreTimeScale, useAlpha, true);
}

void Graphic::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB)
{
    CrossFadeColorInternal(targetColor, duration, ignoreTimeScale, useAlpha, useRGB);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
{
    // The zero red, green and blue are placeholders: with useRGB off the tween runs in Alpha mode.
    CrossFadeColorInternal(Color{0, 0, 0, alpha}, duration, ignoreTimeScale, true, false);
}

void Graphic::CrossFadeColorInternal(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB)
{
    // A fade changes the renderer's colour and leaves m_Color alone, so no vertices are rebuilt
    // while it runs.
    Ref<CanvasRenderer> renderer = get_canvasRenderer();
    if (!Object::op_Implicit(renderer) || (!useRGB && !useAlpha))
        return;
    const Color current = renderer->GetColor();
    // Equals, channel by channel: the colour type has no ==.
    if (current.r == targetColor.r && current.g == targetColor.g && current.b == targetColor.b && current.a == targetColor.a)
        return;
    ColorTween tween{};
    tween.set_duration(duration);
    tween.set_startColor(current);
    tween.set_targetColor(targetColor);
    tween.set_ignoreTimeScale(ignoreTimeScale);
    // The case with both flags off has already returned, so the last branch means alpha alone.
    tween.set_tweenMode(useRGB && useAlpha ? ColorTweenMode::All : useRGB ? ColorTweenMode::RGB : ColorTweenMode::Alpha);
    // Bound to the renderer, so each colour step goes straight to it. The callback must be
    // attached before the tween is started.
    tween.AddOnChangedCallback(events::OvrinAction1<Color>::New<&CanvasRenderer::SetColor>(renderer));
    m_ColorTweenRunner->StartTween(tween);
}

void Graphic::RegisterDirtyLayoutCallback(Ref<events::OvrinAction> action)
{
    // Combine returns the joined action instead of changing the old one, so the result has to be
    // stored. SetLayoutDirtyBody is what invokes it.
    m_OnDirtyLayoutCallback = events::OvrinAction::Combine(m_OnDirtyLayoutCallback.Get(), action.Get());
}
void Graphic::UnregisterDirtyLayoutCallback(Ref<events::OvrinAction> action)
{
    m_OnDirtyLayoutCallback = events::OvrinAction::Remove(m_OnDirtyLayoutCallback.Get(), action.Get());
}
void Graphic::RegisterDirtyVerticesCallback(Ref<events::OvrinAction> action)
{
    m_OnDirtyVertsCallback = events::OvrinAction::Combine(m_OnDirtyVertsCallback.Get(), action.Get());
}
void Graphic::UnregisterDirtyVerticesCallback(Ref<events::OvrinAction> action)
{
    // The field may become null again when the last listener goes, which is why the callers test
    // it before invoking.
    m_OnDirtyVertsCallback = events::OvrinAction::Remove(m_OnDirtyVertsCallback.Get(), action.Get());
}
void Graphic::RegisterDirtyMaterialCallback(Ref<events::OvrinAction> action)
{
    m_OnDirtyMaterialCallback = events::OvrinAction::Combine(m_OnDirtyMaterialCallback.Get(), action.Get());
}
void Graphic::UnregisterDirtyMaterialCallback(Ref<events::OvrinAction> action)
{
    m_OnDirtyMaterialCallback = events::OvrinAction::Remove(m_OnDirtyMaterialCallback.Get(), action.Get());
}

void GraphicRegistry::CtorBody() {}

Ref<GraphicRegistry> GraphicRegistry::get_instance()
{
    // Created on first use, so graphics may register without any set-up call.
    if (s_Instance.Get() == nullptr)
        s_Instance = tavrec::vm::New<GraphicRegistry>();
    return s_Instance;
}

void GraphicRegistry::RegisterGraphicForCanvasBody(Ref<Canvas> c, Ref<Graphic> graphic)
{
    // A graphic outside any canvas is left out without an error; it registers once it is enabled
    // or reparented under one.
    if (!Object::op_Implicit(c))
        return;
    Ref<GraphicRegistry> registry = get_instance();
    Ref<GraphicSet> graphics;
    if (!registry->m_Graphics->TryGetValue(c, &graphics))
    {
        // The first graphic of a canvas creates its set; later ones join it.
        graphics = tavrec::vm::New<GraphicSet>();
        registry->m_Graphics->Add(c, graphics);
    }
    graphics->Add(graphic);
}

void GraphicRegistry::UnregisterGraphicForCanvasBody(Ref<Canvas> c, Ref<Graphic> graphic)
{
    if (!Object::op_Implicit(c))
        return;
    Ref<GraphicSet> graphics;
    // An emptied set keeps its entry in the map, and the next graphic registered for that canvas
    // reuses it.
    if (get_instance()->m_Graphics->TryGetValue(c, &graphics))
        graphics->Remove(graphic);
}

Ref<GraphicSet> GraphicRegistry::GetGraphicsForCanvasBody(Ref<Canvas> canvas)
{
    Ref<GraphicSet> graphics;
    // Hands out the live set, not a copy, so later registrations show through it. The fallback is
    // one shared empty set, which callers must not add to.
    if (Object::op_Implicit(canvas) && get_instance()->m_Graphics->TryGetValue(canvas, &graphics))
        return graphics;
    return s_EmptyList;
}
}
