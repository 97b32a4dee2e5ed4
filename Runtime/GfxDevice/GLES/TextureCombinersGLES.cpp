#include "Runtime/GfxDevice/GLES/TextureCombinersGLES.h"

#include "Runtime/GfxDevice/GLES/FixedFunctionShaderGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>

TextureCombinersHandle* CreateTextureCombinersGLES(int count, const Fragmora::TexEnvDescription* environments)
{
    const int attributes = GetGraphicsCaps().glesMaxVertexAttribs;
    if (count + 3 >= attributes)
    {
        ErrorStringFormat("Texture combiners with %d stages refused: %d vertex attributes", count,
                          attributes);
        return nullptr;
    }
    return NewTextureCombiners(count, environments);
}

int ApplyTextureCombinerStages(FixedFunctionDeviceState& state, const TextureCombinersHandle& combiners,
                               const TextureBinding* bindings, const float* constantColors)
{
    const int units = TextureCombinerUnitCount(combiners);
    for (int unit = 0; unit < units; ++unit)
    {
        ApplyTextureToUnit(unit, unit, bindings[unit]);
        TextureUnitStateGLES& record = state.units[unit];
        std::copy(constantColors + 4 * unit, constantColors + 4 * unit + 4, record.color);
        record.colorCombiner = combiners.environments[unit].colorCombiner;
        record.alphaCombiner = combiners.environments[unit].alphaCombiner;
    }
    state.unitCount = units;
    return units;
}
