#pragma once
// What the parser takes from the shader names below it: property ids, the error list, the
// keyword indices and the combiner word's encoding. Every use goes through here, so the parser
// meets those tables in one place.

#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/ShaderNames/ShaderErrors.h"
#include "Runtime/ShaderNames/TextureCombinerState.h"

#include <cstdint>
#include <string>

namespace Fragmora
{
// The property id of a name, interning it when new.
int32_t PropertyIdOf(const char* name);

// Records one entry (detail and group empty, not persistent).
void AddShaderError(ShaderErrors& errors, const std::string& message, int line, bool warning);

// The mesh channel of a binding's source name (any letter case): 0 "VERTEX", 1 "NORMAL",
// 2 "COLOR", 3 "TEXCOORD", 4 "TEXCOORD1", 5 "TANGENT"; -1 for any other.
int VertexChannelOfName(const char* name);

// The keyword index 0 to 63 of a text (the engine's own keywords first), adding it while fewer than
// 64 exist; 64, with an error naming it, when the map is full.
int ShaderKeywordIndex(const char* keyword);
}
