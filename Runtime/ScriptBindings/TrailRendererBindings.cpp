// The native halves of OvrinEngine.TrailRenderer: its widths, stored unchecked; the trail takes
// them at its next rebuild.

#include "Managed/Engine/Rendering/TrailRenderer.h"
#include "Runtime/MeshRenderers/TrailRenderer.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace TrailRendererBindings
{
using Managed = ovrinengine::TrailRenderer;

float get_startWidth(Managed* self)
{
    // Self answers a reference to the engine object and raises for a null or destroyed receiver,
    // so GetStartWidth runs only on a live trail.
    return Self<TrailRenderer>(self).GetStartWidth();
}

void set_startWidth(Managed* self, float width)
{
    Self<TrailRenderer>(self).SetStartWidth(width);
}

float get_endWidth(Managed* self)
{
    return Self<TrailRenderer>(self).GetEndWidth();
}

void set_endWidth(Managed* self, float width)
{
    Self<TrailRenderer>(self).SetEndWidth(width);
}

// Bind takes the managed call as its template argument and the native half as its value; a new
// width call needs both its function above and its entry here.
const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::get_startWidth>(&get_startWidth),
    Bind<Managed::Calls::set_startWidth>(&set_startWidth),
    Bind<Managed::Calls::get_endWidth>(&get_endWidth),
    Bind<Managed::Calls::set_endWidth>(&set_endWidth),
};
}
