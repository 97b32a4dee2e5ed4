#include "Runtime/GfxDevice/GLES/TextureCombinersGLES.h"

#include "Runtime/GfxDevice/GLES/FixedFunctionShaderGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Shaders/PropertySheet.h"

#include <algorithm>
#include <vector>

TextureCombinersHandle* CreateTextureCombinersGLES(int count, const Fragmora::TexEnvDescription* environments)
{
    const int attributes = GetGraphicsCaps().glesMaxVertexAttribs;
    if (count < 0 || count + 3 >= attributes || (count > 0 && environments == nullptr))
    {
        ErrorString(FormatLogMessage("Texture combiners with %d stages refused: %d vertex attributes", count,
                                     attributes)
                        .c_str());
        return nullptr;
    }
    return OVRIN_NEW(TextureCombinersHandle, kMemGfxDevice)(count, environments);
}

void DeleteTextureCombinersGLES(TextureCombinersHandle*& combiners)
{
    OVRIN_DELETE(combiners, kMemGfxDevice);
    combiners = nullptr;
}

int TextureCombinerUnitCount(const TextureCombinersHandle& combiners)
{
    return std::clamp(std::min(combiners.stageCount, GetGraphicsCaps().maxFixedFunctionTextureUnits), 0, 8);
}

void SetTextureCombinersFromSheet(GfxThreadableDevice& device, TextureCombinersHandle* combiners,
                                  const Fragmora::PropertySheet* sheet)
{
    if (combiners == nullptr || sheet == nullptr)
        return;
    const int units = TextureCombinerUnitCount(*combiners);
    std::vector<TextureBinding> bindings(static_cast<size_t>(units));
    for (int stage = 0; stage < units; ++stage)
    {
        const Fragmora::TexEnvDescription& description = combiners->environments[stage];
        Fragmora::GetTexEnvForDevice(description, *sheet)->PrepareForDevice(-1, bindings[stage]);
    }
    // Every stage's colour, also of stages beyond the units: the threaded form sends them all.
    std::vector<float> colors(static_cast<size_t>(combiners->stageCount) * 4);
    for (int stage = 0; stage < combiners->stageCount; ++stage)
        ResolveShaderVectorProperty(nullptr, combiners->environments[stage].constantColor, colors.data() + 4 * stage,
                                    nullptr, *sheet);
    device.SetTextureCombinersThreadable(combiners, bindings.data(), colors.data());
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
