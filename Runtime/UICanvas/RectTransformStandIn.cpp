// Stand-ins for the rect transform's and the canvas group's behaviour while those classes are
// built elsewhere: just enough rectangle and alpha for the canvas to be built and tested. The file
// goes when the real classes arrive.

#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/UICanvas/CanvasGroup.h"
#include "Runtime/UICanvas/RectTransform.h"

#include <unordered_map>

namespace
{
// The values of one rect transform, held beside the object. The defaults describe a 100 x 100
// element centred on its parent.
struct RectState
{
    Vector2f anchorMin{0.5f, 0.5f};
    Vector2f anchorMax{0.5f, 0.5f};
    Vector2f anchoredPosition{0.0f, 0.0f};
    Vector2f sizeDelta{100.0f, 100.0f};
    Vector2f pivot{0.5f, 0.5f};
};

std::unordered_map<const RectTransform*, RectState>& RectStates()
{
    // Keyed by the object's address. Looking up with [] creates a default entry, so even a plain
    // read may insert.
    static std::unordered_map<const RectTransform*, RectState> states;
    return states;
}

std::unordered_map<const CanvasGroup*, float>& GroupAlphas()
{
    static std::unordered_map<const CanvasGroup*, float> alphas;
    return alphas;
}

Rectf ParentRect(const RectTransform& rect)
{
    // Nothing is cached: GetRect comes back here for each parent, until one is no rect transform
    // and counts as a zero rectangle.
    const RectTransform* parent = ObjectCast<RectTransform>(rect.GetParent());
    return parent != nullptr ? parent->GetRect() : Rectf(0, 0, 0, 0);
}

void Place(RectTransform& rect)
{
    // The reference outlasts the look-up of the parents, which may insert entries: an
    // unordered_map keeps its elements in place when it rehashes.
    const RectState& s = RectStates()[&rect];
    const Rectf parent = ParentRect(rect);
    // With a parent from -100 of width 200, anchors 0.25 and 0.75, pivot 0.5 and anchored position
    // 10, x is -100 + 200 x 0.5 + 10 = 10.
    const float x = parent.x + parent.width * (s.anchorMin.x + (s.anchorMax.x - s.anchorMin.x) * s.pivot.x) +
                    s.anchoredPosition.x;
    const float y = parent.y + parent.height * (s.anchorMin.y + (s.anchorMax.y - s.anchorMin.y) * s.pivot.y) +
                    s.anchoredPosition.y;
    Vector3f position = rect.GetLocalPosition();
    // Compared exactly, so an element already in place is not set again.
    if (position.x != x || position.y != y)
        rect.SetLocalPosition(Vector3f(x, y, position.z));
}
} // namespace

Rectf RectTransform::GetRect() const
{
    const RectState& s = RectStates()[this];
    const Rectf parent = ParentRect(*this);
    // For the same parent and anchors, a size delta of 20 gives 20 + 200 x 0.5 = 120.
    const float w = s.sizeDelta.x + parent.width * (s.anchorMax.x - s.anchorMin.x);
    const float h = s.sizeDelta.y + parent.height * (s.anchorMax.y - s.anchorMin.y);
    return Rectf(-s.pivot.x * w, -s.pivot.y * h, w, h);
}

Vector2f RectTransform::GetSizeDelta() const
{
    return RectStates()[this].sizeDelta;
}

void RectTransform::SetAnchorMin(const Vector2f& value)
{
    // Stored before Place, which reads its input from the table.
    RectStates()[this].anchorMin = value;
    Place(*this);
}

void RectTransform::SetAnchorMax(const Vector2f& value)
{
    RectStates()[this].anchorMax = value;
    Place(*this);
}

void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    RectStates()[this].anchoredPosition = value;
    Place(*this);
}

void RectTransform::SetSizeDelta(const Vector2f& value)
{
    RectStates()[this].sizeDelta = value;
    Place(*this);
}

void RectTransform::SetPivot(const Vector2f& value)
{
    RectStates()[this].pivot = value;
    Place(*this);
}

void CanvasGroup::SetAlpha(float alpha)
{
    GroupAlphas()[this] = alpha;
}

float MultiplyCanvasGroupAlphas(Transform& from, const Transform* stop, bool* ignoresParents)
{
    float alpha = 1.0f;
    // Starts with the given transform itself and leaves out the stop; a null stop lets the walk
    // reach the root.
    for (Transform* t = &from; t != nullptr && t != stop; t = t->GetParent())
    {
        GameObject* gameObject = t->GetGameObjectPtr();
        auto* group = gameObject != nullptr
                          ? static_cast<CanvasGroup*>(gameObject->FindComponentOfClassID(CanvasGroup::kClassID))
                          : nullptr;
        // A disabled group is passed over, but the walk goes on above it.
        if (group == nullptr || !group->GetEnabled())
            continue;
        auto found = GroupAlphas().find(group);
        // Uses find so that reading adds no entry; a group whose alpha was never set counts as 1.
        // Two groups at 0.5 give 0.25.
        alpha *= found != GroupAlphas().end() ? found->second : 1.0f;
    }
    if (ignoresParents != nullptr)
        *ignoresParents = false;
    return alpha;
}
