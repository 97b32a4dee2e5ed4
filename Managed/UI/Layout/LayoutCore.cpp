/*
 * Answers size queries about a rectangle's layout elements and runs the layout passes over a tree
 * of rectangles. LayoutUtility picks one value from the competing elements by priority.
 * LayoutRebuilder climbs from a changed rectangle to the topmost one of its unbroken chain of
 * layout groups and registers a boxed rebuilder for it with CanvasUpdateRegistry. When the
 * rebuilder runs, it does calculation and then control for the horizontal axis before the vertical
 * one, so heights can depend on widths already set. Behaviours that are off take no part.
 */
#include "Managed/UI/Layout/LayoutCore.h"

#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/Graphics/CanvasUpdateRegistry.tav.h"
#include "Managed/UI/Layout/ListPools.tav.h"
#include "Managed/UI/Layout/PooledComponents.h"

#include "libtavrec/gc/Root.h"

#include <climits>
#include <cmath>

namespace ovrinengine::ui
{
using tavrec::vm::As;
using tavrec::vm::ListOf;
using tavrec::vm::Ref;
using ElementProperty = tavrec::vm::corlib::Func2<Ref<ILayoutElement>, float>;

namespace
{
// A pooled list of rect's components of the interface T, behaviours that are off taken out.
template <class T>
struct EnabledComponents : PooledComponents<T>
{
    explicit EnabledComponents(RectTransform* rect)
        : PooledComponents<T>(rect)
    {
        if (this->Count() > 0)
            LayoutRebuilder::StripDisabledBehavioursFromList(this->list.Get());
    }
};

// A component that is not a Behaviour has no enabled state and so never counts as off.
bool IsOff(Component* component)
{
    Ref<Behaviour> behaviour = As<Behaviour>(component);
    return behaviour.Get() != nullptr && (!behaviour->get_enabled() || !behaviour->get_isActiveAndEnabled());
}
}

void LayoutUtility::StaticCtorBody()
{
    // The accessors are wrapped as delegates once and shared, so a size query can choose one by
    // axis without creating a new delegate per call.
    s_MinWidth = ElementProperty::New<&LayoutUtility::MinWidthOf>();
    s_PreferredWidth = ElementProperty::New<&LayoutUtility::PreferredWidthOf>();
    s_FlexibleWidth = ElementProperty::New<&LayoutUtility::FlexibleWidthOf>();
    s_MinHeight = ElementProperty::New<&LayoutUtility::MinHeightOf>();
    s_PreferredHeight = ElementProperty::New<&LayoutUtility::PreferredHeightOf>();
    s_FlexibleHeight = ElementProperty::New<&LayoutUtility::FlexibleHeightOf>();
}

float LayoutUtility::MinWidthOfBody(Ref<ILayoutElement> element) { return element->get_minWidth(); }
float LayoutUtility::PreferredWidthOfBody(Ref<ILayoutElement> element) { return element->get_preferredWidth(); }
float LayoutUtility::FlexibleWidthOfBody(Ref<ILayoutElement> element) { return element->get_flexibleWidth(); }
float LayoutUtility::MinHeightOfBody(Ref<ILayoutElement> element) { return element->get_minHeight(); }
float LayoutUtility::PreferredHeightOfBody(Ref<ILayoutElement> element) { return element->get_preferredHeight(); }
float LayoutUtility::FlexibleHeightOfBody(Ref<ILayoutElement> element) { return element->get_flexibleHeight(); }

// Each axis's queries are one: the width and height forms name their axis.
float LayoutUtility::GetMinSizeBody(Ref<RectTransform> rect, int32_t axis)
{
    return GetLayoutProperty(rect, axis == 0 ? s_MinWidth : s_MinHeight, 0);
}
float LayoutUtility::GetPreferredSizeBody(Ref<RectTransform> rect, int32_t axis)
{
    // The preferred size never falls below the minimum: a minimum of 100 with a preferred 80 gives
    // 100.
    return std::fmax(GetMinSize(rect, axis), GetLayoutProperty(rect, axis == 0 ? s_PreferredWidth : s_PreferredHeight, 0));
}
float LayoutUtility::GetFlexibleSizeBody(Ref<RectTransform> rect, int32_t axis)
{
    return GetLayoutProperty(rect, axis == 0 ? s_FlexibleWidth : s_FlexibleHeight, 0);
}
float LayoutUtility::GetMinWidthBody(Ref<RectTransform> rect) { return GetMinSize(rect, 0); }
float LayoutUtility::GetPreferredWidthBody(Ref<RectTransform> rect) { return GetPreferredSize(rect, 0); }
float LayoutUtility::GetFlexibleWidthBody(Ref<RectTransform> rect) { return GetFlexibleSize(rect, 0); }
float LayoutUtility::GetMinHeightBody(Ref<RectTransform> rect) { return GetMinSize(rect, 1); }
float LayoutUtility::GetPreferredHeightBody(Ref<RectTransform> rect) { return GetPreferredSize(rect, 1); }
float LayoutUtility::GetFlexibleHeightBody(Ref<RectTransform> rect) { return GetFlexibleSize(rect, 1); }

float LayoutUtility::GetLayoutPropertyBody(Ref<RectTransform> rect, Ref<ElementProperty> property, float defaultValue)
{
    // This form is for callers that do not care which element supplied the value.
    Ref<ILayoutElement> source;
    return GetLayoutProperty(rect, property, defaultValue, source);
}

float LayoutUtility::GetLayoutPropertyBody(Ref<RectTransform> rect, Ref<ElementProperty> property, float defaultValue,
                                           Ref<ILayoutElement>& source)
{
    source = nullptr;
    // A missing or destroyed rectangle gives 0, not defaultValue; the default is for a rectangle
    // on which no element supplies a value.
    if (!Object::op_Implicit(rect))
        return 0;
    float value = defaultValue;
    int32_t highestPriority = INT32_MIN;
    PooledComponents<ILayoutElement> components(rect.Get());
    for (int32_t i = 0; i < components.Count(); ++i)
    {
        if (IsOff(components.list->Get(i).Get()))
            continue;
        Ref<ILayoutElement> element = components.At(i);
        int32_t priority = element->get_layoutPriority();
        // Skipped before the property is invoked, so a lower-priority element is not asked for a
        // value that could not win.
        if (priority < highestPriority)
            continue;
        float result = property->Invoke(element);
        // A negative or NaN result means the element has no say. It leaves highestPriority as it
        // was, so an element of priority 2 that returns -1 does not hide one of priority 1 that
        // returns 50.
        if (result < 0 || std::isnan(result))
            continue;
        // A higher priority replaces the value even with a smaller one; between equals the larger
        // wins. Priority 0 with 80 and priority 1 with 50 give 50, and another element of priority
        // 1 with 70 raises that to 70.
        if (priority > highestPriority)
        {
            value = result;
            highestPriority = priority;
            source = element;
        }
        else if (result > value)
        {
            value = result;
            source = element;
        }
    }
    return value;
}

void LayoutRebuilder::StripDisabledBehavioursFromListBody(ListOf<Component> components)
{
    // Runs backwards, so a removal shifts only entries already examined.
    for (int32_t i = components->Count() - 1; i >= 0; --i)
        if (IsOff(components->Get(i).Get()))
            components->RemoveAt(i);
}

bool LayoutRebuilder::HasEnabledBody(Ref<RectTransform> rect, Ref<tavrec::vm::corlib::SystemType> type)
{
    // The single lookup comes first, so a rectangle with no such component never takes a list from
    // the pool.
    if (!Object::op_Implicit(rect) || rect->GetComponent(type).Get() == nullptr)
        return false;
    ListOf<Component> components = ComponentListPool::Get();
    rect->GetComponents(type, components);
    StripDisabledBehavioursFromList(components);
    // Read before the list goes back to the pool, after which its contents no longer belong to
    // this call.
    bool found = components->Count() > 0;
    ComponentListPool::Release(components);
    return found;
}

void LayoutRebuilder::MarkLayoutForRebuildBody(Ref<RectTransform> rect)
{
    if (!Object::op_Implicit(rect))
        return;
    Ref<RectTransform> root = rect;
    for (;;)
    {
        Ref<RectTransform> parent = As<RectTransform>(root->get_parent().Get());
        // The climb stops at the first parent without an enabled layout group, which includes
        // having no parent rectangle. If A and B are groups, A holds B and B holds C, then marking
        // C ends at A; with B's group off it ends at C.
        if (!HasEnabled(parent, TypeObjectOf<ILayoutGroup>()))
            break;
        root = parent;
    }
    // If the climb went nowhere and the rectangle has no enabled controller of its own, nothing
    // would act on a rebuild.
    if (root.Get() == rect.Get() && !HasEnabled(rect, TypeObjectOf<ILayoutController>()))
        return;
    MarkLayoutRootForRebuild(root);
}

void LayoutRebuilder::MarkLayoutRootForRebuildBody(Ref<RectTransform> controller)
{
    if (!Object::op_Implicit(controller))
        return;
    LayoutRebuilder rebuilder{};
    rebuilder.CtorBody(controller);
    // The rebuilder is a value on the stack, so it is boxed to be held as an ICanvasElement.
    // EqualsBody and GetHashCodeBody go by the root, which makes two boxes for the same root
    // equal.
    Ref<ICanvasElement> boxed(reinterpret_cast<ICanvasElement*>(tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<LayoutRebuilder>(), &rebuilder)));
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(boxed);
}

void LayoutRebuilder::ReapplyDrivenPropertiesBody(Ref<RectTransform> driven)
{
    MarkLayoutForRebuild(driven);
}

void LayoutRebuilder::StaticCtorBody()
{
    // Subscribed once for the type, so a rectangle whose driven properties must be applied again
    // is marked for layout.
    RectTransform::add_reapplyDrivenProperties(RectTransform::ReapplyDrivenProperties::New<&LayoutRebuilder::ReapplyDrivenProperties>());
}

void LayoutRebuilder::PerformLayoutCalculationBody(Ref<RectTransform> rect, int32_t axis)
{
    if (!Object::op_Implicit(rect))
        return;
    EnabledComponents<ILayoutElement> elements(rect.Get());
    // The descent ends here as well: children of a rectangle without an enabled element are not
    // calculated in this pass.
    if (elements.Count() == 0)
        return;
    // The children are looked up again after every step: callbacks may change them. A child with no
    // element would end its pass at once, so the search steps over it.
    for (int32_t i = 0; Object::op_Implicit(rect) && (i = rect->FindChildRect(i, TypeObjectOf<ILayoutElement>(), false)) >= 0; ++i)
        PerformLayoutCalculation(As<RectTransform>(rect->GetChild(i).Get()), axis);
    for (int32_t i = 0; i < elements.Count(); ++i)
    {
        Ref<ILayoutElement> element = elements.At(i);
        if (axis == 0)
            element->CalculateLayoutInputHorizontal();
        else
            element->CalculateLayoutInputVertical();
    }
}

void LayoutRebuilder::PerformLayoutControlBody(Ref<RectTransform> rect, int32_t axis)
{
    if (!Object::op_Implicit(rect))
        return;
    EnabledComponents<ILayoutController> controllers(rect.Get());
    if (controllers.Count() == 0)
        return;
    // Self controllers go first, since they may resize this rectangle itself, and the other
    // controllers then share out the final size among the children. In each round the inner test
    // skips the controllers of the other kind.
    for (bool selfControllers : {true, false})
    {
        for (int32_t i = 0; i < controllers.Count(); ++i)
        {
            Ref<ILayoutController> controller = controllers.At(i);
            if ((As<ILayoutSelfController>(controllers.list->Get(i).Get()).Get() != nullptr) != selfControllers)
                continue;
            if (axis == 0)
                controller->SetLayoutHorizontal();
            else
                controller->SetLayoutVertical();
        }
    }
    // Here the children come after their parent, the reverse of the calculation pass, because a
    // child's controllers need the size the parent has just given it.
    for (int32_t i = 0; Object::op_Implicit(rect) && (i = rect->FindChildRect(i, TypeObjectOf<ILayoutController>(), false)) >= 0; ++i)
        PerformLayoutControl(As<RectTransform>(rect->GetChild(i).Get()), axis);
}
}
