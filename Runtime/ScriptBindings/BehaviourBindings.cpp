// The native halves of OvrinEngine.Behaviour.

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace BehaviourBindings
{
bool get_enabled(ovrinengine::Behaviour* self)
{
    return Self<Behaviour>(self).GetEnabled();
}

// Not the same question as get_enabled: the answer is whether the behaviour is currently added to
// its manager.
bool get_isActiveAndEnabled(ovrinengine::Behaviour* self)
{
    return Self<Behaviour>(self).IsAddedToManager();
}

void set_enabled(ovrinengine::Behaviour* self, ManagedBoolean value)
{
    Self<Behaviour>(self).SetEnabled(value);
}

// Each entry ties a managed call to the native function answering it, so a new function here also
// needs its own entry.
const ScriptBindingList s_Bindings{
    Bind<ovrinengine::Behaviour::Calls::get_enabled>(&get_enabled),
    Bind<ovrinengine::Behaviour::Calls::get_isActiveAndEnabled>(&get_isActiveAndEnabled),
    Bind<ovrinengine::Behaviour::Calls::set_enabled>(&set_enabled),
};
}
