/*
 * Stands in for a graphics device by turning calls into lines of text in one log that the device
 * owns. The vertex buffers it creates and its dynamic buffer hold references to that same log, so
 * entries from all of them keep their true order, and the buffers must not outlive the device.
 * Public flags decide beforehand whether mapping, chunks, recovery, surfaces and combiners
 * succeed; public fields show afterwards the data that the text does not carry. Several queries
 * give a fixed false or null, whatever was set before.
 */
#pragma once
// A device that records its calls: every operation a concrete device must implement, and the
// ones the base drives (frames, immediate mode, matrices, batches), append their name, with the
// arguments where tests read them, to a log. The dynamic buffer and vertex buffers record too.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/GfxDevice/VBO.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ovrintest
{
// A vertex buffer without GPU storage: uploads leave only their sizes and a log line, and draws
// are judged from the log and drawnIndices. Mapped writes land in stream0, which uploads do not
// touch.
class FakeVBO : public VBO
{
public:
    // Keeps a reference, not a copy: the vector must live as long as the buffer.
    explicit FakeVBO(std::vector<std::string>& log) : m_Log(log) {}
    // Logged with the counts and the sum of the bytes, so a test sees what data arrived.
    void UpdateVertexData(const VertexBufferData& data) override;
    void UpdateIndexData(const IndexBufferData& data) override;
    void DrawVBO(const VertexChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                 uint32_t firstVertex, uint32_t vertexCount) override;
    // Loss and recreation are only logged: the recorded sizes and stream0 stay as they were.
    void MarkBuffersLost() override { m_Log.push_back("VBO::MarkBuffersLost"); }
    void Recreate() override { m_Log.push_back("VBO::Recreate"); }
    bool MapVertexStream(VertexStreamData& out, int stream) override;
    void UnmapVertexStream(int stream) override { m_Log.push_back("VBO::UnmapVertexStream " + std::to_string(stream)); }
    void DrawCustomIndexed(const VertexChannelAssigns& channels, const uint16_t* indices, uint32_t indexCount,
                           int topology, uint32_t firstVertex, uint32_t endVertex, uint32_t vertexCount) override;
    // Not logged: the render thread asks after each update, a direct caller does not.
    int GetRuntimeMemorySize() const override { return m_VertexBytes + 2 * m_IndexCount; }

    // When false, MapVertexStream returns false and leaves its output untouched; the attempt is
    // still logged.
    bool mapSucceeds = true;
    // The bytes a mapping points at. Resizing changes the vertex count the next mapping reports,
    // 36 bytes giving 3, and may invalidate a pointer still held from an earlier one.
    std::vector<uint8_t> stream0 = std::vector<uint8_t>(4096);
    // Indices of the latest DrawCustomIndexed only; each call replaces the previous ones.
    std::vector<uint16_t> drawnIndices;

private:
    std::vector<std::string>& m_Log;
    // Sizes as of the last updates, replaced rather than added up: 48 vertex bytes and 6 indices
    // make GetRuntimeMemorySize answer 48 + 2 * 6 = 60.
    int m_VertexBytes = 0;
    int m_IndexCount = 0;
};

// Hands out chunks from its own vectors: GetChunk sizes them for the maximum asked for, the caller
// fills them, ReleaseChunk notes how much was used and DrawChunk logs. There is one chunk at a
// time, as the next GetChunk reuses the storage.
class FakeDynamicVBO : public DynamicVBO
{
public:
    explicit FakeDynamicVBO(std::vector<std::string>& log) : m_Log(log) {}
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int drawMode, void** vertices,
                  void** indices) override;
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const VertexChannelAssigns& channels) override;
    void Recreate() override { m_Log.push_back("DynamicVBO::Recreate"); }

    // When false, GetChunk returns false, and neither its output pointers nor the two vectors
    // change.
    bool chunkSucceeds = true;
    // Raw bytes, still at the maximum size after the release: with 100 vertices asked for and 4
    // released, only the first 4 strides count as used.
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    // Kept from one release to the next; a new GetChunk does not clear them.
    uint32_t releasedVertices = 0;
    uint32_t releasedIndices = 0;

private:
    std::vector<std::string>& m_Log;
};

// Its overrides range from those that only log, through those that also keep their arguments for
// tests, to those that update inherited members such as m_InsideFrame and m_BuiltinParamValues.
// Creating one can also raise the shader level in the shared graphics caps until it is destroyed.
class FakeGfxDevice : public GfxThreadableDevice
{
public:
    // Any kind but kRendererMetal, the default included, turns m_UsesOpenGLTextureCoords on.
    explicit FakeGfxDevice(int rendererKind = kRendererGLES30);
    ~FakeGfxDevice() override;

    // Mutable because const queries such as IsScissorEnabled log too. Nothing in the device
    // empties it, so a test that looks at one step clears it first.
    mutable std::vector<std::string> log;
    // Collected across batches: ImmediateBegin and ImmediateEnd do not empty these lists, so two
    // triangles drawn in two batches leave 6 vertices.
    std::vector<Vector3f> immediateVertices;
    std::vector<Vector3f> immediateTexCoords;
    // What IsValidState reports. Set to false with recovers true, one HandleInvalidState brings
    // the device back; with recovers false it stays invalid while recoveryAttempts goes on rising.
    bool valid = true;
    bool recovers = true;
    int recoveryAttempts = 0;
    FakeDynamicVBO dynamicVBO{log};
    // These three hold what the matching setters last received, and identity until then.
    Matrix4x4f world = Matrix4x4f().SetIdentity();
    Matrix4x4f view = Matrix4x4f().SetIdentity();
    Matrix4x4f projection = Matrix4x4f().SetIdentity();
    float ambient[4] = {};
    // Off, CreateTextureCombiners returns null; on, each call returns the address of
    // combinerToken, so the handles cannot be told apart.
    bool makesCombiners = false;
    // Render textures get surfaces (owned by the device's callers, freed when destroyed).
    bool makesSurfaces = false;
    int viewport[4] = {};
    int targetWidth = 0, targetHeight = 0;
    // Only its address matters, as a non-null handle.
    int combinerToken = 0;
    // Stays -1 until SetNormalizationBackface is first called, which keeps mode 0 distinct from no
    // call at all.
    int normalization = -1;
    bool backfaceFlip = false;

    void Log(const std::string& call) const { log.push_back(call); }
    int Count(const std::string& call) const;

    bool IsValidState() override
    {
        Log("IsValidState");
        return valid;
    }
    bool HandleInvalidState() override
    {
        Log("HandleInvalidState");
        ++recoveryAttempts;
        // Restored so that the next IsValidState agrees with the true returned below.
        if (recovers)
            valid = true;
        return recovers;
    }
    // Not logged, so asking leaves no trace in the sequence a test compares.
    bool ResetsStatsAtFrameEnd() const override { return true; }
    void BeginFrame() override
    {
        Log("BeginFrame");
        // Inherited state, set here and cleared in EndFrame: code that reads the flag sees an open
        // frame between the two calls.
        m_InsideFrame = true;
    }
    void EndFrame() override
    {
        Log("EndFrame");
        m_InsideFrame = false;
    }
    void ResetFrameStats() override
    {
        Log("ResetFrameStats");
        // The base does the actual reset; without this call the override would replace it with a
        // mere log entry.
        GfxDevice::ResetFrameStats();
    }
    // Logged without the suffix: counting "PresentFrameImpl" finds nothing.
    void PresentFrameImpl(const void*) override { Log("PresentFrame"); }
    VBO* CreateVBO() override;
    void DeleteVBO(VBO* buffer) override;
    DynamicVBO& GetDynamicVBO() override { return dynamicVBO; }
    void SetWorldMatrix(const float matrix[16]) override
    {
        Log("SetWorldMatrix");
        // Kept in this field only, whereas the view and projection matrices also go to
        // m_BuiltinParamValues.
        world = Matrix4x4f(matrix);
    }
    void SetViewMatrix(const float matrix[16]) override
    {
        Log("SetViewMatrix");
        view = Matrix4x4f(matrix);
        // Slot 0 takes the view matrix and slot 1, in SetProjectionMatrix, the projection. Code
        // that reads the built-in values thus sees the same matrices as the getters return.
        m_BuiltinParamValues.matrices[0] = view;
    }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override
    {
        Log("SetProjectionMatrix");
        projection = matrix;
        m_BuiltinParamValues.matrices[1] = matrix;
    }
    const Matrix4x4f& GetWorldMatrix() const override { return world; }
    const Matrix4x4f& GetViewMatrix() const override { return view; }
    const Matrix4x4f& GetProjectionMatrix() const override { return projection; }
    // The projection comes back as it was set, with no adjustment for the renderer kind, so tests
    // can compare it with their own matrix directly.
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return projection; }
    void SetNormalizationBackface(int mode, bool backface) override
    {
        // The flag prints as 0 or 1: mode 2 with backface true gives "SetNormalizationBackface 2
        // 1".
        Log("SetNormalizationBackface " + std::to_string(mode) + " " + std::to_string(backface));
        normalization = mode;
        backfaceFlip = backface;
    }
    void ImmediateVertex(float x, float y, float z) override
    {
        Log("ImmediateVertex");
        immediateVertices.emplace_back(x, y, z);
    }
    void ImmediateBegin(int topology) override { Log("ImmediateBegin " + std::to_string(topology)); }
    void SetTexture(int stage, int unit, int samplerUnit, TextureID texture, int dimension, float mipBias) override
    {
        // The bias prints with six decimals, so 0.5 ends the entry as "0.500000"; an exact
        // comparison has to spell it that way.
        Log("SetTexture " + std::to_string(stage) + " " + std::to_string(unit) + " " + std::to_string(samplerUnit) +
            " " + std::to_string(texture) + " " + std::to_string(dimension) + " " + std::to_string(mipBias));
    }
    void SetTextureTransform(int unit, int dimension, int texGen, bool identity, const float*) override
    {
        // The float array is left out of the entry; of the transform's content only the identity
        // flag shows, as 0 or 1.
        Log("SetTextureTransform " + std::to_string(unit) + " " + std::to_string(dimension) + " " +
            std::to_string(texGen) + " " + std::to_string(identity));
    }
    void SetTextureCombinersThreadable(TextureCombinersHandle*, const TextureBinding*, const float*) override
    {
        Log("SetTextureCombinersThreadable");
    }
    void SetShadersThreadable(const VertexChannelAssigns*, GpuProgram* const[6], const GpuProgramParameters* const[6],
                              const uint8_t* const[6]) override
    {
        Log("SetShadersThreadable");
    }

    void InvalidateState() override
    {
        Log("InvalidateState");
    }
    void Clear(uint32_t /*clearFlags*/, const float /*color*/[4], float /*depth*/, int /*stencil*/) override
    {
        Log("Clear");
    }
    DeviceBlendState* CreateBlendState(const void* /*descriptor*/) override
    {
        Log("CreateBlendState");
        // No state object exists: the four creation calls for blend, depth, stencil and raster
        // state return null, and their setters log without looking at what they are given.
        return nullptr;
    }
    DeviceDepthState* CreateDepthState(const void* /*descriptor*/) override
    {
        Log("CreateDepthState");
        return nullptr;
    }
    DeviceStencilState* CreateStencilState(const void* /*descriptor*/) override
    {
        Log("CreateStencilState");
        return nullptr;
    }
    DeviceRasterState* CreateRasterState(const void* /*descriptor*/) override
    {
        Log("CreateRasterState");
        return nullptr;
    }
    void SetBlendState(const DeviceBlendState* /*state*/, float /*alphaRef*/) override
    {
        Log("SetBlendState");
    }
    void SetRasterState(const DeviceRasterState* /*state*/) override
    {
        Log("SetRasterState");
    }
    void SetDepthState(const DeviceDepthState* /*state*/) override
    {
        Log("SetDepthState");
    }
    void SetStencilState(const DeviceStencilState* /*state*/, int /*reference*/) override
    {
        Log("SetStencilState");
    }
    void SetSRGBWrite(bool /*enable*/) override
    {
        Log("SetSRGBWrite");
    }
    bool GetSRGBWrite() override
    {
        Log("GetSRGBWrite");
        // Fixed: an earlier SetSRGBWrite(true) does not change it. GetWireframe and
        // IsScissorEnabled ignore their setters in the same way.
        return false;
    }
    void SetBackfaceMode(bool /*backface*/) override
    {
        Log("SetBackfaceMode");
    }
    void SetWireframe(bool /*wireframe*/) override
    {
        Log("SetWireframe");
    }
    bool GetWireframe() const override
    {
        Log("GetWireframe");
        return false;
    }
    void GetWorldViewMatrix(Matrix4x4f& /*out*/) const override
    {
        Log("GetWorldViewMatrix");
    }
    void SetLightingFlags(bool /*on*/, bool /*flagA*/, bool /*flagB*/) override
    {
        Log("SetLightingFlags");
    }
    void SetMaterial(const float /*ambient*/[4], const float /*diffuse*/[4], const float /*specular*/[4], const float /*emissive*/[4], float /*shininess*/) override
    {
        Log("SetMaterial");
    }
    void SetColor(const float /*color*/[4]) override
    {
        Log("SetColor");
    }
    void SetStereoTarget(int eye) override { Log("SetStereoTarget " + std::to_string(eye)); }
    void SetViewport(int x, int y, int width, int height) override
    {
        // Kept so that GetViewport returns exactly the last rectangle, or four zeros before the
        // first call.
        viewport[0] = x;
        viewport[1] = y;
        viewport[2] = width;
        viewport[3] = height;
        Log("SetViewport");
    }
    void GetViewport(int out[4]) const override
    {
        for (int i = 0; i < 4; ++i)
            out[i] = viewport[i];
        Log("GetViewport");
    }
    // The active target's size as a test sets it (0: unknown).
    int GetCurrentTargetWidth() const override { return targetWidth; }
    int GetCurrentTargetHeight() const override { return targetHeight; }
    void SetScissorRect(int /*x*/, int /*y*/, int /*width*/, int /*height*/) override
    {
        Log("SetScissorRect");
    }
    void DisableScissor() override
    {
        Log("DisableScissor");
    }
    bool IsScissorEnabled() const override
    {
        Log("IsScissorEnabled");
        return false;
    }
    void GetScissorRect(int /*out*/[4]) const override
    {
        Log("GetScissorRect");
    }
    TextureCombinersHandle* CreateTextureCombiners(int /*count*/, const Fragmora::TexEnvDescription* /*environments*/, const Fragmora::DevicePropertySheet* /*sheet*/, bool /*flagA*/, bool /*flagB*/) override
    {
        Log("CreateTextureCombiners");
        // A token for tests whose fixed-function passes must count as supported; never dereferenced.
        return makesCombiners ? reinterpret_cast<TextureCombinersHandle*>(&combinerToken) : nullptr;
    }
    void DeleteTextureCombiners(TextureCombinersHandle*& /*combiners*/) override
    {
        // The token is a member of the device, so there is nothing to free, and the caller's
        // handle keeps its value.
        Log("DeleteTextureCombiners");
    }
    void SetTextureCombiners(TextureCombinersHandle* /*combiners*/, const Fragmora::DevicePropertySheet* /*sheet*/) override
    {
        Log("SetTextureCombiners");
    }
    void SetTextureParams(TextureID /*texture*/, int /*dimension*/, int /*filter*/, int /*wrap*/, int /*anisotropy*/, bool /*hasMips*/, int /*colorSpace*/) override
    {
        Log("SetTextureParams");
    }
    void SetTextureName(TextureID /*texture*/, const char* /*name*/) override
    {
        Log("SetTextureName");
    }
    bool IsShaderActive(int /*stage*/) const override
    {
        Log("IsShaderActive");
        return false;
    }
    void DestroySubProgram(Fragmora::SubProgram* /*program*/) override
    {
        Log("DestroySubProgram");
    }
    void DisableLights(int /*startLight*/) override
    {
        Log("DisableLights");
    }
    void SetLight(int /*light*/, const GfxVertexLight& data) override
    {
        Log("SetLight");
        // The light's index is not kept: after lights 0 and 1 are set in turn, lastLight holds the
        // data of light 1.
        lastLight = data;
    }
    GfxVertexLight lastLight{};
    void SetAmbient(const float color[4]) override
    {
        // Copied element by element: an array parameter is a pointer in C++, and the caller's
        // colour may be gone when the test looks.
        for (int i = 0; i < 4; ++i)
            ambient[i] = color[i];
        Log("SetAmbient");
    }
    void EnableFog(const GfxFogParams& /*fog*/) override
    {
        Log("EnableFog");
    }
    void DisableFog() override
    {
        Log("DisableFog");
    }
    GPUSkinningInfo* CreateGPUSkinningInfo() override
    {
        Log("CreateGPUSkinningInfo");
        // No skinning record is made, and the other skinning calls ignore the pointer they
        // receive.
        return nullptr;
    }
    void DeleteGPUSkinningInfo(GPUSkinningInfo* /*info*/) override
    {
        Log("DeleteGPUSkinningInfo");
    }
    void SkinOnGPU(GPUSkinningInfo* /*info*/, bool /*lastThisFrame*/) override
    {
        Log("SkinOnGPU");
    }
    void UpdateSkinSourceData(GPUSkinningInfo* /*info*/, const void* /*vertices*/, const void* /*boneInfluences*/, bool /*dirty*/) override
    {
        Log("UpdateSkinSourceData");
    }
    void UpdateSkinBonePoses(GPUSkinningInfo* /*info*/, int /*boneCount*/, const Matrix4x4f* /*poses*/) override
    {
        Log("UpdateSkinBonePoses");
    }
    RenderSurfaceHandle CreateRenderColorSurface(TextureID /*texture*/, int /*width*/, int /*height*/, int /*samples*/, int /*depth*/, int /*dimension*/, int /*format*/, uint32_t /*flags*/) override
    {
        Log("CreateRenderColorSurface");
        // A new surface per call, to which none of the arguments are passed on. It has to come
        // back through DestroyRenderSurface to be freed by the device.
        return makesSurfaces ? new RenderSurfaceBase() : nullptr;
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID /*texture*/, int /*width*/, int /*height*/, int /*samples*/, int /*dimension*/, int /*depthFormat*/, uint32_t /*flags*/) override
    {
        Log("CreateRenderDepthSurface");
        return makesSurfaces ? new RenderSurfaceBase() : nullptr;
    }
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override
    {
        Log("DestroyRenderSurface");
        // The flag has to stay as it was at creation: turned off in between, surfaces already made
        // are not freed here. While it is off, the caller's handle is left unchanged.
        if (makesSurfaces)
        {
            delete surface;
            // Clears the caller's own handle through the reference; a second call with it then
            // deletes null, which does nothing. Other copies of the handle still dangle.
            surface = nullptr;
        }
    }
    void SetRenderTargets(int /*count*/, RenderSurfaceHandle* /*colors*/, RenderSurfaceHandle /*depth*/, int /*mipLevel*/, int /*face*/) override
    {
        Log("SetRenderTargets");
    }
    void ResolveColorSurface(RenderSurfaceHandle /*source*/, RenderSurfaceHandle /*destination*/) override
    {
        Log("ResolveColorSurface");
    }
    void DiscardContents(RenderSurfaceHandle& /*surface*/) override
    {
        Log("DiscardContents");
    }
    RenderSurfaceHandle GetActiveRenderColorSurface(int /*index*/) override
    {
        Log("GetActiveRenderColorSurface");
        // Null even after SetRenderTargets, whose targets are not remembered; the depth query
        // answers the same.
        return nullptr;
    }
    RenderSurfaceHandle GetActiveRenderDepthSurface() override
    {
        Log("GetActiveRenderDepthSurface");
        return nullptr;
    }
    void UploadTexture2D(TextureID /*texture*/, int /*dimension*/, const uint8_t* /*data*/, int /*dataSize*/, int /*width*/, int /*height*/, int /*format*/, int /*mipCount*/, uint32_t /*uploadFlags*/, int /*skipMipLevels*/, int /*usage*/, int /*colorSpace*/) override
    {
        Log("UploadTexture2D");
    }
    void UploadTextureSubData2D(TextureID /*texture*/, const uint8_t* /*data*/, int /*dataSize*/, int /*mipLevel*/, int /*x*/, int /*y*/, int /*width*/, int /*height*/, int /*format*/, int /*colorSpace*/) override
    {
        Log("UploadTextureSubData2D");
    }
    void UploadTextureCube(TextureID /*texture*/, const uint8_t* /*data*/, int /*dataSize*/, int /*faceDataSize*/, int /*size*/, int /*format*/, int /*mipCount*/, uint32_t /*uploadFlags*/, int /*colorSpace*/) override
    {
        Log("UploadTextureCube");
    }
    void UploadTexture3D(TextureID /*texture*/, const uint8_t* /*data*/, int /*dataSize*/, int /*width*/, int /*height*/, int /*depth*/, int /*format*/, int /*mipCount*/, uint32_t /*uploadFlags*/) override
    {
        Log("UploadTexture3D");
    }
    void DeleteTexture(TextureID /*texture*/) override
    {
        Log("DeleteTexture");
    }
    void FinishRendering() override
    {
        Log("FinishRendering");
    }
    void ImmediateNormal(float /*x*/, float /*y*/, float /*z*/) override
    {
        Log("ImmediateNormal");
    }
    void ImmediateColor(float /*r*/, float /*g*/, float /*b*/, float /*a*/) override
    {
        Log("ImmediateColor");
    }
    void ImmediateTexCoordAll(float x, float y, float z) override
    {
        // Only this call stores coordinates, not the per-unit ImmediateTexCoord, so the list need
        // not match immediateVertices entry for entry.
        immediateTexCoords.emplace_back(x, y, z);
        Log("ImmediateTexCoordAll");
    }
    void ImmediateTexCoord(int /*unit*/, float /*x*/, float /*y*/, float /*z*/) override
    {
        Log("ImmediateTexCoord");
    }
    void ImmediateEnd() override
    {
        Log("ImmediateEnd");
    }
    bool CaptureScreenshot(int /*left*/, int /*bottom*/, int /*width*/, int /*height*/, uint8_t* /*rgba*/) override
    {
        Log("CaptureScreenshot");
        // Reports failure and leaves the pixel buffer unwritten; ReadbackImage does the same with
        // its image.
        return false;
    }
    bool ReadbackImage(ImageReference& /*image*/, int /*left*/, int /*bottom*/, int /*width*/, int /*height*/, int /*destX*/, int /*destY*/) override
    {
        Log("ReadbackImage");
        return false;
    }
    void GrabIntoRenderTexture(RenderSurfaceHandle /*color*/, RenderSurfaceHandle /*depth*/, int /*x*/, int /*y*/, int /*width*/, int /*height*/) override
    {
        Log("GrabIntoRenderTexture");
    }
    void BeforeDrawCall() override
    {
        Log("BeforeDrawCall");
    }
    bool IsPositionRequiredForTexGenUnit(int /*unit*/) const override
    {
        Log("IsPositionRequiredForTexGenUnit");
        // False for any unit, as are the three queries that follow, whatever generation mode
        // SetTextureTransform was given.
        return false;
    }
    bool IsNormalRequiredForTexGenUnit(int /*unit*/) const override
    {
        Log("IsNormalRequiredForTexGenUnit");
        return false;
    }
    bool IsPositionRequiredForTexGen() const override
    {
        Log("IsPositionRequiredForTexGen");
        return false;
    }
    bool IsNormalRequiredForTexGen() const override
    {
        Log("IsNormalRequiredForTexGen");
        return false;
    }
    void RestoreAfterContextLoss() override
    {
        Log("RestoreAfterContextLoss");
    }

private:
    // The caps level found at construction, which the destructor writes back even when it was not
    // raised.
    int32_t m_SavedShaderCapsLevel = 0;
};
}
