#pragma once
// Fixed-function texture stages of both OpenGL ES devices: a combiner set is a pass's stage
// descriptions; applying it binds each stage's texture on its unit and gives the unit the stage's
// constant colour and combiner words, which the generated programs are built from.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct FixedFunctionDeviceState;
class GfxThreadableDevice;

struct TextureCombinersHandle
{
    TextureCombinersHandle(int count, const Fragmora::TexEnvDescription* descriptions)
        : stageCount(count), environments(descriptions)
    {
    }
    int stageCount;
    const Fragmora::TexEnvDescription* environments; // the caller's, kept alive by the pass
};

// Null (logged) when the stages need more texture-coordinate attributes than the GPU has: position,
// colour and normal take three, each stage one more.
TextureCombinersHandle* CreateTextureCombinersGLES(int count, const Fragmora::TexEnvDescription* environments);
void DeleteTextureCombinersGLES(TextureCombinersHandle*& combiners);
// The stages the fixed-function units take: the set's count, at most the GPU's units and 8.
int TextureCombinerUnitCount(const TextureCombinersHandle& combiners);
// The main-thread form: each stage's texture and constant colour resolved from the sheet, then
// the device's threadable form. Nothing for a null set or sheet.
void SetTextureCombinersFromSheet(GfxThreadableDevice& device, TextureCombinersHandle* combiners,
                                  const Fragmora::PropertySheet* sheet);
// Binds stage i's texture on unit i through the real device, then gives the unit the stage's
// colour and combiners; answers the number of units in use.
int ApplyTextureCombinerStages(FixedFunctionDeviceState& state, const TextureCombinersHandle& combiners,
                               const TextureBinding* bindings, const float* constantColors);
