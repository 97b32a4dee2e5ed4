#pragma once
// OvrinEngine.RectTransform, OvrinEngine.CanvasGroup and OvrinEngine.RectTransformUtility
// (RectTransform.tav); the tracker's bodies are inline, as a value type's are.

#include "Managed/Engine/Canvas/RectTransform.tav.h"

namespace ovrinengine
{
inline void DrivenRectTransformTracker::Add(Ref<Object>, Ref<RectTransform>, DrivenTransformProperties)
{
}
inline void DrivenRectTransformTracker::Clear()
{
}
}
