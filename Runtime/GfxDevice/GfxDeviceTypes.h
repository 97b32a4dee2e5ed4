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
class PropertyOverrideBlock;
namespace Fragmora
{
class PropertySheet;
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
