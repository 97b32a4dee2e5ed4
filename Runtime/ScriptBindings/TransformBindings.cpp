// The native halves of OvrinEngine.Transform.

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace TransformBindings
{
void Translate(ovrinengine::Transform* self, float x, float y, float z)
{
    Transform& transform = Self<Transform>(self);
    transform.SetPosition(transform.GetPosition() + Vector3f(x, y, z));
}

float GetPositionX(ovrinengine::Transform* self)
{
    return Self<Transform>(self).GetPosition().x;
}

const ScriptBindingList s_Bindings{
    Bind<ovrinengine::Transform::Calls::Translate>(&Translate),
    Bind<ovrinengine::Transform::Calls::GetPositionX>(&GetPositionX),
};
}
