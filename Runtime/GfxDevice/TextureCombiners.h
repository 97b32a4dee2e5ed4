#pragma once
// A combiner set: a pass's fixed-function texture stage descriptions, which the devices that
// generate fixed-function programs build them from. The main-thread form resolves each stage's
// texture and constant colour from a property sheet and hands them to the device's threadable form.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxThreadableDevice;

struct TextureCombinersHandle
{
    // Every unit's texgen nibble 15: none given.
    static constexpr uint32_t kNoTexGens = 0xFFFFFFFFu;

    TextureCombinersHandle(int count, const Fragmora::TexEnvDescription* descriptions, uint32_t unitTexGens = kNoTexGens)
        : stageCount(count), environments(descriptions), texGens(unitTexGens)
    {
    }
    int stageCount;
    const Fragmora::TexEnvDescription* environments; // the caller's, kept alive by the pass
    // 4 bits per unit (units 0 to 7): a texgen mode that replaces the one of the unit's binding,
    // 15 for none.
    uint32_t texGens;
};

// A new set; null (logged) for a negative count or stages without descriptions.
TextureCombinersHandle* NewTextureCombiners(int count, const Fragmora::TexEnvDescription* environments,
                                            uint32_t texGens = TextureCombinersHandle::kNoTexGens);
void FreeTextureCombiners(TextureCombinersHandle*& combiners);
// The stages the fixed-function units take: the set's count, at most the GPU's units and 8.
int TextureCombinerUnitCount(const TextureCombinersHandle& combiners);
// The main-thread form: each stage's texture binding (with the set's texgen mode where it gives
// one) and constant colour resolved from the sheet, then the device's threadable form. Nothing
// for a null set or sheet.
void SetTextureCombinersFromSheet(GfxThreadableDevice& device, TextureCombinersHandle* combiners,
                                  const Fragmora::DevicePropertySheet* sheet);
