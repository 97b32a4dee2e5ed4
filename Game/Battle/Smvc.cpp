#include "Game/Battle/Smvc.tav.h"

#include "Managed/Engine/EngineAssembly.tav.h"
#include "libtavrec/icalls/TypeCalls.h"

namespace gamebattle
{
Ref<ovrinengine::Object> Smvc::singletionBody(Ref<corlib::SystemType> type)
{
    Ref<ovrinengine::Object> found = ovrinengine::Object::FindObjectOfType(type);
    if (ovrinengine::Object::op_Implicit(found))
        return found;
    // Named with the type's own text, as a type prints (not the type object's class name).
    Ref<ovrinengine::GameObject> holder =
        New<ovrinengine::GameObject>(StringRef(tavrec::icalls::TypeCalls::GetFullName(NotNull(type.Get()), true, false)));
    return holder->AddComponent(type);
}
}
