// The native halves of OvrinEngine.Gizmos: the player draws no gizmos, so both calls read nothing
// and return at once (null addresses included).

#include "Managed/Engine/Rendering/QualitySettings.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace GizmosBindings
{
void INTERNAL_CALL_DrawLine(ovrinengine::Vector3*, ovrinengine::Vector3*) {}
void INTERNAL_set_color(ovrinengine::Color*) {}

const ScriptBindingList s_Bindings{
    Bind<ovrinengine::Gizmos::Calls::INTERNAL_CALL_DrawLine>(&INTERNAL_CALL_DrawLine),
    Bind<ovrinengine::Gizmos::Calls::INTERNAL_set_color>(&INTERNAL_set_color),
};
}
