#pragma once
// The linked data ("OPLK", version 1): the linker writes it, an engine handle reads it. A header
// with the whole size and a CRC-32 of the body, then the assemblies (each package's bytes and the
// identifiers its inputs and outputs were given), the shuffled outputs, the constant inputs and
// the selected outputs. README.md gives the byte layout.

#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Platform/ProceduralKit/ProceduralKitPackage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ProceduralKit
{
constexpr size_t kLinkedHeaderSize = 24;

struct LinkedAssembly
{
    std::vector<uint8_t> bytes; // the package as pushed
    Package package;
    std::vector<uint32_t> inputIdentifiers; // one per package input, after collisions
    std::vector<uint32_t> outputIdentifiers;
};

struct LinkedShuffle
{
    uint32_t identifier = 0;
    uint8_t formatCode = kFormatRGBA8;
    bool mipmaps = false;
    ShuffleDescriptor descriptor;
};

struct LinkedConstant
{
    uint32_t input = 0;
    int32_t values[4] = {};
};

struct LinkedData
{
    std::vector<LinkedAssembly> assemblies;
    std::vector<LinkedShuffle> shuffles;
    std::vector<LinkedConstant> constants;
    std::vector<uint32_t> selected;
};

std::vector<uint8_t> WriteLinkedData(const LinkedData& linked);
// `size` 0 trusts the header's size; otherwise the two must agree. False with the reason when the
// bytes are no valid linked data.
bool ParseLinkedData(const void* data, size_t size, LinkedData& linked, std::string& error);
} // namespace ProceduralKit
