/*
 * Makes and frees sets of fixed-function texture stages, and resolves a set against a property
 * sheet into the arrays that the device's threadable call takes. A set only points at its stage
 * descriptions, so they must outlive it. Bindings are resolved for the stages the units take,
 * colours for every stage.
 */
#include "Runtime/GfxDevice/TextureCombiners.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/ShaderRecords/PropertySheet.h"

#include <algorithm>
#include <vector>

TextureCombinersHandle* NewTextureCombiners(int count, const Fragmora::TexEnvDescription* environments, uint32_t texGens)
{
    // A count of 0 is valid even without descriptions.
    if (count < 0 || (count > 0 && environments == nullptr))
    {
        ErrorStringFormat("Texture combiners with %d stages refused: %s", count,
                          count < 0 ? "a negative count" : "no stage descriptions");
        return nullptr;
    }
    return OVRIN_NEW(TextureCombinersHandle, kMemGfxDevice)(count, environments, texGens);
}

void FreeTextureCombiners(TextureCombinersHandle*& combiners)
{
    OVRIN_DELETE(combiners, kMemGfxDevice);
    combiners = nullptr;
}

int TextureCombinerUnitCount(const TextureCombinersHandle& combiners)
{
    // Ten stages on 4 units give 4, on 16 units 8. The cap of 8 also keeps the texgen shift below
    // 32 bits, as texGens holds eight nibbles.
    return std::clamp(std::min(combiners.stageCount, GetGraphicsCaps().maxFixedFunctionTextureUnits), 0, 8);
}

void SetTextureCombinersFromSheet(GfxThreadableDevice& device, TextureCombinersHandle* combiners,
                                  const Fragmora::DevicePropertySheet* sheet)
{
    if (combiners == nullptr || sheet == nullptr)
        return;
    const int units = TextureCombinerUnitCount(*combiners);
    std::vector<TextureBinding> bindings(static_cast<size_t>(units));
    for (int stage = 0; stage < units; ++stage)
    {
        const Fragmora::TexEnvDescription& description = combiners->environments[stage];
        Fragmora::GetTexEnvForDevice(description, *sheet)
            ->PrepareForDevice(description.matrixProperty, *sheet, bindings[stage]);
        // With texGens 0xFFFFFF2F, stage 1 reads 2 and flags 0x105 become 0x125; stage 0 reads 15
        // and keeps its binding's own mode.
        const uint32_t texGen = (combiners->texGens >> (4 * stage)) & 0xFu;
        if (texGen != 0xFu)
            bindings[stage].flags = (bindings[stage].flags & ~0xF0u) | texGen << 4;
    }
    // Every stage's colour, also of stages beyond the units: the threaded form sends them all.
    std::vector<float> colors(static_cast<size_t>(combiners->stageCount) * 4);
    for (int stage = 0; stage < combiners->stageCount; ++stage)
        ResolveShaderVectorProperty(nullptr, combiners->environments[stage].constantColor, colors.data() + 4 * stage,
                                    nullptr, *sheet);
    // Both vectors die on return, so these pointers are good only during the call.
    device.SetTextureCombinersThreadable(combiners, bindings.data(), colors.data());
}
