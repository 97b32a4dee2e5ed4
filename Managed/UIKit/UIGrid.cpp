/*
 * Places a transform's children in cells by their local positions, once at start and again from
 * Update when repositionNow is set.
 */
#include "Managed/UIKit/UIGrid.tav.h"

#include "Managed/UIKit/KitChildren.h"

namespace uikit
{
using ovrinengine::Object;

Ref<corlib::List<Ref<ovrinengine::Transform>>> UIGrid::GetChildList()
{
    return ChildrenInOrder(get_transform(), hideInactive, sorted);
}

void UIGrid::Reposition()
{
    repositionNow = false;
    // Sorted, the children are taken in a list first; else straight from the transform.
    Ref<ovrinengine::Transform> parent = get_transform();
    Ref<corlib::List<Ref<ovrinengine::Transform>>> ordered = sorted ? GetChildList() : nullptr;
    const int32_t count = ordered.Get() != nullptr ? ordered->Count() : parent->get_childCount();
    int32_t along = 0;
    int32_t line = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ovrinengine::Transform> child = ordered.Get() != nullptr ? ordered->Get(i) : parent->GetChild(i);
        // GetChildList is given hideInactive itself, so only the unsorted path filters here; a
        // skipped child takes no cell.
        if (ordered.Get() == nullptr && hideInactive && !child->get_gameObject()->get_activeSelf())
            continue;
        const ovrinengine::Vector3 was = child->get_localPosition();
        const ovrinengine::Vector3 cell = arrangement == Arrangement::Horizontal
                                              ? ovrinengine::Vector3{cellWidth * float(along), -cellHeight * float(line), was.z}
                                              : ovrinengine::Vector3{cellWidth * float(line), -cellHeight * float(along), was.z};
        child->set_localPosition(cell);
        // The condition itself advances along; the else branch does so only when there is no
        // limit, where line stays 0.
        if (maxPerLine > 0 && ++along >= maxPerLine)
        {
            along = 0;
            ++line;
        }
        else if (maxPerLine <= 0)
            ++along;
    }
}

void UIGrid::Start()
{
    Reposition();
}

void UIGrid::Update()
{
    if (repositionNow)
        Reposition();
}
}
