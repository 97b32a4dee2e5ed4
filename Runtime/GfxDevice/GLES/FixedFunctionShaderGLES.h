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

    // Every field equal, the units past unitCount included: stricter than the caches' orders.
    bool operator==(const FixedFunctionStateGLES& other) const;

    bool IsCube(int unit) const { return (cubeMask >> unit) & 1; }
    bool Transforms(int unit) const { return (texTransformBits >> (2 * unit)) & 1; }
    bool Projects(int unit) const { return (texTransformBits >> (2 * unit + 1)) & 1; }
    int LightType(int light) const { return static_cast<int>((lightTypes >> (4 * light)) & 15); }
};

// One texture unit of the device's fixed-function state.
struct TextureUnitStateGLES
{
    float matrix[16];
    float color[4];
    float mipBias;
    int32_t texture;
    uint32_t colorCombiner;
    uint32_t alphaCombiner;
    int32_t dimension; // 2 2D, 3 3D, 4 cube
    int32_t texGen;
    bool identityMatrix;
    bool projected;
    bool needsPosition;
    bool needsNormal;

    // Identity matrix, colour -1, bias 1000000, texture -1, combiners -1, no dimension, texgen -1.
    void Reset();
    // Modes 2 and 3 read vertex positions, modes 1, 4 and 5 normals.
    void SetTexGen(int mode);
};

// What the key is built from.
struct FixedFunctionDeviceState
{
    bool lighting = false;
    int lightCount = 0;
    int lightTypes[8] = {};
    bool specular = false;
    int colorMaterial = 0; // 0 none, 1 emission, 2 ambient and diffuse
    bool meshHasColors = true;
    int unitCount = 0;
    TextureUnitStateGLES units[8];
    int alphaFunc = 0; // engine comparison numbering, -1 unknown
    int topology = 0;
};

// Fills the key from the device state; fog mode -1 counts as 0. With the QCOM alpha test the
// device tests alpha itself, so the key has none.
void BuildFixedFunctionStateGLES(const FixedFunctionDeviceState& state, int fogMode, bool hasAlphaTestQCOM,
                                 FixedFunctionStateGLES& key);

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
