#include "Managed/UIKit/UITable.tav.h"

#include "Managed/UIKit/KitChildren.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/UIWidget.tav.h"

#include <algorithm>
#include <vector>

namespace uikit
{
using ovrinengine::Object;

void UITable::Reposition()
{
    repositionNow = false;
    Ref<corlib::List<Ref<ovrinengine::Transform>>> children = ChildrenInOrder(get_transform(), hideInactive, sorted);
    const int32_t count = children->Count();
    if (count == 0)
        return;
    const int32_t perRow = columns > 0 ? columns : count;
    std::vector<KitRect> bounds(static_cast<size_t>(count));
    std::vector<float> columnWidth(size_t(perRow), 0.0f);
    std::vector<float> rowHeight(size_t((count + perRow - 1) / perRow), 0.0f);
    for (int32_t i = 0; i < count; ++i)
    {
        // Each child's widgets in its own space: where its cell's corner goes follows from them.
        bounds[size_t(i)] = WidgetBounds(UIWidget::list, children->Get(i), children->Get(i));
        const KitRect& b = bounds[size_t(i)];
        const float width = b.empty ? 0.0f : b.xMax - b.xMin;
        const float height = b.empty ? 0.0f : b.yMax - b.yMin;
        float& column = columnWidth[size_t(i % perRow)];
        float& row = rowHeight[size_t(i / perRow)];
        column = std::max(column, width + 2.0f * padding.x);
        row = std::max(row, height + 2.0f * padding.y);
    }
    float y = 0.0f;
    for (int32_t row = 0, i = 0; i < count; ++row)
    {
        float x = 0.0f;
        for (int32_t column = 0; column < perRow && i < count; ++column, ++i)
        {
            Ref<ovrinengine::Transform> child = children->Get(i);
            const KitRect& b = bounds[size_t(i)];
            const ovrinengine::Vector3 was = child->get_localPosition();
            const float left = x + padding.x - (b.empty ? 0.0f : b.xMin);
            const float vertical = direction == Direction::Down ? -(y + padding.y + (b.empty ? 0.0f : b.yMax))
                                                                : y + padding.y - (b.empty ? 0.0f : b.yMin);
            child->set_localPosition(ovrinengine::Vector3{left, vertical, was.z});
            x += columnWidth[size_t(column)];
        }
        y += rowHeight[size_t(row)];
    }
}

void UITable::Start()
{
    Reposition();
}

void UITable::Update()
{
    if (repositionNow)
        Reposition();
}
}
