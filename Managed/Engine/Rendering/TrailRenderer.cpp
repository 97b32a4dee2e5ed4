/*
 * Reads and writes a trail's two widths straight through native bindings, with no range check or
 * caching.
 */
#include "Managed/Engine/Rendering/TrailRenderer.h"

namespace ovrinengine
{
float TrailRenderer::get_startWidth()
{
    return Calls::get_startWidth::Call(this);
}
void TrailRenderer::set_startWidth(float value)
{
    Calls::set_startWidth::Call(this, value);
}
float TrailRenderer::get_endWidth()
{
    return Calls::get_endWidth::Call(this);
}
void TrailRenderer::set_endWidth(float value)
{
    Calls::set_endWidth::Call(this, value);
}
}
