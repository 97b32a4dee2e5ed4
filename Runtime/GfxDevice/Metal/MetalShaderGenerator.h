#pragma once
// Metal has no fixed-function pipeline: a draw without programs describes the fixed-function
// state (lighting, up to 8 texture combiner stages, texgen, fog, alpha test) as a key, from which
// a vertex program and a fragment shader are generated in Metal shading language, compiled once
// per distinct key and kept until the caller clears or trims the cache.

#include "Platform/Metal/MetalRuntime.h"

#include <cstdint>
#include <string>

class GpuProgramMetal;
class GpuProgramParameters;
struct VertexChannelAssigns;

// One fixed-function texture unit as the texture operations leave it.
struct MetalTextureUnitState
{
    float matrix[16];
    float envColor[4];
    int32_t colorCombiner;
    int32_t alphaCombiner;
    uint8_t dimension; // 4: cube map
    uint8_t texGen;    // 255 after a reset
    uint8_t identity;  // the matrix is the identity
    uint8_t projected;
    uint8_t needsPosition;
    uint8_t needsNormal;

    // Identity matrix, colour -1.0, combiners -1, no dimension, texgen 255.
    void Reset();
    // Every unit of a fixed-function state so.
    static void ResetAll(MetalTextureUnitState (&units)[8]);
};

// What the key is built from: the device's lighting and texture-unit state.
struct MetalFixedFunctionState
{
    bool lighting = false;
    bool specular = false;
    int32_t colorMaterial = 0; // 0 none, 1 emission, 2 ambient and diffuse
    int32_t lightCount = 0;
    int32_t lightTypes[8] = {}; // the type word of the last SetLight of each light
    int32_t unitCount = 0;
    MetalTextureUnitState units[8];
    bool vertexColor = false; // the draw feeds the colour input from the mesh's colours
};

struct MetalFixedFunctionKey
{
    enum Flags : uint16_t
    {
        kLighting = 0x1,
        kSpecular = 0x2,
        kAllLightsDirectional = 0x4,
        kNoVertexColor = 0x10,
        kColorMaterialAmbientDiffuse = 0x20,
        kColorMaterialEmission = 0x40,
        kNormals = 0x100,
    };

    int32_t colorCombiners[8];
    int32_t alphaCombiners[8];
    int32_t texGenModes[8];     // 0 none, 1 sphere map, 2 object linear (projected), 4 cube reflection
    uint32_t lightTypes;        // 4 bits per light: 0 spot, 1 directional, else point
    uint32_t textureMatrixBits; // 2 bits per unit: transformed, projected
    uint16_t flags;
    uint8_t cubeMask;
    uint8_t unitCount;
    uint8_t lightCount;
    int8_t fogMode;
    uint8_t alphaTest; // comparison, 0 none
    uint8_t padding;

    bool IsCube(int unit) const { return (cubeMask >> unit) & 1; }
    int LightType(int light) const { return static_cast<int>((lightTypes >> (4 * light)) & 15); }
};

// Zeroes the key and fills it. fogMode -1 counts as 0; alpha tests 0, -1 and 8 (always) as none.
void MetalBuildFixedFunctionKey(const MetalFixedFunctionState& state, int fogMode, int alphaTest,
                                const VertexChannelAssigns& channels, MetalFixedFunctionKey& key);


namespace MetalShaderGenerator
{
inline constexpr const char* kVertexEntry = "ffpMtlVProgMain";
inline constexpr const char* kFragmentEntry = "ffpMtlFShaderMain";
inline constexpr int kVertexUniformBytes = 1424;
inline constexpr int kFragmentUniformBytes = 80;

// The vertex program and the fragment shader in one text.
std::string Source(const MetalFixedFunctionKey& key);
std::string VertexSource(const MetalFixedFunctionKey& key);
std::string FragmentSource(const MetalFixedFunctionKey& key);
void WriteVertexProgram(std::string& out, const MetalFixedFunctionKey& key);
void WriteFragmentShader(std::string& out, const MetalFixedFunctionKey& key);
// Part 0 all four channels, 1 RGB, 2 alpha.
void WriteCombiner(std::string& out, int unit, uint32_t combiner, int part);
void WriteCombinerSource(std::string& out, int unit, int part, int operand, int source);
// Whether a unit below the unit count reads its texture in either combiner.
bool UnitSamplesTexture(const MetalFixedFunctionKey& key, int unit);
// The two process-wide parameter tables of the generated programs, built on first use.
const GpuProgramParameters& VertexParameters();
const GpuProgramParameters& FragmentParameters();
}

// The generated programs of a key, made on first request and kept until cleared or trimmed (a
// program that failed to compile is kept as null too).
struct MetalFixedFunctionPrograms
{
    GpuProgramMetal* vertex = nullptr;
    GpuProgramMetal* fragment = nullptr;
};
MetalFixedFunctionPrograms MetalGetFixedFunctionPrograms(const MetalFixedFunctionKey& key);
// Both caches' sizes (vertex programs, fragment shaders).
size_t MetalFixedFunctionVertexCount();
size_t MetalFixedFunctionFragmentCount();
// Deletes every cached program (process exit and tests); a live device forgets their pipelines.
void MetalClearFixedFunctionPrograms();
// Deletes the programs of the oldest keys until those of at most keptKeys keys remain, so that a
// long run meeting ever new states holds a bounded set.
void MetalTrimFixedFunctionPrograms(size_t keptKeys);
