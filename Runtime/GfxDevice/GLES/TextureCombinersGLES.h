#pragma once
// Fixed-function texture stages of both OpenGL ES devices: a combiner set is a pass's stage
// descriptions; applying it binds each stage's texture on its unit and gives the unit the stage's
// constant colour and combiner words, which the generated programs are built from.

#include "Runtime/GfxDevice/TextureCombiners.h"

struct FixedFunctionDeviceState;

// Null (logged) when the stages need more texture-coordinate attributes than the GPU has: position,
// colour and normal take three, each stage one more.
TextureCombinersHandle* CreateTextureCombinersGLES(int count, const Fragmora::TexEnvDescription* environments);
// Binds stage i's texture on unit i through the real device, then gives the unit the stage's
// colour and combiners; answers the number of units in use.
int ApplyTextureCombinerStages(FixedFunctionDeviceState& state, const TextureCombinersHandle& combiners,
                               const TextureBinding* bindings, const float* constantColors);
