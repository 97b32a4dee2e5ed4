/*
 * Collects the direct children of a transform, which must not be null, and returns them in a new
 * list, sorted by name on request.
 */
#include "Managed/UIKit/KitChildren.h"

#include "Managed/UIKit/KitStrings.h"

#include <algorithm>
#include <string>
#include <vector>

namespace uikit
{
using namespace ::tavrec::vm;
using ovrinengine::Object;

Ref<corlib::List<Ref<ovrinengine::Transform>>> ChildrenInOrder(Ref<ovrinengine::Transform> parent, bool activeOnly, bool byName)
{
    auto children = New<corlib::List<Ref<ovrinengine::Transform>>>();
    const int32_t count = parent->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ovrinengine::Transform> child = parent->GetChild(i);
        // Tests the child's own flag, so an inactive parent does not hide its children.
        if (activeOnly && !child->get_gameObject()->get_activeSelf())
            continue;
        children->Add(child);
    }
    if (!byName || children->Count() < 2)
        return children;
    // Ordinal: by UTF-16 code units, so "10" comes before "2"; equal names keep child order.
    std::vector<std::u16string> names(size_t(children->Count()));
    // Indices are sorted instead of the children, so each name is fetched once and not at every
    // comparison: names b, a, a give the order 1, 2, 0.
    std::vector<int32_t> order(names.size());
    for (int32_t i = 0; i < children->Count(); ++i)
    {
        names[size_t(i)] = std::u16string(ViewOf(children->Get(i)->get_name()));
        order[size_t(i)] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return names[size_t(a)] < names[size_t(b)]; });
    auto sorted = New<corlib::List<Ref<ovrinengine::Transform>>>();
    for (int32_t index : order)
        sorted->Add(children->Get(index));
    return sorted;
}
}
