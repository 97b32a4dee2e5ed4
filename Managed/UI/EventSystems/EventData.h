#pragma once
// RaycastResult's bodies (EventData.tav): inline, so the raycasters' appends compile through them.

#include "Managed/UI/EventSystems/EventData.tav.h"

namespace ovrinengine::eventsystems
{
// Out of line: they reach the raycaster's class, which this header cannot see whole.
bool IsValidRaycastResult(const RaycastResult& result);
TavrecString* TextOfRaycastResult(const RaycastResult& result);

inline Ref<GameObject> RaycastResult::get_gameObject() { return m_GameObject; }
inline void RaycastResult::set_gameObject(Ref<GameObject> value) { m_GameObject = value; }
inline void RaycastResult::Clear()
{
    m_GameObject = nullptr;
    module = nullptr;
    distance = 0;
    index = 0;
    depth = 0;
}
inline bool RaycastResult::get_isValid() { return IsValidRaycastResult(*this); }
inline TavrecString* RaycastResult::ToStringBody() { return TextOfRaycastResult(*this); }
}
