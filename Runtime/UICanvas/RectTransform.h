#pragma once
// RectTransform: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/ObjectModel/Math/Vector2.h"

class RectTransform : public Transform
{
    OVRIN_DECLARE_OBJECT_CLASS(RectTransform, Transform, 224)
public:
    using Super::Super;

    Rectf GetRect() const;
    Vector2f GetSizeDelta() const;
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);
};

// The engine core tests transforms against this class ID.
static_assert(RectTransform::kClassID == kRectTransformClassID);

void RegisterClassCallbacks_RectTransform();
