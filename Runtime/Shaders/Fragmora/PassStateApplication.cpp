// Resolving a pass's fixed-function values for the device, or recording them unresolved.

#include "Runtime/Shaders/Fragmora/PassStateApplication.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Fragmora/PassState.h"

namespace Fragmora
{
// Sends a pass's fixed-function values to the current device in one of two forms. The Apply
// functions return without effect when no device is current, then ask the device whether it is
// recording. A recording device gets the property references built by ToPropertyRef together with
// the sheet's address, while one that draws directly gets plain floats from ResolveFloat and
// ResolveColor. Nothing is kept here between calls.
FloatPropertyRef ToPropertyRef(const FloatOrProperty& value)
{
    return {value.value, value.property};
}

// Carries the four component references as well as the whole-colour property, because resolving a
// colour tries that property first and falls back to the components.
ColorPropertyRef ToPropertyRef(const ColorOrProperty& value)
{
    return {{ToPropertyRef(value.r), ToPropertyRef(value.g), ToPropertyRef(value.b), ToPropertyRef(value.a)},
            value.property};
}
}

// The device-facing helpers are global functions over the shader system's value forms.
namespace
{
using Fragmora::ColorOrProperty;
using Fragmora::DevicePropertySheet;
using Fragmora::FloatOrProperty;
using Fragmora::ResolveColor;
using Fragmora::ResolveFloat;
using Fragmora::ToPropertyRef;
}

// Only the alpha reference still depends on the sheet here; the state object is passed on as
// built, so it must come from a block made on the device that is current now.
void ApplyBlendState(const DeviceBlendState* state, const FloatOrProperty& alphaTestReference,
                     const DevicePropertySheet& sheet)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    if (device->IsRecording())
        device->RecordSetBlendState(state, ToPropertyRef(alphaTestReference), &sheet);
    else
        device->SetBlendState(state, ResolveFloat(alphaTestReference, sheet));
}

void ApplyFixedFunctionMaterial(const ColorOrProperty& ambient, const ColorOrProperty& diffuse,
                                const ColorOrProperty& specular, const ColorOrProperty& emission,
                                const FloatOrProperty& shininess, const DevicePropertySheet& sheet)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    if (device->IsRecording())
    {
        device->RecordSetMaterial(ToPropertyRef(ambient), ToPropertyRef(diffuse), ToPropertyRef(specular),
                                  ToPropertyRef(emission), ToPropertyRef(shininess), &sheet);
        return;
    }
    // The rows follow SetMaterial's argument order. All are plain float arrays, so a swapped pair
    // would still compile.
    float colors[4][4];
    ResolveColor(ambient, sheet, colors[0]);
    ResolveColor(diffuse, sheet, colors[1]);
    ResolveColor(specular, sheet, colors[2]);
    ResolveColor(emission, sheet, colors[3]);
    device->SetMaterial(colors[0], colors[1], colors[2], colors[3], ResolveFloat(shininess, sheet));
}

void ApplyConstantColor(const ColorOrProperty& color, const DevicePropertySheet& sheet)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    if (device->IsRecording())
    {
        device->RecordSetColor(ToPropertyRef(color), &sheet);
        return;
    }
    float value[4];
    ResolveColor(color, sheet, value);
    device->SetColor(value);
}

void ApplyFogState(int fogMode, const FloatOrProperty& start, const FloatOrProperty& end,
                   const FloatOrProperty& density, const ColorOrProperty& color, const DevicePropertySheet& sheet)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    if (device->IsRecording())
    {
        device->RecordEnableFog(fogMode, ToPropertyRef(start), ToPropertyRef(end), ToPropertyRef(density),
                                ToPropertyRef(color), &sheet);
        return;
    }
    // Start, end, density and colour are resolved whatever the mode, kFogOff included.
    GfxFogParams fog;
    fog.mode = fogMode;
    ResolveColor(color, sheet, fog.color);
    fog.start = ResolveFloat(start, sheet);
    fog.end = ResolveFloat(end, sheet);
    fog.density = ResolveFloat(density, sheet);
    device->EnableFog(fog);
}
