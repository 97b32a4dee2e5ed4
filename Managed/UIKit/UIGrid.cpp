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
    Ref<corlib::List<Ref<ovrinengine::Transform>>> children = GetChildList();
    int32_t along = 0;
    int32_t line = 0;
    for (int32_t i = 0; i < children->Count(); ++i)
    {
        Ref<ovrinengine::Transform> child = children->Get(i);
        if (!Object::op_Implicit(child))
            continue;
        const ovrinengine::Vector3 was = child->get_localPosition();
        const ovrinengine::Vector3 cell = arrangement == Arrangement::Horizontal
                                              ? ovrinengine::Vector3{cellWidth * float(along), -cellHeight * float(line), was.z}
                                              : ovrinengine::Vector3{cellWidth * float(line), -cellHeight * float(along), was.z};
        child->set_localPosition(cell);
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
