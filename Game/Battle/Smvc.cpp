#include "Game/Battle/Smvc.tav.h"

#include "Managed/Engine/EngineAssembly.tav.h"

namespace gamebattle
{
Ref<ovrinengine::Object> Smvc::singletionBody(Ref<corlib::SystemType> type)
{
    Ref<ovrinengine::Object> found = ovrinengine::Object::FindObjectOfType(type);
    if (ovrinengine::Object::op_Implicit(found))
        return found;
    Ref<ovrinengine::GameObject> holder = New<ovrinengine::GameObject>(NotNull(type.Get())->ToString());
    return holder->AddComponent(type);
}
}
