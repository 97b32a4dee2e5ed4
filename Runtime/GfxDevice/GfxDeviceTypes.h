#pragma once
// Small records and enumerations that cross the device interface.

#include "Runtime/ObjectModel/Math/Matrix4x4.h"

#include <cstdint>

using TextureID = int32_t;

// Device-owned handles; each device defines what they point at.
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceStencilState;
struct DeviceRasterState;
struct TextureCombinersHandle;
struct RenderSurfaceBase;
struct GPUSkinningInfo;
using RenderSurfaceHandle = RenderSurfaceBase*;
using ComputeProgramHandle = void*;
using ComputeBufferHandle = void*;

class VBO;
class DynamicVBO;
class GpuProgram;
class GpuProgramParameters;
struct GpuProgramParameterInfo;
struct VertexChannelAssigns;
struct SkinMeshInfo;
class ImageReference;
struct MaterialPropertyRecords;
namespace Fragmora
{
class DevicePropertySheet;
struct SubProgram;
struct TexEnvDescription;
struct FloatPropertyRef;
struct ColorPropertyRef;
}

enum VertexTopology : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStripDeprecated = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

// Primitives drawn from count indices (or vertices); 0 for an unknown topology.
int GetPrimitiveCount(int count, int topology);

enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
};

enum ImmediateShapeKind : int32_t
{
    kImmediateShapeCube = 0,
    kImmediateShapeSphere = 1,
};

// The fixed-function fog settings last given to EnableFog. Mode 0 off, 1 to 3 the fog modes,
// -1 unknown.
struct GfxFogParams
{
    int32_t mode;
    float color[4];
    float start;
    float end;
    float density;
};

// One fixed-function light as SetLight takes it.
struct GfxVertexLight
{
    float position[4];      // or direction for a directional light; the fourth is not read
    float spotDirection[4]; // the fourth is not read
    float color[4];
    float range;
    float quadAttenuation;
    float spotAngle; // degrees, 0 or less for no spot
    int32_t type;    // 1 directional
};

enum GfxLightType : int32_t
{
    kGfxLightSpot = 0,
    kGfxLightDirectional = 1,
    kGfxLightPoint = 2,
};

// The rendering interface the platform layer reports.
enum GfxRenderingAPI : int32_t
{
    kRenderingAPIGLES20 = 2,
    kRenderingAPIGLES30 = 3,
    kRenderingAPIMetal = 4,
};

// rendererKind of the device base.
enum GfxRendererKind : int32_t
{
    kRendererUnknown = 4,
    kRendererGLES20 = 8,
    kRendererGLES20Desktop = 10,
    kRendererGLES30 = 11,
    kRendererMetal = 16,
};

// The device texture binding a texture environment fills: 80 bytes in the prepared value buffer and
// the command stream.
struct TextureBinding
{
    TextureID textureID;
    int32_t extra;
    float mipBias;
    uint32_t flags; // bits 0-3 dimension, 4-7 texture-coordinate generation, bit 8 identity matrix
    float matrix[16];
};
static_assert(sizeof(TextureBinding) == 80);

// State-object descriptors. A whole descriptor is its cache key, compared byte by byte: callers
// zero every byte they do not set.
struct GfxBlendStateDescriptor
{
    int32_t sourceColor; // blend factors: 0 zero, 1 one, 2 dst colour, 3 src colour, 4 1-dst colour,
    int32_t destColor;   // 5 src alpha, 6 1-src colour, 7 dst alpha, 8 1-dst alpha, 9 src alpha
    int32_t sourceAlpha; // saturate, 10 1-src alpha
    int32_t destAlpha;
    int32_t colorOperation; // 0 add, 1 subtract, 2 reverse subtract, 3 min, 4 max
    int32_t alphaOperation;
    uint32_t writeMask; // red 8, green 4, blue 2, alpha 1
    int32_t alphaTest;  // comparison, 0 off
    int32_t alphaToMask;
};
static_assert(sizeof(GfxBlendStateDescriptor) == 36);

// Comparisons: 0 off, 1 never, 2 less, 3 equal, 4 less-equal, 5 greater, 6 not equal,
// 7 greater-equal, 8 always.
struct GfxDepthStateDescriptor
{
    uint8_t write;
    uint8_t padding[3];
    int32_t comparison;
};
static_assert(sizeof(GfxDepthStateDescriptor) == 8);

// Operations: 0 keep, 1 zero, 2 replace, 3 incr, 4 decr, 5 invert, 6 incr wrap, 7 decr wrap.
struct GfxStencilStateDescriptor
{
    uint8_t enabled;
    uint8_t readMask;
    uint8_t writeMask;
    uint8_t padding;
    int32_t frontComparison;
    int32_t frontPass;
    int32_t frontFail;
    int32_t frontDepthFail;
    int32_t backComparison;
    int32_t backPass;
    int32_t backFail;
    int32_t backDepthFail;
};
static_assert(sizeof(GfxStencilStateDescriptor) == 36);

struct GfxRasterStateDescriptor
{
    int32_t cullMode; // 0 off, 1 front, 2 back
    int32_t depthBias;
    float slopeScaledDepthBias;
};
static_assert(sizeof(GfxRasterStateDescriptor) == 12);
