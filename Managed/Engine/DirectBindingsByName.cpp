// The fallbacks of the direct bindings, for a program without the bindings units that define
// them: weak, so a unit in the program replaces its own at link time. Each calls by name through
// its call's slot, so there the name decides as for any call: a fake bound by name is reached, and
// a name bound to nothing raises NotSupportedException naming it (InternalCall.h). A new direct
// binding gets its fallback here: without one, a program without its unit does not link. Compiled
// on its own, never batched with code that calls them.

#include "Managed/Engine/GUI/GUI.h"
#include "Managed/Engine/Application/Input.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/EngineAssembly.h"

namespace ovrinengine
{
[[gnu::weak]] void GUI::Calls::INTERNAL_CALL_DoLabelBinding(Rect* position, GUIContent* content, intptr_t style)
{
    INTERNAL_CALL_DoLabel::ThroughSlot(position, content, style);
}
[[gnu::weak]] bool GUI::Calls::INTERNAL_CALL_DoButtonBinding(Rect* position, GUIContent* content, intptr_t style)
{
    return INTERNAL_CALL_DoButton::ThroughSlot(position, content, style);
}

[[gnu::weak]] bool Input::Calls::GetKeyIntBinding(int32_t key)
{
    return GetKeyInt::ThroughSlot(key);
}
[[gnu::weak]] bool Input::Calls::GetKeyUpIntBinding(int32_t key)
{
    return GetKeyUpInt::ThroughSlot(key);
}
[[gnu::weak]] bool Input::Calls::GetKeyDownIntBinding(int32_t key)
{
    return GetKeyDownInt::ThroughSlot(key);
}
[[gnu::weak]] float Input::Calls::GetAxisBinding(TavrecString* axisName)
{
    return GetAxis::ThroughSlot(axisName);
}
[[gnu::weak]] float Input::Calls::GetAxisRawBinding(TavrecString* axisName)
{
    return GetAxisRaw::ThroughSlot(axisName);
}
[[gnu::weak]] bool Input::Calls::GetButtonDownBinding(TavrecString* buttonName)
{
    return GetButtonDown::ThroughSlot(buttonName);
}
[[gnu::weak]] bool Input::Calls::GetMouseButtonBinding(int32_t button)
{
    return GetMouseButton::ThroughSlot(button);
}
[[gnu::weak]] bool Input::Calls::GetMouseButtonDownBinding(int32_t button)
{
    return GetMouseButtonDown::ThroughSlot(button);
}
[[gnu::weak]] bool Input::Calls::GetMouseButtonUpBinding(int32_t button)
{
    return GetMouseButtonUp::ThroughSlot(button);
}
[[gnu::weak]] Vector3 Input::Calls::get_mousePositionBinding()
{
    return get_mousePosition::ThroughSlot();
}
[[gnu::weak]] int32_t Input::Calls::get_touchCountBinding()
{
    return get_touchCount::ThroughSlot();
}

[[gnu::weak]] void Transform::Calls::INTERNAL_get_positionBinding(Transform* self, Vector3* value)
{
    INTERNAL_get_position::ThroughSlot(self, value);
}
[[gnu::weak]] void Transform::Calls::INTERNAL_set_positionBinding(Transform* self, Vector3* value)
{
    INTERNAL_set_position::ThroughSlot(self, value);
}
[[gnu::weak]] void Transform::Calls::INTERNAL_get_localPositionBinding(Transform* self, Vector3* value)
{
    INTERNAL_get_localPosition::ThroughSlot(self, value);
}
[[gnu::weak]] void Transform::Calls::INTERNAL_set_localPositionBinding(Transform* self, Vector3* value)
{
    INTERNAL_set_localPosition::ThroughSlot(self, value);
}
[[gnu::weak]] float Time::Calls::get_timeBinding()
{
    return get_time::ThroughSlot();
}
[[gnu::weak]] float Time::Calls::get_deltaTimeBinding()
{
    return get_deltaTime::ThroughSlot();
}
[[gnu::weak]] float Time::Calls::get_unscaledTimeBinding()
{
    return get_unscaledTime::ThroughSlot();
}
[[gnu::weak]] float Time::Calls::get_unscaledDeltaTimeBinding()
{
    return get_unscaledDeltaTime::ThroughSlot();
}
[[gnu::weak]] float Time::Calls::get_timeScaleBinding()
{
    return get_timeScale::ThroughSlot();
}
[[gnu::weak]] int32_t Time::Calls::get_frameCountBinding()
{
    return get_frameCount::ThroughSlot();
}
[[gnu::weak]] float Time::Calls::get_realtimeSinceStartupBinding()
{
    return get_realtimeSinceStartup::ThroughSlot();
}
}
