#pragma once
// The kit's package format ("OPKG", version 1, little-endian): a header with the whole size and a
// CRC-32 of the body, then the inputs, the nodes (each naming only earlier nodes) and the outputs.
// README.md gives the byte layout. Parsing checks every count, length, index and value against the
// data and the format, so a package that parses can be evaluated without further checks.

#include "Platform/ProceduralKit/ProceduralKit.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ProceduralKit
{
constexpr uint32_t kPackageVersion = 1;
constexpr size_t kPackageHeaderSize = 24;
constexpr uint16_t kConstantParameter = 0xFFFF;

// Node operations; the value is the byte stored. Arity and parameter counts: NodeSourceCount,
// NodeParameterCount.
enum NodeOp : uint8_t
{
    kOpSolidColor = 1,
    kOpLinearGradient = 2,
    kOpRadialGradient = 3,
    kOpValueNoise = 4,
    kOpGradientNoise = 5,
    kOpCells = 6,
    kOpChecker = 7,
    kOpBricks = 8,
    kOpImageInput = 9,
    kOpBlend = 20,
    kOpLevels = 21,
    kOpBlur = 22,
    kOpWarp = 23,
    kOpNormalFromHeight = 24,
    kOpChannelShuffle = 25,
};
// -1 for a byte that is no operation.
int NodeSourceCount(uint8_t op);
int NodeParameterCount(uint8_t op);
const char* NodeOpName(uint8_t op);
// The operation of a name ("bricks", "blend", ...), 0 when none.
uint8_t NodeOpFromName(const std::string& name);

enum BlendMode : uint32_t
{
    kBlendCopy = 0,
    kBlendAdd = 1,
    kBlendSubtract = 2,
    kBlendMultiply = 3,
    kBlendScreen = 4,
    kBlendMax = 5,
    kBlendMin = 6,
};

enum OutputUsage : uint8_t
{
    kUsageDiffuse = 0,
    kUsageNormal = 1,
    kUsageHeight = 2,
    kUsageSpecular = 3,
    kUsageEmissive = 4,
    kUsageOpacity = 5,
    kUsageRoughness = 6,
    kUsageAmbientOcclusion = 7,
};

struct PackageEnumItem
{
    int32_t value = 0;
    std::string label;
};

struct PackageInput
{
    uint32_t identifier = 0;
    uint8_t type = kInputFloat1;
    bool clamp = false;
    uint8_t imageFormat = kFormatRGBA8; // of the requests an image input makes
    std::string name;
    std::string description;
    float defaultValue[4] = {}; // integer types hold whole numbers
    float minimum = 0.0f;
    float maximum = 1.0f;
    std::vector<PackageEnumItem> enumValues;
};

// A parameter reads a constant or one component of an input.
struct PackageParameter
{
    uint16_t input = kConstantParameter;
    uint8_t component = 0;
    float constant = 0.0f;
};

struct PackageNode
{
    uint8_t op = kOpSolidColor;
    std::vector<uint16_t> sources;
    std::vector<PackageParameter> parameters;
};

struct PackageOutput
{
    uint32_t identifier = 0;
    uint16_t node = 0;
    uint8_t usage = kUsageDiffuse;
    std::string name;
};

struct Package
{
    std::vector<PackageInput> inputs;
    std::vector<PackageNode> nodes;
    std::vector<PackageOutput> outputs;
};

// Fills `package` from the bytes; false with the reason in `error` when they are no valid package.
bool ParsePackage(const void* data, size_t size, Package& package, std::string& error);
// The bytes of a package (which ParsePackage accepts when the package is valid).
std::vector<uint8_t> WritePackage(const Package& package);
// The same checks ParsePackage makes of the parsed form; empty when valid.
std::string ValidatePackage(const Package& package);

// Built-in input names.
constexpr const char* kOutputSizeInput = "$outputsize"; // two integers: log2 of width and height
constexpr const char* kRandomSeedInput = "$randomseed"; // one integer
constexpr const char* kTimeInput = "$time";             // one float, seconds
constexpr int kDefaultOutputSizeLog2 = 8;
constexpr int kMaxOutputSizeLog2 = 12;
} // namespace ProceduralKit
