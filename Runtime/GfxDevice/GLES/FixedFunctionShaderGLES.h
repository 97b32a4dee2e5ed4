#pragma once
// GLSL texts for draws written in fixed-function terms: the key of what the generated program
// depends on, and the vertex and fragment texts made from it (GLSL 100 for version 200, "300 es"
// from 300 on).

#include <cstdint>
#include <string>

struct FixedFunctionStateGLES
{
    enum Flags : uint16_t
    {
        kLighting = 1 << 0,
        kSpecular = 1 << 1,
        kAllLightsDirectional = 1 << 2,
        kPoints = 1 << 3,
        kNoVertexColor = 1 << 4,
        kColorMaterialAmbientDiffuse = 1 << 5,
        kColorMaterialEmission = 1 << 6,
    };

    uint32_t colorCombiners[8];
    uint32_t alphaCombiners[8];
    int32_t texGen[8]; // 0 none, 1 sphere map, 2 object linear, 3 eye linear, 4 cube reflection, 5 cube normal
    uint32_t lightTypes;       // 4 bits per light: 0 spot, 1 directional, 2 point
    uint32_t texTransformBits; // bit 2i: unit i transforms its coordinates; bit 2i+1: projected
    uint16_t flags;
    uint8_t cubeMask;
    uint8_t unitCount;
    uint8_t lightCount;
    int8_t fogMode;   // 0 none, 1 linear, 2 exp, 3 exp2
    int8_t alphaFunc; // 0 none, 1 never, 2 less ... 7 greater-equal, 8 always

    // All 0xFF, then no texgen, transforms or cube units: the state before the fields are filled.
    FixedFunctionStateGLES();

    bool IsCube(int unit) const { return (cubeMask >> unit) & 1; }
    bool Transforms(int unit) const { return (texTransformBits >> (2 * unit)) & 1; }
    bool Projects(int unit) const { return (texTransformBits >> (2 * unit + 1)) & 1; }
    int LightType(int light) const { return static_cast<int>((lightTypes >> (4 * light)) & 15); }
};

// The names of the generated vertex text's uniform blocks, with uniform buffers.
struct FixedFunctionBlockNames
{
    const char* transform = "_ffTransform";
    const char* uvTransform = "_ffUVTransform";
};

std::string GenerateFixedFunctionVertexShaderGLES(const FixedFunctionStateGLES& key, int version,
                                                  bool uniformBuffers);
std::string GenerateFixedFunctionFragmentShaderGLES(const FixedFunctionStateGLES& key, int version);

// One combiner line of a unit in a channel mode (0 rgba, 1 rgb, 2 alpha).
void EmitTextureCombinerGLSL(std::string& out, int unit, uint32_t combiner, int channelMode);
