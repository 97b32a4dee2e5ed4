#pragma once
// Procedural packages from a short text description, one item a line ('#' starts a comment):
//   input <name> <type> [defaults...] [min <v>] [max <v>] [clamp] [format <code>] [id <n>]
//         [enum <value>:<label>...] [description "<text>"]
//   node <name> <operation> [sources...] : [parameters...]
//   output <name> <node> [usage <diffuse|normal|height|specular|...>] [id <n>]
// Types: float1 to float4, int1 to int4, image, enum (one integer with its "enum" values). A
// parameter is a number, or an input's component as <input>.<0-3> (<input> alone: component 0); an
// image node's one parameter names its image input. Inputs take identifiers 101, 102, ... and
// outputs 1, 2, ... in order unless "id" gives one.

#include "Platform/ProceduralKit/ProceduralKitPackage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ProceduralPackage
{
// False with "line N: reason" in `error` when the description is not valid.
bool ParseDescription(const std::string& text, ProceduralKit::Package& package, std::string& error);
// The package's bytes; throws std::invalid_argument with the reason on a bad description (for
// tests and content writers, whose descriptions are their own).
std::vector<uint8_t> PackageFromDescription(const std::string& text);
// The linked data of the package linked alone, every output offered; empty when it does not link.
std::vector<uint8_t> LinkedDataOf(const std::vector<uint8_t>& package);
} // namespace ProceduralPackage
