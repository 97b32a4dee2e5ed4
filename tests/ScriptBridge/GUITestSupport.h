#pragma once
// What the managed GUI's tests share: a rectangle by its four values, and one synthetic event sent
// through the GUI manager as the frame's dispatch sends it (the layout pass first).

#include "Managed/Engine/GUI/GUIStyle.h"
#include "Managed/Engine/Math/Rect.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "libtavrec/api/RuntimeApi.h"

namespace ovrintest
{
inline ovrinengine::Rect RectAt(float x, float y, float width, float height)
{
    ovrinengine::Rect rect;
    rect.Set(x, y, width, height);
    return rect;
}

// A skin made as scripts make one (ScriptableObject.CreateInstance); the caller destroys its host.
inline tavrec::vm::Ref<ovrinengine::GUISkin> NewScriptSkin()
{
    using namespace tavrec::api;
    return static_cast<ovrinengine::GUISkin*>(
        ovrinengine::ScriptableObject::CreateInstanceFromType(TypeGetObject(ClassType(tavrec::vm::ClassOf<ovrinengine::GUISkin>())))
            .Get());
}

inline void DispatchGUIEvent(int32_t type, float x, float y, Vector2f delta = Vector2f(0, 0))
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    event.delta = delta;
    GetGUIManager().DispatchEventToBehaviours(event, type == kGUIEventRepaint ? kGUIDispatchRepaint : kGUIDispatchInput);
}
}
