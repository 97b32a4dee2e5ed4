/*
 * Forwards the quality level query and gizmo drawing to static engine calls, passing line ends and
 * colour as pointers to parameter copies that outlive the call.
 */
#include "Managed/Engine/Rendering/QualitySettings.h"

namespace ovrinengine
{
int32_t QualitySettings::GetQualityLevelBody()
{
    return Calls::GetQualityLevel::Call();
}

void Gizmos::DrawLineBody(Vector3 from, Vector3 to)
{
    INTERNAL_CALL_DrawLine(from, to);
}
void Gizmos::INTERNAL_CALL_DrawLineBody(Vector3& from, Vector3& to)
{
    Calls::INTERNAL_CALL_DrawLine::Call(&from, &to);
}
void Gizmos::set_color(Color value)
{
    INTERNAL_set_color(value);
}
void Gizmos::INTERNAL_set_colorBody(Color& value)
{
    Calls::INTERNAL_set_color::Call(&value);
}
}
