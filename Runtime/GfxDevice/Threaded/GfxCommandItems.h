#pragma once
// The command stream's payload items, laid out as the client writes them and the render thread
// reads them, and the client records whose addresses travel in the stream. Both sides include this
// one header, so a layout cannot differ between writer and reader.

#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCommands.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/BatchRendering.h"

#include <atomic>
#include <cstdint>

// Stream ids that name no single device operation.
enum : int32_t
{
    kGfxFirstCommand = 10001,
    kGfxLastCommand = 10163,
    kGfxCmdPresent = 10075,
    kGfxCmdHandleInvalidState = 10076,
    kGfxCmdCPUFence = 10078,
    kGfxCmdBeginFrameStats = 10091,
    kGfxCmdEndFrameStats = 10092,
    kGfxCmdStatsCopy = 10095,
    kGfxCmdQuit = 10099,
    kGfxCmdUpdateVertexData = 10100,
    kGfxCmdUpdateIndexData = 10101,
    kGfxCmdDrawVBO = 10102,
    kGfxCmdDrawCustomIndexed = 10103,
    kGfxCmdRecreateVBO = 10104,
    kGfxCmdFillVertexStream = 10105,
    kGfxCmdSetVertexStreamMode = 10107,
    kGfxCmdCreateVBO = 10113,
    kGfxCmdDeleteVBO = 10114,
    kGfxCmdFillDynamicChunk = 10116,
    kGfxCmdDrawDynamicChunk = 10117,
    kGfxCmdCallDisplayList = 10118,
    kGfxCmdEndDisplayList = 10119,
    kGfxCmdAcquireThreadOwnership = 10126,
    kGfxCmdReleaseThreadOwnership = 10127,
};

// The most stages a texture combiner set has: the fixed-function units.
constexpr int kGfxMaxCombinerStages = 8;

// The most entries one array of a compute-style command carries.
constexpr int kGfxMaxComputeArray = 16;

// A compute constant buffer's cell: the render thread stores the real handle in its first word.
struct ComputeBufferCell
{
    ComputeBufferHandle handle = nullptr;
    uint32_t size = 0;
};

// The proxy the client hands out for a render surface; the render thread fills real when it replays
// the creating command. A proxy whose real surface is null stands for the back buffer.
struct ClientRenderSurface : RenderSurfaceBase
{
    std::atomic<RenderSurfaceHandle> real{nullptr};
    int32_t depthFormat = 0;
    int32_t contents = 0; // 0 none, 1 cleared, 2 drawn into, 3 kept when another target was selected
};

// Texture combiners as the client hands them out: a copy of the stage descriptions, which the real
// combiners are made from (and which the OpenGL ES sets keep pointing at), and the real set.
struct ClientCombinerRecord
{
    TextureCombinersHandle* real = nullptr;
    Fragmora::TexEnvDescription* environments = nullptr;
    int32_t count = 0;
};

// Frees the descriptions and the record (both sides free records: direct, or at the delete command).
void FreeClientCombinerRecord(ClientCombinerRecord* record);

// A GPU skinning record of the client: the real device's record does the skinning on the render
// thread; the plain fields are written straight through, the destination stays the client's buffer.
class ClientGPUSkinningInfo : public GPUSkinningInfo
{
public:
    explicit ClientGPUSkinningInfo(GPUSkinningInfo* realInfo) : real(realInfo) {}

    int GetVertexCount() const override { return real->GetVertexCount(); }
    uint32_t GetChannelMap() const override { return real->GetChannelMap(); }
    int GetStride() const override { return real->GetStride(); }
    int GetBonesPerVertex() const override { return real->GetBonesPerVertex(); }
    void SetVertexCount(int count) override { real->SetVertexCount(count); }
    void SetChannelMap(uint32_t map) override { real->SetChannelMap(map); }
    void SetStride(int bytes) override { real->SetStride(bytes); }
    void SetBonesPerVertex(int bones) override { real->SetBonesPerVertex(bones); }
    void UpdateSourceData(const void*, const void*, bool) override {}
    void UpdateBonePoses(int, const Matrix4x4f*) override {}
    void SkinOnGPU(bool) override {}

    GPUSkinningInfo* const real;
};

// A state-object record: the descriptor first (the render thread passes the record's address as the
// descriptor), then the real device's object.
template <class Descriptor, class Real> struct ClientStateRecord
{
    Descriptor descriptor;
    Real* real = nullptr;
};
using ClientBlendState = ClientStateRecord<GfxBlendStateDescriptor, DeviceBlendState>;
using ClientDepthState = ClientStateRecord<GfxDepthStateDescriptor, DeviceDepthState>;
using ClientStencilState = ClientStateRecord<GfxStencilStateDescriptor, DeviceStencilState>;
using ClientRasterState = ClientStateRecord<GfxRasterStateDescriptor, DeviceRasterState>;

struct GfxClearItem
{
    uint32_t flags;
    float color[4];
    float depth;
    int32_t stencil;
};
static_assert(sizeof(GfxClearItem) == 28);

struct GfxNormalizationItem
{
    int32_t mode;
    uint8_t backface;
    uint8_t padding[3];
};
static_assert(sizeof(GfxNormalizationItem) == 8);

struct GfxLightingFlagsItem
{
    uint8_t on;
    uint8_t flagA;
    uint8_t padding[2];
    int32_t flagB;
};
static_assert(sizeof(GfxLightingFlagsItem) == 8);

struct GfxMaterialItem
{
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float emission[4];
    float shininess;
};
static_assert(sizeof(GfxMaterialItem) == 68);

struct GfxSetTextureItem
{
    int32_t stage;
    int32_t unit;
    int32_t samplerUnit;
    int32_t texture;
    int32_t dimension;
    float mipBias;
};
static_assert(sizeof(GfxSetTextureItem) == 24);

struct GfxTextureParamsItem
{
    int32_t texture;
    int32_t dimension;
    int32_t filter;
    int32_t wrap;
    int32_t anisotropy;
    uint8_t hasMips;
    uint8_t padding[3];
    int32_t colorSpace;
};
static_assert(sizeof(GfxTextureParamsItem) == 28);

struct GfxTextureTransformItem
{
    int32_t unit;
    int32_t dimension;
    int32_t texGen;
    uint8_t identity;
    uint8_t padding[3];
    float matrix[16];
};
static_assert(sizeof(GfxTextureTransformItem) == 80);

struct GfxTextureNameItem
{
    int32_t texture;
    uint32_t length; // with the terminating zero
};

struct GfxVector3Item
{
    float x, y, z;
};

struct GfxTexCoordItem
{
    int32_t unit;
    float x, y, z;
};

struct GfxInts2Item
{
    int32_t values[2];
};
struct GfxInts3Item
{
    int32_t values[3];
};
struct GfxInts4Item
{
    int32_t values[4];
};
struct GfxFloats4Item
{
    float values[4];
};
struct GfxFloats16Item
{
    float values[16];
};

struct GfxColorSurfaceItem
{
    TextureID texture;
    int32_t width, height, samples, depth, dimension, format;
    uint32_t flags;
};
static_assert(sizeof(GfxColorSurfaceItem) == 32);

struct GfxDepthSurfaceItem
{
    TextureID texture;
    int32_t width, height, samples, dimension, depthFormat;
    uint32_t flags;
};
static_assert(sizeof(GfxDepthSurfaceItem) == 28);

struct GfxRenderTargetsItem
{
    ClientRenderSurface* colors[4];
    ClientRenderSurface* depth;
    int32_t count, mipLevel, face;
};

struct GfxSurfaceFlagsItem
{
    ClientRenderSurface* surface;
    uint32_t value, keepMask;
};

struct GfxUpload2DItem
{
    TextureID texture;
    int32_t dimension, dataSize, width, height, format, mipCount;
    uint32_t uploadFlags;
    int32_t skipMipLevels, usage, colorSpace;
};
static_assert(sizeof(GfxUpload2DItem) == 44);

struct GfxUploadSubData2DItem
{
    TextureID texture;
    int32_t dataSize, mipLevel, x, y, width, height, format, colorSpace;
};
static_assert(sizeof(GfxUploadSubData2DItem) == 36);

struct GfxUploadCubeItem
{
    TextureID texture;
    int32_t dataSize, faceDataSize, size, format, mipCount;
    uint32_t uploadFlags;
    int32_t colorSpace;
};
static_assert(sizeof(GfxUploadCubeItem) == 32);

struct GfxUpload3DItem
{
    TextureID texture;
    int32_t dataSize, width, height, depth, format, mipCount;
    uint32_t uploadFlags;
};
static_assert(sizeof(GfxUpload3DItem) == 32);

struct GfxSyncQueryItem
{
    int32_t values[6];
    GfxDevice::IntPair* result;
};

struct GfxDataCommandItem
{
    int32_t values[4];
    int32_t dataSize;
    int32_t last;
};
static_assert(sizeof(GfxDataCommandItem) == 24);

// Present: byte 0 bit 0 posts the present semaphore, byte 1 bit 0 says present information follows.
struct GfxPresentItem
{
    uint8_t signalPresent;
    uint8_t hasInfo;
    uint8_t padding[2];
    int32_t presentCounter;
};
static_assert(sizeof(GfxPresentItem) == 8);
constexpr uint32_t kGfxPresentInfoSize = 40;

struct GfxScreenshotItem
{
    int32_t left, bottom, width, height;
    uint8_t* rgba;
    bool* result;
};

struct GfxReadbackItem
{
    ImageReference* image;
    int32_t left, bottom, width, height, destX, destY;
    bool* result;
};

struct GfxGrabItem
{
    ClientRenderSurface* color;
    ClientRenderSurface* depth;
    int32_t x, y, width, height;
};

struct ThreadedVBOCell;

struct GfxDrawVBOItem
{
    ThreadedVBOCell* cell;
    VertexChannelAssigns channels;
    uint32_t firstIndexByte, indexCount;
    int32_t topology;
    uint32_t firstVertex, vertexCount;
};

struct GfxDrawCustomIndexedItem
{
    ThreadedVBOCell* cell;
    VertexChannelAssigns channels;
    uint32_t indexCount;
    int32_t topology;
    uint32_t firstVertex, endVertex, vertexCount;
};

struct GfxDynamicChunkItem
{
    uint32_t channelMask, stride, vertexCount, indexCount;
    int32_t drawMode;
};
static_assert(sizeof(GfxDynamicChunkItem) == 20);

struct GfxCreateCombinersItem
{
    int32_t count;
    uint8_t flagA;
    uint8_t flagB;
    uint8_t padding[2];
};
static_assert(sizeof(GfxCreateCombinersItem) == 8);

struct GfxMaterialPropertiesItem
{
    int32_t propertyCount;
    int32_t valueCount;
};

struct GfxCreateGpuProgramItem
{
    const char* source;
    GpuProgramParameterInfo* info;
    GpuProgram** result;
};

struct GfxSetShadersItem
{
    GpuProgram* programs[6];
    const GpuProgramParameters* parameters[6];
    int32_t preparedSizes[6];
};

struct GfxProgramVariantItem
{
    void* variantBlock;
    int32_t fogMode;
    int32_t* result;
};

struct GfxBeginStaticBatchItem
{
    VertexChannelAssigns channels;
    int32_t topology;
};

struct GfxStaticBatchMeshItem
{
    uint32_t firstVertex, vertexCount;
    const uint16_t* indices;
    uint32_t firstIndex, indexCount;
};

struct GfxEndStaticBatchItem
{
    ThreadedVBOCell* cell;
    float matrix[16];
    int32_t transformType, unused;
};

struct GfxBeginDynamicBatchItem
{
    VertexChannelAssigns channels;
    uint32_t channelMask, vertexCapacity, indexCount;
    int32_t topology;
};

struct GfxDynamicBatchMeshItem
{
    float matrix[16];
    VertexBufferData vertices;
    uint32_t firstVertex, vertexCount;
    const uint16_t* indices;
    uint32_t firstIndex, indexCount;
};

// The sprite's two arrays travel as addresses of mesh memory; the record holding them is copied.
struct GfxDynamicBatchSpriteItem
{
    float matrix[16];
    SpriteVertexData sprite;
    uint32_t vertexCount;
    const uint16_t* indices;
    uint32_t indexCount, color;
};

struct GfxSkinSourceItem
{
    GPUSkinningInfo* info;
    const void* vertices;
    const void* boneInfluences;
};
