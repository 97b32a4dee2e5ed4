#pragma once
// The fixed-function render state of a pass sent to the current device: values resolved against
// the sheet, or, while the device records a display list, handed over unresolved with the sheet so
// that the list patches them at every replay.

#include "Runtime/GfxDevice/ShaderRecords/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/ParserPassState.h"

struct DeviceBlendState;

namespace Fragmora
{
// The device records of the value forms.
FloatPropertyRef ToPropertyRef(const FloatOrProperty& value);
ColorPropertyRef ToPropertyRef(const ColorOrProperty& value);
}

void ApplyBlendState(const DeviceBlendState* state, const Fragmora::FloatOrProperty& alphaTestReference,
                     const Fragmora::DevicePropertySheet& sheet);
void ApplyFixedFunctionMaterial(const Fragmora::ColorOrProperty& ambient, const Fragmora::ColorOrProperty& diffuse,
                                const Fragmora::ColorOrProperty& specular, const Fragmora::ColorOrProperty& emission,
                                const Fragmora::FloatOrProperty& shininess, const Fragmora::DevicePropertySheet& sheet);
void ApplyConstantColor(const Fragmora::ColorOrProperty& color, const Fragmora::DevicePropertySheet& sheet);
void ApplyFogState(int fogMode, const Fragmora::FloatOrProperty& start, const Fragmora::FloatOrProperty& end,
                   const Fragmora::FloatOrProperty& density, const Fragmora::ColorOrProperty& color,
                   const Fragmora::DevicePropertySheet& sheet);
