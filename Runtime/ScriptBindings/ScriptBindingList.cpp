/*
 * Fills the internal-call table from a unit's list, inside the constructor, so defining a static
 * list is enough to register it.
 */
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include "Runtime/Mono/ScriptingAPI.h"

#include <string>

ScriptBindingList::ScriptBindingList(std::initializer_list<ScriptBinding> bindings)
{
    for (const ScriptBinding& binding : bindings)
    {
        const std::string signature(binding.signature);
        // Cuts at the first '(': "A.B::C(int)" becomes "A.B::C"; a signature without one stays
        // whole.
        AddScriptBinding(signature.substr(0, signature.find('(')).c_str(), binding.function, binding.calledDirectly);
    }
}
