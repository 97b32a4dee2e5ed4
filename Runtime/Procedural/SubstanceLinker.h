#pragma once
// Package linking: a list of procedural materials pushed as assemblies into the kit's linker, their
// outputs shuffled into their textures' formats and selected, their constant size and seed set,
// linked into one binary and one kit engine handle that every material linked shares. Failures are
// logged and mark the material (or the remaining batch) broken; the caller never stops.

#include "Platform/ProceduralKit/ProceduralKit.h"

#include <cstdint>
#include <vector>

class ProceduralMaterial;
class ProceduralTexture;
struct SubstanceInput;

// Links the list; the engine handle is made in `engineContext` (the procedural texture system's).
// Link runs never overlap: a second caller waits for the first.
void PackSubstances(const std::vector<ProceduralMaterial*>& materials, ProceduralKit::Context* engineContext);

// Shuffles each texture's output into its format and channel layout; the first kit error, or 0.
uint32_t ShuffleOutputs(ProceduralKit::LinkerHandle* linker, const std::vector<ProceduralTexture*>& textures,
                        std::vector<SubstanceInput>& inputs);
