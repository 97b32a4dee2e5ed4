/*
 * Answers where things are and what they cover in the kit: a behaviour found by class name, a
 * screen drag turned into local units, and the bounds of widgets. Both bounds functions gather
 * points into a KitRect through its Add, usually the four corners of each widget put through a
 * matrix into the wanted space. The panel version also keeps its result on the panel, keyed by the
 * placement pass, and answers from there while placements are current.
 */
#include "Managed/UIKit/KitLookups.h"

#include "Managed/Engine/Application/Screen.h"
#include "Managed/UIKit/KitGeometry.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIWidget.tav.h"
#include "libtavrec/api/RuntimeApi.h"

#include <cstring>
#include <utility>

namespace uikit
{
using ovrinengine::Object;

Ref<ovrinengine::Behaviour> BehaviourOfClassNamed(ovrinengine::GameObject* go, const char* className)
{
    if (go == nullptr)
        return nullptr;
    auto found = New<corlib::List<Ref<ovrinengine::Component>>>();
    go->get_transform()->GetComponents(ovrinengine::TypeObjectOf<ovrinengine::Behaviour>(), found);
    for (int32_t i = 0; i < found->Count(); ++i)
    {
        Ref<ovrinengine::Component> component = found->Get(i);
        if (!Object::op_Implicit(component))
            continue;
        // Climbs from the component's own class to its bases, so a class derived from the named
        // one matches too.
        for (const TavrecClass* klass = component->klass; klass != nullptr; klass = tavrec::api::ClassParent(klass))
            if (std::strcmp(tavrec::api::ClassName(klass), className) == 0)
                return ovrinengine::ComponentAs<ovrinengine::Behaviour>(component.Get());
    }
    return nullptr;
}

void SetEnabledIfAny(ovrinengine::Behaviour* behaviour, bool enabled)
{
    // The engine's own test is false for null and for a destroyed object, so the result of a
    // failed lookup can be passed straight in.
    if (Object::op_Implicit(Ref<ovrinengine::Behaviour>(behaviour)))
        behaviour->set_enabled(enabled);
}

ovrinengine::Vector3 DragInParentSpace(Ref<ovrinengine::Transform> transform, ovrinengine::Vector2 screenDelta)
{
    Ref<UIRoot> root = FindInParents<UIRoot>(transform);
    Ref<ovrinengine::Transform> parent = transform->get_parent();
    // A transform without a parent also takes the pixels unscaled, even when it carries the root
    // itself.
    if (!Object::op_Implicit(root) || !Object::op_Implicit(parent))
        return ovrinengine::Vector3{screenDelta.x, screenDelta.y, 0.0f};
    // Screen pixels to the root's virtual pixels, then through the root's space into the parent's.
    const float adjustment = root->GetPixelSizeAdjustment(ovrinengine::Screen::get_height());
    Ref<ovrinengine::Transform> rootTransform = root->get_transform();
    const ovrinengine::Vector3 from = rootTransform->TransformPoint(ovrinengine::Vector3{0.0f, 0.0f, 0.0f});
    const ovrinengine::Vector3 to =
        rootTransform->TransformPoint(ovrinengine::Vector3{screenDelta.x * adjustment, screenDelta.y * adjustment, 0.0f});
    // Subtracting two converted points cancels the positions of root and parent and leaves only
    // rotation and scale. With an adjustment of 2, a drag of (10, 0) becomes (20, 0) in root
    // space, and stays (20, 0) under a parent oriented and scaled like the root.
    const ovrinengine::Vector3 a = parent->InverseTransformPoint(from);
    const ovrinengine::Vector3 b = parent->InverseTransformPoint(to);
    return ovrinengine::Vector3{b.x - a.x, b.y - a.y, b.z - a.z};
}

void LiftUnder(Ref<ovrinengine::Transform> transform, Ref<ovrinengine::Transform> parent)
{
    transform->set_parent(parent);
    // Read after the parent changes, since the local position is then relative to the new parent;
    // a value read before would place it by the old one.
    const ovrinengine::Vector3 at = transform->get_localPosition();
    transform->set_localPosition(ovrinengine::Vector3{at.x, at.y, 0.0f});
}

void KitRect::Add(float x, float y)
{
    // The first point sets both ends, otherwise the zeros of a new rectangle would pull the origin
    // in. Adding (5, 7) then (3, 9) gives x 3 to 5 and y 7 to 9.
    if (empty)
    {
        xMin = xMax = x;
        yMin = yMax = y;
        empty = false;
        return;
    }
    xMin = x < xMin ? x : xMin;
    xMax = x > xMax ? x : xMax;
    yMin = y < yMin ? y : yMin;
    yMax = y > yMax ? y : yMax;
}

namespace
{
void AddCorners(KitRect& bounds, UIWidget* widget, ovrinengine::Matrix4x4& pose)
{
    const KitQuad rect = WidgetRect(int(widget->get_pivot()), float(widget->get_width()), float(widget->get_height()));
    for (const auto& [x, y] : {std::pair{rect.x0, rect.y0}, std::pair{rect.x1, rect.y0}, std::pair{rect.x0, rect.y1}, std::pair{rect.x1, rect.y1}})
    {
        // All four corners are needed because under a rotation any of them can be the outermost.
        const ovrinengine::Vector3 at = pose.MultiplyPoint3x4(ovrinengine::Vector3{x, y, 0.0f});
        bounds.Add(at.x, at.y);
    }
}
}

KitRect WidgetBounds(Ref<corlib::List<Ref<UIWidget>>> widgets, Ref<ovrinengine::Transform> relativeTo, Ref<ovrinengine::Transform> content)
{
    KitRect bounds;
    ovrinengine::Matrix4x4 toRelative = relativeTo->get_worldToLocalMatrix();
    for (int32_t i = 0; i < widgets->Count(); ++i)
    {
        Ref<UIWidget> widget = widgets->Get(i);
        if (!Object::op_Implicit(widget))
            continue;
        Ref<ovrinengine::Transform> transform = widget->get_transform();
        if (content.Get() != nullptr)
        {
            bool below = false;
            // Starts at the widget's own transform, so a widget standing on content itself counts.
            for (Ref<ovrinengine::Transform> at = transform; Object::op_Implicit(at) && !below; at = at->get_parent())
                below = ReferenceEquals(at, content);
            if (!below)
                continue;
        }
        ovrinengine::Matrix4x4 pose = ovrinengine::Matrix4x4::op_Multiply(toRelative, transform->get_localToWorldMatrix());
        AddCorners(bounds, widget, pose);
    }
    return bounds;
}

KitRect PanelContentBounds(UIPanel* panel)
{
    // Nothing moved within a panel since its bounds were taken (a scroll moves only the panel): the
    // same bounds.
    const bool current = UIPanel::PlacementsCurrent();
    if (current && panel->mContentPass == UIPanel::PlacementPass())
    {
        const ovrinengine::Vector4 b = panel->mContentBounds;
        return KitRect{b.x, b.y, b.z, b.w, panel->mContentEmpty};
    }
    KitRect bounds;
    ovrinengine::Matrix4x4 toPanel = panel->get_transform()->get_worldToLocalMatrix();
    for (int32_t i = 0; i < panel->widgets->Count(); ++i)
    {
        Ref<UIWidget> widget = panel->widgets->Get(i);
        if (!Object::op_Implicit(widget))
            continue;
        // The pose the panel's last pass read holds while the widget has not moved since, and the
        // box of its rectangle with it.
        Ref<ovrinengine::Transform> transform = widget->CachedTransform();
        if (widget->mPoseKnown && (current || !transform->get_hasChanged()))
        {
            // Brings the box up to date before it is read; two opposite corners then span it.
            widget->KnowBoxes();
            bounds.Add(widget->mRectBox.x, widget->mRectBox.y);
            bounds.Add(widget->mRectBox.z, widget->mRectBox.w);
            continue;
        }
        ovrinengine::Matrix4x4 pose = ovrinengine::Matrix4x4::op_Multiply(toPanel, transform->get_localToWorldMatrix());
        AddCorners(bounds, widget, pose);
    }
    if (current)
    {
        // Kept only while placements are current, so bounds taken in between are returned but
        // never reused. The empty flag is stored as well, because four zeros could also be a real
        // point at the origin.
        panel->mContentBounds = ovrinengine::Vector4{bounds.xMin, bounds.yMin, bounds.xMax, bounds.yMax};
        panel->mContentEmpty = bounds.empty;
        panel->mContentPass = UIPanel::PlacementPass();
    }
    return bounds;
}
}
