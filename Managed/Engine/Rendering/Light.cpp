// The bodies of OvrinEngine.Light: each forwards to its internal call.

#include "Managed/Engine/Rendering/Light.h"

namespace ovrinengine
{
Color Light::get_color()
{
    Color value{};
    INTERNAL_get_color(value);
    return value;
}
void Light::set_color(Color value)
{
    INTERNAL_set_color(value);
}
void Light::INTERNAL_get_color(Color& value)
{
    Calls::INTERNAL_get_color::Call(this, &value);
}
void Light::INTERNAL_set_color(Color& value)
{
    Calls::INTERNAL_set_color::Call(this, &value);
}
}
