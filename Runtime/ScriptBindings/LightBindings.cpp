// The native halves of OvrinEngine.Light: its colour, kept exactly as the script gives it; the
// light works out its derived values (the final colour among them) from it.

#include "Managed/Engine/Rendering/Light.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include <bit>

namespace LightBindings
{
using Managed = ovrinengine::Light;
using ManagedColor = ovrinengine::Color;

static_assert(sizeof(ManagedColor) == sizeof(ColorRGBAf));

void INTERNAL_get_color(Managed* self, ManagedColor* color)
{
    Value(color) = std::bit_cast<ManagedColor>(ScriptingWrapperToLightOrThrow(Wrapper(self))->m_Color);
}

void INTERNAL_set_color(Managed* self, ManagedColor* color)
{
    ScriptingWrapperToLightOrThrow(Wrapper(self))->SetColor(std::bit_cast<ColorRGBAf>(Value(color)));
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::INTERNAL_get_color>(&INTERNAL_get_color),
    Bind<Managed::Calls::INTERNAL_set_color>(&INTERNAL_set_color),
};
}
