#pragma once
// What the GUI's bindings share: a managed content as the native one and the managed rectangle as
// the engine's.

#include "Managed/Engine/GUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/ObjectModel/Math/Rect.h"

// The shared temporary native content filled from a managed one (null: a warning, empty content);
// valid until the next fill.
const GUIContent& GUIContentFromManagedTemp(ovrinengine::GUIContent* content);

// The native style behind a style handle; a zero handle raises NullReferenceException.
GUIStyle& GUIStyleFromHandle(intptr_t handle);

inline Rectf ToRectf(ovrinengine::Rect rect)
{
    return Rectf(rect.get_x(), rect.get_y(), rect.get_width(), rect.get_height());
}
inline ovrinengine::Rect FromRectf(const Rectf& rect)
{
    ovrinengine::Rect managed;
    managed.Set(rect.x, rect.y, rect.width, rect.height);
    return managed;
}
