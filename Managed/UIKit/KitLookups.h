#pragma once
// Lookups the kit's controls share: a component at or above an object, a behaviour known only by
// its class name (a class of a kit above this one, such as the position tween), and the UI root's
// scale of a screen drag; an object taken out of a list by identity.

#include "Managed/ClassLibrary/CollectionAliases.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/UIRoot.tav.h"

namespace uikit
{
// The item taken out of the list by identity, its first entry; false where it is not listed. A
// list's Remove compares by Equals, which holds every destroyed engine object equal to every other:
// an object on its way out took the first dead one listed out in its place, and each comparison
// was a call into the engine.
template <class T> bool RemoveSame(tavrec::vm::ListOf<T> list, T* item)
{
    if (list.Get() == nullptr)
        return false;
    for (int32_t i = 0; i < list->Count(); ++i)
        if (list->Get(i).Get() == item)
        {
            list->RemoveAt(i);
            return true;
        }
    return false;
}

// The first T on the transform or one of its parents, or null.
template <class T> tavrec::vm::Ref<T> FindInParents(tavrec::vm::Ref<ovrinengine::Transform> transform)
{
    for (tavrec::vm::Ref<ovrinengine::Transform> at = transform; ovrinengine::Object::op_Implicit(at); at = at->get_parent())
    {
        tavrec::vm::Ref<T> found = ovrinengine::ComponentAs<T>(at->GetComponent(ovrinengine::TypeObjectOf<T>()).Get());
        if (ovrinengine::Object::op_Implicit(found))
            return found;
    }
    return nullptr;
}

template <class T> tavrec::vm::Ref<T> ComponentOf(ovrinengine::Component* on)
{
    return ovrinengine::ComponentAs<T>(on->GetComponent(ovrinengine::TypeObjectOf<T>()).Get());
}

// The component's transform as kept in kept, taken again only when the kept one is gone (a rect
// transform added to the object replaces its transform).
inline tavrec::vm::Ref<ovrinengine::Transform> KeptTransform(ovrinengine::Component* owner,
                                                             tavrec::vm::Ref<ovrinengine::Transform>& kept)
{
    if (!ovrinengine::Object::op_Implicit(kept))
        kept = owner->get_transform();
    return kept;
}

// The T on the object, added when it has none (null when adding failed).
template <class T> tavrec::vm::Ref<T> ComponentOrAdded(ovrinengine::GameObject* go)
{
    tavrec::vm::Ref<T> found = ovrinengine::ComponentAs<T>(go->GetComponent(ovrinengine::TypeObjectOf<T>()).Get());
    if (ovrinengine::Object::op_Implicit(found))
        return found;
    return ovrinengine::ComponentAs<T>(go->AddComponent(ovrinengine::TypeObjectOf<T>()).Get());
}

// The first behaviour on the object whose class, or a base of it, has the name; null when none.
tavrec::vm::Ref<ovrinengine::Behaviour> BehaviourOfClassNamed(ovrinengine::GameObject* go, const char* className);

// Turns the behaviour on or off when there is one.
void SetEnabledIfAny(ovrinengine::Behaviour* behaviour, bool enabled);

// A drag of so many screen pixels as local units under the transform's parent: the UI root above
// scales pixels to its virtual ones; without a root a pixel is a unit.
ovrinengine::Vector3 DragInParentSpace(tavrec::vm::Ref<ovrinengine::Transform> transform, ovrinengine::Vector2 screenDelta);

// Puts the transform under the parent keeping where it is on the screen, at local z 0.
void LiftUnder(tavrec::vm::Ref<ovrinengine::Transform> transform, tavrec::vm::Ref<ovrinengine::Transform> parent);
}

namespace uikit
{
struct UIWidget;
struct UIPanel;

// A rectangle on x and y; empty until a point is added.
struct KitRect
{
    float xMin = 0.0f, yMin = 0.0f, xMax = 0.0f, yMax = 0.0f;
    bool empty = true;
    void Add(float x, float y);
};

// What the widgets of the list that stand at or below content (any, for null) cover, in the space
// of relativeTo.
KitRect WidgetBounds(tavrec::vm::Ref<tavrec::vm::corlib::List<tavrec::vm::Ref<UIWidget>>> widgets,
                     tavrec::vm::Ref<ovrinengine::Transform> relativeTo, tavrec::vm::Ref<ovrinengine::Transform> content);

// What the widgets the panel draws cover, in the panel's space.
KitRect PanelContentBounds(UIPanel* panel);
}
