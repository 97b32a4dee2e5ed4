#pragma once
// The engine's transform behind a managed one, for the kit's passes over every widget a frame: a
// managed call for every read of a placement was most of a moving frame.

#include "Managed/UIKit/UIWidget.tav.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"

#include <bit>

namespace uikit
{
// Null for none or a destroyed one.
inline ::Transform* EngineTransformOf(tavrec::vm::Ref<ovrinengine::Transform> transform)
{
    return ScriptingWrapperTo<::Transform>(ToScriptingObject(transform.Get()));
}

// The engine transform of the component's object, through the managed one kept in `kept`, which
// is taken again once it is gone (a rect transform replaced it). A tween sets its transform every
// frame: through the managed property, the binding's checks and call were most of the tween.
inline ::Transform& KeptEngineTransform(ovrinengine::Component* owner, tavrec::vm::Ref<ovrinengine::Transform>& kept)
{
    if (::Transform* transform = EngineTransformOf(kept)) [[likely]]
        return *transform;
    kept = owner->get_transform();
    return *ScriptingWrapperToOrThrow<::Transform>(ToScriptingObject(kept.Get()));
}

// The managed and the engine vector share a layout (the bindings pin it).
inline Vector3f ToEngineVector(ovrinengine::Vector3 value)
{
    return std::bit_cast<Vector3f>(value);
}
inline ovrinengine::Vector3 ToManagedVector(const Vector3f& value)
{
    return std::bit_cast<ovrinengine::Vector3>(value);
}
}
