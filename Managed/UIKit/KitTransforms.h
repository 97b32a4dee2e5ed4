#pragma once
// The engine's transform behind a managed one, for the kit's passes over every widget a frame: a
// managed call for every read of a placement was most of a moving frame.

#include "Managed/UIKit/UIWidget.tav.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"

namespace uikit
{
// Null for none or a destroyed one.
inline ::Transform* EngineTransformOf(tavrec::vm::Ref<ovrinengine::Transform> transform)
{
    return ScriptingWrapperTo<::Transform>(ToScriptingObject(transform.Get()));
}
}
