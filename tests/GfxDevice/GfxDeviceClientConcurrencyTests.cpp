/*
 * Drives a GfxDeviceClient over recording devices and compares what reaches the device behind it
 * with the calls that went in. A table of call sequences runs once directly on a device and then
 * through threaded and unthreaded clients, and the logs must match; the other tests pin down one
 * promise each, such as fences, display lists, vertex buffers, ring sizes or recovery. A typical
 * test declares the device before the client so that it outlives it, attaches it, clears the log
 * of what attaching left there, makes its calls and reads the log only after FinishRendering,
 * since in threaded mode the render thread writes that log. Where timing matters, a device that
 * blocks inside a plugin event keeps the render thread still while the client is questioned. The
 * graphics caps, the global property sheet and the device creator are process-wide, so what a test
 * changes there can be seen by the next one.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/Threaded/ThreadedVBO.h"
#include "Runtime/GfxDevice/ShaderRecords/MaterialPropertyRecords.h"
#include "tests/Support/TestPropertySheet.h"
#include "Runtime/GfxDevice/ShaderRecords/SubProgram.h"
#include "tests/GfxDevice/ArgumentLogDevice.h"
#include "tests/GfxDevice/VertexDataChecks.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
// Sixteen different values, so a transposed or shifted copy does not compare equal, as in the
// memcmp of the world-view matrix further down.
const float kMatrix[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const float kColor[4] = {0.25f, 0.5f, 0.75f, 1.0f};

// One sequence of calls and the name that SCOPED_TRACE prints when it fails. The sequence takes a
// plain GfxDevice, so the same code runs against the device itself and against a client. It runs
// four times in a test, each time on a new device, so it must leave process-wide state as it found
// it and must give the same arguments each time.
struct ClientCase
{
    const char* name;
    std::function<void(GfxDevice&)> calls;
};

// The calls, with the results a caller reads back folded into the log, so that replies are
// compared as well as the device's calls.
const std::vector<ClientCase>& ClientCases()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const std::vector<ClientCase> cases = {
        {"values",
         [](GfxDevice& d) {
             d.InvalidateState();
             d.SetDeviceParameter(3);
             d.Clear(kGfxClearColor | kGfxClearDepth, kColor, 0.5f, 7);
             d.SetInvertProjectionMatrix(true);
             d.SetSRGBWrite(true);
             d.SetBackfaceMode(true);
             d.SetWireframe(true);
             d.SetInverseScale(0.5f);
             d.SetNormalizationBackface(2, true);
             d.SetLightingFlags(true, false, true);
             d.SetMaterial(kColor, kColor, kColor, kColor, 9.0f);
             d.SetColor(kColor);
             d.SetViewport(1, 2, 300, 400);
             d.SetScissorRect(5, 6, 7, 8);
             d.DisableScissor();
             d.SetConstantBufferInfo(12, 256);
             d.DisableLights(2);
             d.SetAmbient(kColor);
             d.DisableFog();
             d.InvokePluginEvent(42);
             d.SetOutputSelector(3);
             d.ReservedCameraHook(8);
             d.AddBatchingStats(10, 20, 3);
         }},
        {"matrices",
         [](GfxDevice& d) {
             d.SetWorldMatrix(kMatrix);
             d.SetViewMatrix(kMatrix);
             d.SetProjectionMatrix(Matrix4x4f(kMatrix));
         }},
        {"light and fog",
         [](GfxDevice& d) {
             GfxVertexLight light = {{1, 2, 3, 0}, {0, 0, 1, 0}, {1, 1, 0.5f, 1}, 10.0f, 0.1f, 30.0f, 2};
             d.SetLight(1, light);
             d.EnableFog(GfxFogParams{2, {0.5f, 0.5f, 0.5f, 1}, 1.0f, 100.0f, 0.25f});
         }},
        {"textures",
         [](GfxDevice& d) {
             d.SetTexture(1, 2, 3, 44, 2, 0.5f);
             d.SetTextureParams(44, 2, 1, 0, 4, true, 1);
             d.SetTextureTransform(3, 2, 2, false, kMatrix);
             d.SetTextureName(44, "Brick");
             d.SetTextureName(45, "");
             d.DeleteTexture(44);
         }},
        {"uploads, inline and chunked",
         [](GfxDevice& d) {
             // The large block of 200,000 bytes is more than three times the 65,536-byte ring that
             // ClientLog asks for (196,608), so it cannot be in the ring as a whole.
             std::vector<uint8_t> small(1000), large(200000);
             // The term i * 7 alone repeats every 256 bytes; i / 251 shifts it slowly. Byte 0 is 0
             // and byte 256 is 1792 + 1, which is 1 after the cast, so a piece that lands 256
             // bytes off changes the data.
             for (size_t i = 0; i < large.size(); ++i)
                 large[i] = static_cast<uint8_t>(i * 7 + i / 251);
             std::copy(large.begin(), large.begin() + 1000, small.begin());
             d.UploadTexture2D(50, 2, small.data(), 1000, 16, 16, 4, 1, 0, 0, 0, 0);
             d.UploadTexture2D(51, 2, large.data(), 200000, 256, 196, 4, 1, 2, 0, 1, 1);
             // 999 bytes is not a multiple of four, so the length has to survive any rounding the
             // command stream applies.
             d.UploadTextureSubData2D(51, small.data(), 999, 0, 1, 2, 3, 4, 4, 0);
             // Six faces of 20,000 bytes make the 120,000 bytes of the block.
             d.UploadTextureCube(52, large.data(), 120000, 20000, 64, 4, 1, 0, 0);
             d.UploadTexture3D(53, small.data(), 512, 8, 8, 8, 4, 1, 0);
             // Half the 64 KiB ring goes inline, a little more in pieces.
             d.UploadTexture2D(54, 2, large.data(), 32768, 128, 64, 4, 1, 0, 0, 0, 0);
             // Four bytes more than half the ring (32,768 + 4), and read from an address three
             // bytes into the block, so the source has no word alignment.
             d.UploadTexture2D(55, 2, large.data() + 3, 32772, 128, 64, 4, 1, 0, 0, 0, 0);
             d.ReservedDataCommand(1, 2, 3, 4, large.data(), 70000, 5);
             // No data at all: a null pointer with size zero must still arrive as a call with its
             // other arguments.
             d.ReservedDataCommand(1, 2, 3, 4, nullptr, 0, 6);
         }},
        {"state objects",
         [](GfxDevice& d) {
             GfxBlendStateDescriptor blend = {};
             blend.sourceColor = 5;
             blend.destColor = 10;
             blend.writeMask = 15;
             GfxDepthStateDescriptor depth = {};
             depth.write = 1;
             depth.comparison = 4;
             GfxStencilStateDescriptor stencil = {};
             stencil.enabled = 1;
             stencil.frontComparison = 8;
             GfxRasterStateDescriptor raster = {2, 1, 0.5f};
             // Each state object is handed back only to the device that returned it. A client may
             // return an object of its own here, so the case passes the pointers on and looks at
             // nothing inside them.
             DeviceBlendState* b = d.CreateBlendState(&blend);
             d.SetBlendState(b, 0.25f);
             d.SetDepthState(d.CreateDepthState(&depth));
             d.SetStencilState(d.CreateStencilState(&stencil), 3);
             d.SetRasterState(d.CreateRasterState(&raster));
         }},
        {"render surfaces and targets",
         [](GfxDevice& d) {
             RenderSurfaceHandle color = d.CreateRenderColorSurface(60, 128, 64, 1, 0, 2, 0, 1);
             RenderSurfaceHandle depth = d.CreateRenderDepthSurface(0, 128, 64, 1, 2, 2, 0);
             RenderSurfaceHandle other = d.CreateRenderColorSurface(61, 32, 32, 1, 0, 2, 0, 0);
             d.SetRenderTargets(1, &color, depth, 0, 0);
             // Mixes a back buffer surface with a created one, so both kinds of handle have to be
             // translated within one call.
             RenderSurfaceHandle two[2] = {d.GetBackBufferColorSurface(), color};
             d.SetRenderTarget(2, two, d.GetBackBufferDepthSurface(), 1, 2, 4);
             d.ResolveColorSurface(color, other);
             d.ResolveDepthIntoTexture(nullptr, depth);
             d.SetSurfaceFlags(color, 3, 1);
             d.DiscardContents(other);
             d.GrabIntoRenderTexture(other, nullptr, 1, 2, 3, 4);
             // Surfaces go last, after the final call that names them. The destroy call takes the
             // handle by reference and clears it, so the variable cannot be used afterwards.
             d.DestroyRenderSurface(other);
             d.DestroyRenderSurface(color);
             d.DestroyRenderSurface(depth);
         }},
        {"immediate mode",
         [](GfxDevice& d) {
             d.ImmediateBegin(0);
             d.ImmediateNormal(0, 1, 0);
             d.ImmediateColor(1, 0, 0, 1);
             d.ImmediateTexCoordAll(0.5f, 0.5f, 0);
             d.ImmediateTexCoord(1, 0.25f, 0.75f, 0);
             d.ImmediateVertex(1, 2, 3);
             d.ImmediateEnd();
         }},
        {"frames and statistics",
         [](GfxDevice& d) {
             d.BeginFrame();
             d.ResetFrameStats();
             d.SaveStats();
             d.RestoreStats();
             d.EndFrame();
             d.PresentFrame(nullptr);
             d.BeginFrame();
             d.EndFrame();
             // The text is a local array. The BeginFrame after the present waits until the render
             // thread has presented, so the array is still in scope when it is used.
             char info[40] = "with information";
             d.PresentFrame(info);
             d.BeginFrame();
         }},
        {"synchronous calls",
         [](GfxDevice& d) {
             const GfxDevice::IntPair pair = d.ReservedSyncQuery(1, 2, 3, 4, 5, 6);
             // Folds both halves of the reply into one logged argument: a reply of 3 and 4 gives
             // 34, while swapped halves would give 43.
             d.ReservedSyncCommand(pair.first * 10 + pair.second);
             uint8_t rgba[16] = {};
             const bool captured = d.CaptureScreenshot(0, 0, 2, 2, rgba);
             // The reply becomes an argument of a logged call: the first pixel byte on success, -1
             // on failure. A client that lost the result or the pixels would therefore log another
             // number than the direct run.
             d.SetDeviceParameter(captured ? rgba[0] : -1);
             alignas(8) char image[8] = {};
             d.SetDeviceParameter(d.ReadbackImage(*reinterpret_cast<ImageReference*>(image), 1, 2, 3, 4, 5, 6));
             d.FinishRendering();
         }},
        {"compute",
         [](GfxDevice& d) {
             std::vector<uint8_t> code(9000, 3);
             ComputeProgramHandle program = d.CreateComputeProgram(code.data(), code.size());
             d.DispatchComputeProgram(program, 1, 2, 3);
             const uint32_t sizes[2] = {64, 32};
             ComputeBufferHandle buffers[2] = {};
             // Has to come first, because the update and destroy calls below take the handles it
             // writes into the array.
             d.CreateComputeConstantBuffers(2, sizes, buffers);
             const uint32_t a[2] = {1, 2}, b[2] = {3, 4};
             std::vector<uint8_t> data(96, 5);
             d.UpdateComputeConstantBuffers(2, buffers, 7, data.data(), a, b);
             const TextureID textures[1] = {70};
             const int units[1] = {2};
             // This handle is a bare number that no create call returned, so the calls that take
             // it can only pass it along.
             const ComputeBufferHandle handles[1] = {reinterpret_cast<ComputeBufferHandle>(intptr_t(0x99))};
             d.UpdateComputeResources(1, textures, units, 1, handles, units);
             d.ComputeSetData(handles[0], data.data(), 96);
             uint8_t back[4] = {};
             d.ComputeGetData(handles[0], back, 4);
             // Logs the last of the four bytes read back, which differs from the direct run if the
             // reply was cut short.
             d.SetDeviceParameter(back[3]);
             d.ComputeCommandA(1, 2, 3);
             d.ComputeCommandB(4, 5);
             d.ComputeCommandE(6, 7, 8, 9);
             d.DestroyComputeConstantBuffers(2, buffers);
             d.DestroyComputeProgram(program);
         }},
        {"texture combiners",
         [](GfxDevice& d) {
             // The unit limit is process-wide and CreateTextureCombiners on a client refuses more
             // stages than it allows, so the case saves it, sets it to 4 for its two stages and
             // puts it back at the end.
             const int units = GetGraphicsCaps().maxFixedFunctionTextureUnits;
             GetGraphicsCaps().maxFixedFunctionTextureUnits = 4;
             TestPropertySheet sheet;
             TestTexEnv brick;
             brick.textureID = 71;
             brick.dimension = 2;
             brick.identityMatrix = false;
             brick.matrix = Matrix4x4f(kMatrix);
             sheet.SetTexture(Fragmora::PropertyID("_Brick"), 2, brick);
             sheet.SetVector(Fragmora::PropertyID("_Glow"), kColor);
             Fragmora::TexEnvDescription stages[2] = {};
             stages[0].textureProperty = Fragmora::PropertyID("_Brick");
             stages[0].textureDimension = 2;
             stages[0].colorCombiner = 0x01020304;
             stages[0].alphaCombiner = 0x8000;
             stages[0].constantColor.id = Fragmora::PropertyID("_Glow");
             // The sheet holds no texture under this name, so the second stage goes through the
             // lookup that finds nothing in it.
             stages[1].textureProperty = Fragmora::PropertyID("_Missing");
             stages[1].textureDimension = 2;
             stages[1].colorCombiner = 7;
             // Every id here is -1 beside a literal value, while the first stage names the _Glow
             // property: the two forms a constant colour can take.
             stages[1].constantColor = {{{0.5f, -1}, {0.25f, -1}, {1, -1}, {0, -1}}, -1};
             TextureCombinersHandle* set = d.CreateTextureCombiners(2, stages, &sheet, true, false);
             stages[0].colorCombiner = 99; // the set took its own copy
             d.SetTextureCombiners(set, &sheet);
             d.DeleteTextureCombiners(set);
             // Logs 1 if the delete cleared the caller's pointer and 0 if not, so the client must
             // treat the variable as the device does.
             d.SetDeviceParameter(set == nullptr);
             // Has to precede the restore on the next line: after it, no command of this case is
             // left to run on the render thread under a changed limit.
             d.FinishRendering();
             GetGraphicsCaps().maxFixedFunctionTextureUnits = units;
         }},
        {"material properties and programs",
         [](GfxDevice& d) {
             // The records cover four values and one value, which together make the 5 words passed
             // with them; the last field, 0 and then 4, is where each one starts.
             const ShaderPropertyRecord records[2] = {{Fragmora::PropertyID("_Tint"), 1, 4, 0, 0, 1, 0},
                                                      {Fragmora::PropertyID("_Gloss"), 1, 1, 0, 0, 1, 4}};
             const uint32_t values[5] = {1u, 2u, 3u, 4u, 0x3f000000u};
             d.SetMaterialProperties({records, 2, values, 5});
             // An empty set of records has to pass through as well, with nothing to copy.
             d.SetMaterialProperties(MaterialPropertyRecords());
             GpuProgramParameterInfo info;
             info.GetOrCreateParameters();
             GpuProgram* program = d.CreateGpuProgram("!!GLES3 made on the render thread", info);
             // The program comes back from the call, so its type can be logged at once; -1 marks a
             // program that was not made.
             d.SetDeviceParameter(program != nullptr ? program->GetProgramType() : -1);
         }},
        {"shaders of each stage, fog variants made first",
         [](GfxDevice& d) {
             TestPropertySheet sheet;
             const float tint[4] = {0.5f, 0.25f, 0.125f, 1.0f};
             sheet.SetVector(Fragmora::PropertyID("_ClientTint"), tint);
             sheet.SetFloat(Fragmora::PropertyID("_ClientGloss"), 3.0f);
             GpuProgramParameters vertexFog0, vertexFog2, fragment;
             for (GpuProgramParameters* table : {&vertexFog0, &vertexFog2})
                 table->AddVectorParam(0, 0, 4, "_ClientTint", -1, nullptr);
             fragment.AddVectorParam(0, 0, 1, "_ClientGloss", -1, nullptr);
             StageProgram combined(kGpuProgramCombinedGLSL), fragmentProgram(kGpuProgramFragment);
             Fragmora::SubProgram vertex, pixel;
             // The index into parameters is the fog mode: the draw without fog takes table 0 and
             // the EnableFog below, with mode 2, takes table 2. The vertex stage has a table for
             // each mode, the fragment stage shares one between both.
             vertex.parameters[0] = &vertexFog0;
             vertex.parameters[2] = &vertexFog2;
             vertex.program = &combined;
             pixel.parameters[0] = pixel.parameters[2] = &fragment;
             pixel.program = &fragmentProgram;
             Fragmora::SubProgram* stages[6] = {&vertex, nullptr, &pixel};
             // The first call resolves the parameters by name against the sheet. The two later
             // calls change only the fog mode, first to 2 and then back to none, so the third
             // meets a variant that is already resolved.
             d.SetShadersMainThread(stages, &sheet);
             // Another fog mode takes that variant's parameters; resolved ones are not made again.
             d.EnableFog(GfxFogParams{2, {0, 0, 0, 1}, 1.0f, 10.0f, 0.5f});
             d.SetShadersMainThread(stages, &sheet);
             d.DisableFog();
             d.SetShadersMainThread(stages, &sheet);
             d.DestroySubProgram(&pixel);
             // The sub-programs, their tables, the programs and the sheet are locals of this
             // lambda, so the render thread must be done with them before it returns. The finish
             // in ClientLog would come too late.
             d.FinishRendering();
         }},
        {"skinning jobs and batches",
         [](GfxDevice& d) {
             VBO* buffer = d.CreateVBO();
             const float source[6] = {1, 2, 3, 4, 5, 6};
             SkinMeshInfo job;
             job.inVertices = reinterpret_cast<const uint8_t*>(source);
             job.vertexCount = 2;
             // Two vertices of 12 bytes fill the 24 bytes of the six source floats exactly.
             job.inStride = job.outStride = 12;
             d.BeginSkinningJobs(1);
             d.QueueSkinningJob(job, buffer);
             d.EndSkinningJobs();
             VertexChannelAssigns channels;
             channels.targetMask = 5;
             const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
             d.BeginStaticBatching(channels, kPrimitiveTriangles);
             d.StaticBatchMesh(0, 4, indices, 0, 6);
             // The second mesh takes the 3 indices from position 3 on, which ends at the last of
             // the six. With the 6 of the first mesh that makes the 9 passed to EndStaticBatching.
             d.StaticBatchMesh(4, 4, indices, 3, 3);
             d.EndStaticBatching(*buffer, kMatrix, 4, 9);
             VertexBufferData vertices = {};
             vertices.vertexCount = 4;
             // The mesh and the sprite bring 4 vertices and 6 indices each, so the batch stays
             // within the 16 vertices and exactly fills the 12 indices given here.
             d.BeginDynamicBatching(channels, 1, 16, 12, kPrimitiveTriangles);
             d.DynamicBatchMesh(kMatrix, vertices, 0, 4, indices, 0, 6);
             const float positions[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
             const float uvs[8] = {0, 0, 1, 0, 0, 1, 1, 1};
             d.DynamicBatchSprite(kMatrix, SpriteVertexData{positions, uvs}, 4, indices, 6, 0xff00ff00u);
             d.EndDynamicBatching(1);
             d.DeleteVBO(buffer);
             // The vertex, index and sprite arrays live on this stack frame, so the queue is
             // emptied before they go away.
             d.FinishRendering();
         }},
        {"GPU skinning",
         [](GfxDevice& d) {
             // Made on the calling thread, before any command: the render thread is idle.
             GPUSkinningInfo* info = d.CreateGPUSkinningInfo();
             VBO* buffer = d.CreateVBO();
             info->SetVertexCount(2);
             info->SetStride(12);
             info->SetBonesPerVertex(1);
             info->SetDestVBO(buffer);
             // Reads the setters back through the getters: the buffer must be the very pointer the
             // caller set, not the device's own buffer behind it. The log then shows 2, or -1 if
             // the pointer differs.
             d.SetDeviceParameter(info->GetDestVBO() == buffer ? info->GetVertexCount() : -1);
             float vertices[6] = {1, 2, 3, 4, 5, 6};
             const int32_t bones[2] = {0, 1};
             // Must block until the data has been read. If the arrays were read later, the -100
             // written next would appear in the log in place of the first 1.
             d.UpdateSkinSourceData(info, vertices, bones, true);
             // The render thread has read the caller's vertices when the call returns.
             vertices[0] = -100;
             Matrix4x4f poses[2] = {Matrix4x4f().SetIdentity(), Matrix4x4f(kMatrix)};
             d.UpdateSkinBonePoses(info, 2, poses);
             poses[1].SetIdentity(); // copied into the command
             d.SkinOnGPU(info, true);
             d.DeleteGPUSkinningInfo(info);
             d.DeleteVBO(buffer);
         }},
    };
    return cases;
}

// The reference log. No FinishRendering is added here, which is why ClientLog has to take its own
// off the end.
std::vector<std::string> DirectLog(const ClientCase& clientCase)
{
    ArgumentLogDevice device;
    clientCase.calls(device);
    return device.log;
}

// The log of the same calls through a client over the device; the client's frame is then closed
// with a synchronous call, so every command has been replayed.
std::vector<std::string> ClientLog(const ClientCase& clientCase, bool threaded, void* ringMemory = nullptr)
{
    // Declared outside the inner scope so that the client and its render thread are gone before
    // the device is.
    ArgumentLogDevice device;
    std::vector<std::string> log;
    {
        GfxDeviceClient client(threaded, 64 * 1024, ringMemory);
        client.AttachExistingDevice(&device);
        // Drops what attaching logged, which the direct run does not have. It must stand before
        // the calls of the case.
        device.log.clear();
        clientCase.calls(client);
        client.FinishRendering();
        // Turns false when the worker gave up on the command stream, so a damaged stream is
        // reported even if the log happens to match.
        EXPECT_TRUE(client.GetWorker()->IsDeviceValid());
        // Copied while the client still exists, so calls made by its teardown cannot get into the
        // result.
        log = device.log;
    }
    // Takes off only the entry made above. A case that finishes rendering itself keeps that entry,
    // because the direct log has it too.
    EXPECT_EQ(log.back(), "FinishRendering");
    log.pop_back();
    return log;
}
} // namespace

// Each case gives one direct log as the reference, then three client logs: with a render thread,
// without one, and with a render thread whose ring lies in memory of the caller.
TEST(GfxDeviceClientConcurrency, EveryCallThroughTheClientReachesTheDeviceAsTheDirectCallDoes)
{
    for (const ClientCase& clientCase : ClientCases())
    {
        SCOPED_TRACE(clientCase.name);
        const std::vector<std::string> direct = DirectLog(clientCase);
        EXPECT_EQ(ClientLog(clientCase, true), direct);
        EXPECT_EQ(ClientLog(clientCase, false), direct);
        // The ring in memory the caller gave blocks and wakes as an owned one does.
        std::vector<uint64_t> ringMemory(64 * 1024 / sizeof(uint64_t));
        // The 65,536 bytes are held as 8,192 words of eight bytes, which aligns the ring for
        // 64-bit values. The vector must outlive the client, and does, since ClientLog destroys
        // the client before it returns.
        EXPECT_EQ(ClientLog(clientCase, true, ringMemory.data()), direct);
    }
}

namespace
{
// A device whose plugin event holds the render thread until the test lets it go.
class HoldingDevice : public ArgumentLogDevice
{
public:
    // Runs on the render thread. It reports that it has arrived, then waits, which unlocks the
    // mutex so that the test thread can get in. The event is logged only after the release, so
    // anything logged before it was replayed earlier. Both flags stay set, so a second event would
    // pass without a stop.
    void InvokePluginEvent(int eventID) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        held = true;
        changed.notify_all();
        // The condition is checked before the first sleep and after each wake-up, so a release
        // that comes early is not missed and a spurious wake-up does not let the thread go.
        changed.wait(lock, [&] { return released; });
        ArgumentLogDevice::InvokePluginEvent(eventID);
    }
    // Called on the test thread. The event must have been submitted before, which the tests do by
    // inserting a fence after it; an event still waiting to be submitted would make this block
    // forever.
    void WaitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return held; });
    }
    // Lets the event finish. Until this has been called, a test may not make a call that waits for
    // the render thread, as both threads would then wait for each other.
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }

    // Guards both flags, which are shared by the test thread and the render thread.
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
};
} // namespace

// From WaitUntilHeld to Release, each call has to be answered from the client's own copy of the
// state. A query that went to the render thread would hang the test rather than fail it.
TEST(GfxDeviceClientConcurrency, StateQueriesAreAnsweredWhileTheRenderThreadIsHeld)
{
    HoldingDevice device;
    GfxDeviceClient client(true, 64 * 1024, nullptr);
    client.AttachExistingDevice(&device);
    client.InvokePluginEvent(1);
    // Submits the event so that the render thread can reach it. It is also fence 1, the one waited
    // for at the end.
    client.InsertCPUFence();
    device.WaitUntilHeld();

    client.SetViewport(1, 2, 3, 4);
    client.SetScissorRect(5, 6, 7, 8);
    client.SetWireframe(true);
    client.SetViewMatrix(kMatrix);
    client.SetTextureTransform(3, 2, 2, false, kMatrix);
    RenderSurfaceHandle color = client.CreateRenderColorSurface(0, 16, 16, 1, 0, 2, 0, 0);
    client.SetRenderTargets(1, &color, nullptr, 0, 0);
    GfxBlendStateDescriptor blend = {};
    DeviceBlendState* state = client.CreateBlendState(&blend);

    int viewport[4], scissor[4];
    client.GetViewport(viewport);
    client.GetScissorRect(scissor);
    EXPECT_EQ(viewport[2], 3);
    EXPECT_EQ(scissor[3], 8);
    // SetScissorRect turns the scissor test on by itself; no separate call enabled it.
    EXPECT_TRUE(client.IsScissorEnabled());
    EXPECT_TRUE(client.GetWireframe());
    Matrix4x4f worldView;
    client.GetWorldViewMatrix(worldView);
    // The world matrix was reset to identity.
    EXPECT_EQ(memcmp(worldView.GetPtr(), kMatrix, sizeof(kMatrix)), 0);
    // SetTextureTransform was called for unit 3 only, so that unit answers true and its neighbour
    // keeps the default.
    EXPECT_TRUE(client.IsPositionRequiredForTexGenUnit(3));
    EXPECT_FALSE(client.IsPositionRequiredForTexGenUnit(2));
    EXPECT_EQ(client.GetActiveRenderColorSurface(0), color);
    // One colour target was set, so the second slot must read as empty.
    EXPECT_EQ(client.GetActiveRenderColorSurface(1), nullptr);
    // An equal descriptor gives the same object again, even though the device has not yet been
    // able to make the first one.
    EXPECT_EQ(client.CreateBlendState(&blend), state);
    // The proxy exists before the render thread has made its surface.
    EXPECT_EQ(static_cast<ClientRenderSurface*>(color)->real.load(), nullptr);
    // The fence was queued behind the held event, so it cannot have passed yet.
    EXPECT_FALSE(client.GetWorker()->GetPassedFences() > 0);

    device.Release();
    client.WaitOnCPUFence(1);
    // The fence alone is not enough: it was inserted before the surface was created, so its
    // passing says nothing about the surface. Only the finish covers the commands queued after it.
    client.FinishRendering();
    EXPECT_NE(static_cast<ClientRenderSurface*>(color)->real.load(), nullptr);
    client.DestroyRenderSurface(color);
    // Destroying the surface clears the caller's handle.
    EXPECT_EQ(color, nullptr);
}

// The render thread is held while the first frame is begun, ended and presented, so a client that
// waited in any of these three calls would never get to the release. Only the second BeginFrame
// has a present to wait for.
TEST(GfxDeviceClientConcurrency, BeginFrameWaitsForThePreviousPresentOnly)
{
    HoldingDevice device;
    GfxDeviceClient client(true, 64 * 1024, nullptr);
    client.AttachExistingDevice(&device);
    device.log.clear();
    // Without a present pending, a frame starts at once even while the render thread is held.
    client.InvokePluginEvent(1);
    client.InsertCPUFence();
    device.WaitUntilHeld();
    client.BeginFrame();
    client.EndFrame();
    client.PresentFrame(nullptr);
    device.Release();
    // This frame waits for that present, which the render thread performs after the release.
    client.BeginFrame();
    client.FinishRendering();
    const std::vector<std::string> expected = {"InvokePluginEvent 1", "BeginFrame", "EndFrame", "PresentFrame none",
                                               "BeginFrame", "FinishRendering"};
    // The log holds the order of replay: the held event comes first, as it is logged when
    // released, and the whole first frame follows before the second one begins.
    EXPECT_EQ(device.log, expected);
}

namespace
{
// Counts the ownership hand-overs the render thread performs.
class OwnershipDevice : public ArgumentLogDevice
{
public:
    // Both hand-overs are only logged, so the order of acquire and release can be compared without
    // a real graphics context.
    void AcquireThreadOwnership() override { Log("AcquireThreadOwnership"); }
    void ReleaseThreadOwnership() override { Log("ReleaseThreadOwnership"); }
};
} // namespace

// Ownership is counted in the client. The first acquire makes the render thread give the device
// up, the second only raises the count, and the device goes back when the count returns to zero.
TEST(GfxDeviceClientConcurrency, NestedOwnershipPairsReachTheRenderThreadOnlyAtTheOutermost)
{
    OwnershipDevice device;
    GfxDeviceClient client(true, 64 * 1024, nullptr);
    client.AttachExistingDevice(&device);
    device.log.clear();
    client.AcquireThreadOwnership();
    client.AcquireThreadOwnership();
    // With the device owned by this thread, commands are no longer written to the queue but called
    // on it directly.
    EXPECT_FALSE(client.IsSerializing());
    client.SetViewport(1, 1, 1, 1); // straight to the device on this thread
    client.ReleaseThreadOwnership();
    // One acquire is still open after the inner release, so the calling thread keeps the device.
    EXPECT_FALSE(client.IsSerializing());
    client.ReleaseThreadOwnership();
    EXPECT_TRUE(client.IsSerializing());
    client.FinishRendering();
    // The render thread releases, this thread acquires, uses, releases, the render thread acquires.
    const std::vector<std::string> expected = {"ReleaseThreadOwnership", "AcquireThreadOwnership",
                                               "SetViewport 1 1 1 1",    "ReleaseThreadOwnership",
                                               "AcquireThreadOwnership", "FinishRendering"};
    // Two nested pairs leave two releases and two acquires in the log, one hand-over in each
    // direction; without the count there would be twice as many.
    EXPECT_EQ(device.log, expected);
}

TEST(GfxDeviceClientConcurrency, FencesPassInOrderAndAFenceNotYetIssuedIsRefused)
{
    ArgumentLogDevice device;
    GfxDeviceClient client(true, 4096, nullptr);
    client.AttachExistingDevice(&device);
    for (int i = 0; i < 500; ++i)
        client.SetViewport(i, 0, 1, 1);
    // Fences are numbered from 1 in a new client, and the number is what the caller waits for.
    // This one stands behind the 500 viewport commands.
    const uint32_t fence = client.InsertCPUFence();
    EXPECT_EQ(fence, 1u);
    client.WaitOnCPUFence(fence);
    // Compared with at least, as the count of passed fences only has to have reached the fence
    // when the wait returns.
    EXPECT_GE(client.GetWorker()->GetPassedFences(), 1);
    LogCapture log;
    // The next number belongs to no fence in the queue, so waiting for it would have no end. The
    // client logs a message and returns instead.
    client.WaitOnCPUFence(client.GetNextCPUFence());
    EXPECT_TRUE(log.HasMessageContaining("CPU fence is invalid or very old!"));
}

TEST(GfxDeviceClientConcurrency, DisplayListsReplayTheirCallsAndTheListsTheyCall)
{
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded);
        ArgumentLogDevice device;
        {
            GfxDeviceClient client(threaded, 64 * 1024, nullptr);
            client.AttachExistingDevice(&device);
            device.log.clear();

            ASSERT_TRUE(client.BeginDisplayListRecording());
            client.SetViewport(1, 2, 3, 4);
            ThreadedDisplayList* inner = nullptr;
            ASSERT_TRUE(client.EndDisplayListRecording(inner));
            // Recording writes commands into a list in either mode. Once it ends, the client goes
            // back to its own way: queueing with a render thread, calling the device directly
            // without one.
            EXPECT_EQ(client.IsSerializing(), threaded);

            ASSERT_TRUE(client.BeginDisplayListRecording());
            client.SetColor(kColor);
            // Inside a recording this call becomes a command of the outer list, so the inner list
            // is replayed from there each time.
            client.CallDisplayList(*inner);
            client.DisableScissor();
            ThreadedDisplayList* outer = nullptr;
            ASSERT_TRUE(client.EndDisplayListRecording(outer));
            // The outer list keeps the inner one alive.
            inner->Release();
            client.CallDisplayList(*outer);
            client.CallDisplayList(*outer);
            // Given up while both calls may still be in the queue, so a queued call has to keep
            // its list alive until it has been replayed.
            outer->Release();
            client.FinishRendering();
            EXPECT_TRUE(client.GetWorker()->IsDeviceValid());
        }
        // Each list is played once when its recording ends, the outer one twice more.
        std::vector<std::string> expected = {"SetViewport 1 2 3 4"};
        // The inner recording adds one viewport; the outer list then plays three times with three
        // calls each. With the finish, the log has 1 + 9 + 1 = 11 entries.
        for (int i = 0; i < 3; ++i)
            expected.insert(expected.end(),
                            {"SetColor 0.25,0.5,0.75,1", "SetViewport 1 2 3 4", "DisableScissor"});
        expected.push_back("FinishRendering");
        EXPECT_EQ(device.log, expected);
    }
}

// The render thread replays four nested lists and fails its whole stream at a fifth: the client
// refuses such a call before it is queued, and a recording that would hold it ends without a list.
TEST(GfxDeviceClientConcurrency, AListNestingDeeperThanTheRenderThreadReplaysIsRefusedBeforeItIsQueued)
{
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded);
        ArgumentLogDevice device;
        LogCapture log;
        {
            GfxDeviceClient client(threaded, 64 * 1024, nullptr);
            client.AttachExistingDevice(&device);
            // lists[d - 1] nests d deep: each calls the one before it.
            std::vector<ThreadedDisplayList*> lists;
            // Round 1 records a list that calls no other, round 2 calls the list of round 1, and
            // so on up to a depth of 4, the deepest that may be played.
            for (int depth = 1; depth <= 4; ++depth)
            {
                ASSERT_TRUE(client.BeginDisplayListRecording());
                // The refused call must leave the open recording as it is, since the same round
                // goes on to fill it and end it. It logs one message a round, hence the 4 counted
                // below.
                EXPECT_FALSE(client.BeginDisplayListRecording()) << "recordings do not nest";
                if (!lists.empty())
                    client.CallDisplayList(*lists.back());
                client.SetViewport(depth, 0, 1, 1);
                ThreadedDisplayList* list = nullptr;
                ASSERT_TRUE(client.EndDisplayListRecording(list)) << depth;
                EXPECT_EQ(list->GetNestingDepth(), depth);
                lists.push_back(list);
            }
            ASSERT_TRUE(client.BeginDisplayListRecording());
            client.CallDisplayList(*lists.back());
            client.SetViewport(5, 0, 1, 1);
            ThreadedDisplayList* tooDeep = nullptr;
            // This list would be 5 deep. The call to the inner list was refused during the
            // recording, so the end gives no list and sets the pointer to null.
            EXPECT_FALSE(client.EndDisplayListRecording(tooDeep));
            EXPECT_EQ(tooDeep, nullptr);
            EXPECT_EQ(log.CountMessagesContaining("A display list that nests 5 lists deep is not played"), 1u);
            EXPECT_EQ(log.CountMessagesContaining("A display list recording cannot begin inside another one"), 4u);

            client.FinishRendering(); // what the render thread still held is logged before the clear
            // Clearing without the finish before it would race with the render thread, and plays
            // still in the queue would be logged after the clear.
            device.log.clear();
            // Each list calls its inner list before its own viewport, so the innermost comes
            // first: 1, 2, 3, 4.
            client.CallDisplayList(*lists.back());
            client.FinishRendering();
            EXPECT_TRUE(client.GetWorker()->IsDeviceValid());
            EXPECT_FALSE(log.HasMessageContaining("Gfx command stream broken"));
            for (ThreadedDisplayList* list : lists)
                list->Release();
        }
        const std::vector<std::string> deepest = {"SetViewport 1 0 1 1", "SetViewport 2 0 1 1",
                                                  "SetViewport 3 0 1 1", "SetViewport 4 0 1 1", "FinishRendering"};
        EXPECT_EQ(device.log, deepest);
    }
}

// Ending such a recording returns false, but the upload itself is not lost: it reaches the device
// once, in both modes.
TEST(GfxDeviceClientConcurrency, ARecordingWithATextureUploadEndsWithoutAList)
{
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded);
        ArgumentLogDevice device;
        GfxDeviceClient client(threaded, 64 * 1024, nullptr);
        client.AttachExistingDevice(&device);
        device.log.clear();
        const uint8_t pixels[16] = {};
        ASSERT_TRUE(client.BeginDisplayListRecording());
        client.UploadTexture2D(50, 2, pixels, 16, 2, 2, 4, 1, 0, 0, 0, 0);
        // Starts as a pointer that is not null, so the check below shows that the refused end
        // wrote null and did not just leave the variable alone.
        ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(&device);
        EXPECT_FALSE(client.EndDisplayListRecording(list));
        EXPECT_EQ(list, nullptr);
        // What was recorded still took effect, once.
        client.FinishRendering();
        EXPECT_EQ(device.Count("FinishRendering"), 1);
        EXPECT_EQ(device.log.size(), 2u);
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix; the remaining arguments are not compared.
        EXPECT_EQ(device.log[0].rfind("UploadTexture2D 50", 0), 0u);
    }
}

namespace
{
// A real buffer that keeps every stream in its CPU copy and logs what reaches it.
class LoggingBufferedVBO : public BufferedVBO
{
public:
    // Holds a reference to the log of the device that makes it, so the device must outlive the
    // buffer.
    explicit LoggingBufferedVBO(std::vector<std::string>& log) : m_Log(log) {}
    // The streams are copied out of the caller's memory here, which is what later lets
    // GetStreamData and MapVertexStream answer from the CPU copy.
    void UpdateVertexData(const VertexBufferData& data) override
    {
        m_Log.push_back("UpdateVertexData " + std::to_string(data.vertexCount));
        BufferAllStreams(data);
    }
    // Logs the count and the last index, which shows that the end of the array arrived. Null
    // indices log -1; with indices present the count must be at least 1, as the entry before it is
    // read.
    void UpdateIndexData(const IndexBufferData& data) override
    {
        m_Log.push_back("UpdateIndexData " + std::to_string(data.count) + " " +
                        std::to_string(data.indices != nullptr ? data.indices[data.count - 1] : -1));
    }
    void DrawVBO(const VertexChannelAssigns&, uint32_t, uint32_t indexCount, int, uint32_t, uint32_t) override
    {
        m_Log.push_back("DrawVBO " + std::to_string(indexCount));
    }
    void DrawCustomIndexed(const VertexChannelAssigns&, const uint16_t* indices, uint32_t count, int, uint32_t,
                           uint32_t, uint32_t) override
    {
        m_Log.push_back("DrawCustomIndexed " + std::to_string(count) + " " + std::to_string(indices[count - 1]));
    }
    bool IsVertexBufferLost() const override { return lost; }
    void MarkBuffersLost() override {}
    void Recreate() override { m_Log.push_back("Recreate"); }
    // Gives out the CPU copy itself, so what is written through the pointer is in the buffer at
    // once and the unmap has only to log. The stream must have been filled by an update before.
    bool MapVertexStream(VertexStreamData& out, int stream) override
    {
        out.buffer = GetStreamData(stream);
        out.stride = m_StreamCopy[stream].stride;
        out.vertexCount = static_cast<uint32_t>(GetVertexCount());
        return true;
    }
    void UnmapVertexStream(int stream) override { m_Log.push_back("UnmapVertexStream " + std::to_string(stream)); }
    // The base class keeps the mode; the override adds only the log entry.
    void SetVertexStreamMode(int stream, int mode) override
    {
        VBO::SetVertexStreamMode(stream, mode);
        m_Log.push_back("SetVertexStreamMode " + std::to_string(stream) + " " + std::to_string(mode));
    }

    bool lost = false; // the storage the device lost, as a lost context leaves it

private:
    std::vector<std::string>& m_Log;
};

// Makes buffers that write into the device's own log, so buffer calls and device calls appear in
// one order. The pointer real names the latest buffer made and is not reset by DeleteVBO, so it
// may be used only while that buffer exists. In threaded mode it is set by the render thread, so
// the tests read it after a finish.
class BufferedVBODevice : public ArgumentLogDevice
{
public:
    VBO* CreateVBO() override
    {
        real = new LoggingBufferedVBO(log);
        return real;
    }
    void DeleteVBO(VBO* buffer) override
    {
        Log("DeleteVBO");
        delete buffer;
    }
    LoggingBufferedVBO* real = nullptr;
};
} // namespace

// Follows one proxy through its life: updates larger than a piece, a mapped stream, draws, lost
// buffers and deletion. The data is checked in the buffer behind the proxy, the order of calls in
// the shared log.
TEST(GfxDeviceClientConcurrency, ThreadedVertexBuffersSendTheirStreamsAndKeepTheirFlags)
{
    BufferedVBODevice device;
    GfxDeviceClient client(true, 16 * 1024, nullptr);
    client.AttachExistingDevice(&device);
    device.log.clear();

    ThreadedVBO& buffer = *static_cast<ThreadedVBO*>(client.CreateVBO());
    EXPECT_EQ(buffer.GetRuntimeMemorySize(), 0);
    buffer.SetVertexStreamMode(0, 2);
    buffer.SetVertexStreamMode(0, 2); // sent once
    const int vertexCount = 1000; // 12,000 bytes: more than one piece, more than half the ring
    std::vector<uint8_t> vertices(vertexCount * 12, 1);
    VertexBufferData data = {};
    // One channel of three components at the start of stream 0, whose vertices are 12 bytes apart:
    // 1,000 vertices make the 12,000 bytes of dataSize.
    data.channels[0] = ChannelInfo{0, 0, 0, 3};
    data.streams[0] = StreamInfo{1, 0, 0, 12, 0};
    data.buffer = vertices.data();
    data.dataSize = static_cast<int>(vertices.size());
    data.vertexCount = vertexCount;
    buffer.UpdateVertexData(data);
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    buffer.UpdateIndexData(IndexBufferData{indices, 6, 1});

    // The caller rewrites the dynamic stream in the proxy's copy; the unmap sends it.
    VertexStreamData mapped;
    // Mapping gives memory of the proxy on this thread. The pattern written next replaces the ones
    // that UpdateVertexData sent, and the caller's vertices vector is not touched.
    ASSERT_TRUE(buffer.MapVertexStream(mapped, 0));
    for (uint32_t i = 0; i < mapped.stride * mapped.vertexCount; ++i)
        mapped.buffer[i] = static_cast<uint8_t>(i * 7);
    buffer.UnmapVertexStream(0);
    EXPECT_FALSE(buffer.IsVertexStreamMapped(0));
    VertexChannelAssigns channels;
    buffer.DrawVBO(channels, 0, 6, 0, 0, vertexCount);
    buffer.DrawCustomIndexed(channels, indices, 6, 0, 0, 4, 4);
    client.FinishRendering();
    ASSERT_NE(device.real, nullptr);
    // Mismatches are counted and compared once, so a wrong stream gives one failure and not up to
    // 12,000.
    int differences = 0;
    for (int i = 0; i < vertexCount * 12; ++i)
        differences += device.real->GetStreamData(0)[i] != static_cast<uint8_t>(i * 7);
    EXPECT_EQ(differences, 0);

    // Marks both halves of the buffer as lost. Each flag is cleared only by an update of its own
    // half, so new vertices leave the indices lost; an index update with no indices counts as one.
    buffer.MarkBuffersLost();
    EXPECT_TRUE(buffer.IsVertexBufferLost());
    EXPECT_TRUE(buffer.IsIndexBufferLost());
    buffer.UpdateVertexData(data);
    EXPECT_FALSE(buffer.IsVertexBufferLost());
    EXPECT_TRUE(buffer.IsIndexBufferLost());
    buffer.UpdateIndexData(IndexBufferData{nullptr, 0, 0});
    EXPECT_FALSE(buffer.IsIndexBufferLost());

    // The size is published by the render thread, so it has to have replayed the two updates
    // before the sizes are compared.
    client.FinishRendering();
    ASSERT_NE(device.real, nullptr);
    // Published by the render thread after its last update.
    EXPECT_EQ(buffer.GetRuntimeMemorySize(), device.real->GetRuntimeMemorySize());
    EXPECT_GT(buffer.GetRuntimeMemorySize(), 12000);
    // SetVertexStreamMode appears once although it was called twice with the same mode, and each
    // upload appears as one update however many pieces it travelled in.
    const std::vector<std::string> expected = {
        "SetVertexStreamMode 0 2", "UpdateVertexData 1000", "UpdateIndexData 6 3",   "IsValidState",
        "UnmapVertexStream 0",     "DrawVBO 6",             "DrawCustomIndexed 6 3", "FinishRendering",
        "UpdateVertexData 1000",   "UpdateIndexData 0 -1",  "FinishRendering"};
    EXPECT_EQ(device.log, expected);
    // The proxy is gone after this call, so the reference must not be used again. The real buffer
    // is deleted when the render thread gets to the command, hence the finish before counting.
    client.DeleteVBO(&buffer);
    client.FinishRendering();
    EXPECT_EQ(device.Count("DeleteVBO"), 1);
}

// A dynamic mesh asks its buffer before each use whether the vertices must come again.
TEST(GfxDeviceClientConcurrency, AnUnthreadedProxyAnswersWhetherTheRealBufferLostItsVertices)
{
    BufferedVBODevice device;
    GfxDeviceClient client(false, 0, nullptr);
    client.AttachExistingDevice(&device);
    VBO* buffer = client.CreateVBO();
    ASSERT_NE(device.real, nullptr);
    EXPECT_FALSE(buffer->IsVertexBufferLost());
    // Changed behind the proxy's back: the next query has to see it, so the proxy must ask the
    // real buffer each time and keep no answer.
    device.real->lost = true;
    EXPECT_TRUE(buffer->IsVertexBufferLost());
    device.real->lost = false;
    // In the threaded test this call makes the proxy itself report a loss. Here the answer remains
    // that of the real buffer, whose MarkBuffersLost does nothing, so it stays false.
    buffer->MarkBuffersLost();
    EXPECT_FALSE(buffer->IsVertexBufferLost());
    client.DeleteVBO(buffer);
}

// Pairs the size asked for with the size the ring gets. Zero means the default, a size below the
// minimum is raised to it, and one at or above it is kept, as the last row shows with 6,000 bytes
// more than the minimum.
TEST(GfxDeviceClientConcurrency, EveryRingSizeCarriesAnUploadOfThreeTimesItsSize)
{
    const struct
    {
        uint32_t asked, ring;
    } cases[] = {
        {0, GfxDeviceClient::kDefaultBufferSize},
        {1, GfxDeviceClient::kMinimumBufferSize},
        {4096, GfxDeviceClient::kMinimumBufferSize},
        {6000, GfxDeviceClient::kMinimumBufferSize},
        {GfxDeviceClient::kMinimumBufferSize, GfxDeviceClient::kMinimumBufferSize},
        {GfxDeviceClient::kMinimumBufferSize + 6000, GfxDeviceClient::kMinimumBufferSize + 6000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.asked);
        // Widened before the multiplication, so three times the ring size is not computed in 32
        // bits.
        std::vector<uint8_t> pixels(size_t{c.ring} * 3);
        // As in the upload case, the second term breaks the 256-byte period of the first, so
        // pieces put together in the wrong order change the data.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 13 + i / 4099);
        // Four bytes a pixel and one row, so the image is as wide as a quarter of the byte count.
        const int width = static_cast<int>(pixels.size() / 4);
        // Indexed by the threaded flag: entry 0 is the log of the unthreaded client and serves as
        // the reference for entry 1.
        std::vector<std::string> logs[2];
        for (bool threaded : {false, true})
        {
            ArgumentLogDevice device;
            GfxDeviceClient client(threaded, c.asked, nullptr);
            client.AttachExistingDevice(&device);
            if (threaded)
            {
                EXPECT_EQ(client.GetMainQueue().CurrentSize(), c.ring);
            }
            device.log.clear();
            // The block passes in chunks while the render thread drains them; a sub-rectangle
            // of half the ring passes as one item.
            client.UploadTexture2D(50, 2, pixels.data(), static_cast<int>(pixels.size()), width, 1, 4, 1, 0, 0, 0, 0);
            // A width of an eighth of the ring at four bytes a pixel gives exactly the half ring
            // of data that is passed.
            client.UploadTextureSubData2D(50, pixels.data(), static_cast<int>(c.ring / 2), 0, 0, 0,
                                          static_cast<int>(c.ring / 8), 1, 4, 0);
            client.FinishRendering();
            logs[threaded] = device.log;
        }
        EXPECT_EQ(logs[1], logs[0]);
        // Two uploads and the finish: the chunks are put together again before the device is
        // called, so it sees each upload once.
        EXPECT_EQ(logs[1].size(), 3u);
    }
}

// A refusal must come from the proxy on the calling thread. Bad data that was only turned down at
// the real buffer would already have been logged as an update there.
TEST(GfxDeviceClientConcurrency, ThreadedVertexBuffersRefuseDataThatDoesNotHoldItsLayoutBeforeSendingIt)
{
    BufferedVBODevice device;
    GfxDeviceClient client(true, 16 * 1024, nullptr);
    client.AttachExistingDevice(&device);
    VBO* buffer = client.CreateVBO();
    buffer->SetVertexStreamMode(0, 2);
    // The shared checks run every case on this buffer and use the given function to wait until the
    // render thread has caught up.
    ExpectVertexAndIndexDataChecked(*buffer, [&client] { client.FinishRendering(); });
    // Only what was taken reached the render thread's buffer.
    auto calls = [&device](const std::string& name) {
        // The space after the name makes it match as a whole word at the start of the line,
        // whatever arguments follow.
        return std::count_if(device.log.begin(), device.log.end(),
                             [&name](const std::string& line) { return line.rfind(name + " ", 0) == 0; });
    };
    // Counts the cases marked as accepted. It is generic because the vertex and index tables have
    // different element types.
    const auto accepted = [](const auto& cases) {
        return std::count_if(std::begin(cases), std::end(cases), [](const auto& c) { return c.accepted; });
    };
    EXPECT_EQ(calls("UpdateVertexData"), accepted(kVertexDataCases));
    EXPECT_EQ(calls("UpdateIndexData"), accepted(kIndexDataCases));
    client.DeleteVBO(buffer);
    client.FinishRendering();
}

namespace
{
// The caller owns the new device: the test deletes it in the direct case, and the worker does so
// when a client stands in front.
GfxDevice* MakeArgumentLogDevice(bool)
{
    return new ArgumentLogDevice;
}

// Plays a renderer that cannot be started, so the factory has to cope with a null device.
GfxDevice* MakeNoDevice(bool)
{
    return nullptr;
}
} // namespace

// Registers its own creator for one renderer, then asks the factory for the bare device, an
// unthreaded client, a threaded client and finally a client whose device cannot be made. The
// creator is process-wide and is removed at the end.
TEST(GfxDeviceClientConcurrency, TheFactoryMakesTheClientOverTheRealDeviceOrTheRealDeviceAlone)
{
    SetGfxDeviceCreator(kRendererGLES30, MakeArgumentLogDevice);
    {
        LogCapture log;
        // With this flag the factory returns the real device with no client around it and logs no
        // message about making one.
        GfxDevice* direct = CreateGfxDeviceClient(kRendererGLES30, kGfxClientDirectDevice);
        EXPECT_NE(dynamic_cast<ArgumentLogDevice*>(direct), nullptr);
        EXPECT_FALSE(log.HasMessageContaining("creating device client"));
        delete direct;
    }
    for (uint32_t flags : {0u, uint32_t(kGfxClientThreaded)})
    {
        SCOPED_TRACE(flags);
        GfxDevice* device = CreateGfxDeviceClient(kRendererGLES30, flags);
        GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(device);
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(client->IsThreaded(), flags != 0);
        EXPECT_EQ(CurrentGfxDevice(), client);
        EXPECT_EQ(RealGfxDevice(), client->GetRealDevice());
        // The renderer value tells the modes apart: 1 with a render thread, 2 without one, and 0
        // after a failed creation, as checked below.
        EXPECT_EQ(GetGfxDeviceRendererValue(), flags != 0 ? 1 : 2);
        client->SetViewport(1, 2, 3, 4);
        client->FinishRendering();
        EXPECT_EQ(static_cast<ArgumentLogDevice*>(client->GetRealDevice())->Count("SetViewport 1 2 3 4"), 1);
        // Cleared before the delete, so the current device does not point at a destroyed client.
        SetCurrentGfxDevice(nullptr);
        // The worker destroys the real device with the client.
        delete client;
        EXPECT_EQ(RealGfxDevice(), nullptr);
    }
    SetGfxDeviceCreator(kRendererGLES30, MakeNoDevice);
    LogCapture log;
    // When the real device cannot be made, no client is returned and none is left behind as the
    // current device.
    EXPECT_EQ(CreateGfxDeviceClient(kRendererGLES30, kGfxClientThreaded), nullptr);
    EXPECT_EQ(GetGfxDeviceRendererValue(), 0);
    EXPECT_EQ(CurrentGfxDevice(), nullptr);
    SetGfxDeviceCreator(kRendererGLES30, nullptr);
}

// GetChunk lends memory of the client, the caller fills it, ReleaseChunk says how much was used
// and DrawChunk draws it. The steps must come in that order, and the device sees the three calls
// only when the chunk is released with what was asked for.
TEST(GfxDeviceClientConcurrency, DynamicChunksAreFilledFromTheClientsMemoryAndDrawnWhenReleasedWhole)
{
    ArgumentLogDevice device;
    GfxDeviceClient client(true, 16 * 1024, nullptr);
    client.AttachExistingDevice(&device);
    DynamicVBO& dynamic = client.GetDynamicVBO();
    EXPECT_NE(&dynamic, &device.GetDynamicVBO());
    device.log.clear();
    VertexChannelAssigns channels;

    void* vertices = nullptr;
    void* indices = nullptr;
    // Asks for 400 vertices and 6 indices. The loop below fills 12 bytes for each vertex, and the
    // indices name vertex 399, the last one, so both ends of the chunk are checked.
    ASSERT_TRUE(dynamic.GetChunk(1, 400, 6, 0, &vertices, &indices));
    for (int i = 0; i < 400 * 12; ++i)
        static_cast<uint8_t*>(vertices)[i] = static_cast<uint8_t>(i * 3);
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 399};
    memcpy(indices, quad, sizeof(quad));
    dynamic.ReleaseChunk(400, 6);
    dynamic.DrawChunk(channels);
    client.FinishRendering();
    EXPECT_EQ(device.dynamicVBO.vertices.size(), 400u * 12);
    int differences = 0;
    for (int i = 0; i < 400 * 12; ++i)
        differences += device.dynamicVBO.vertices[i] != static_cast<uint8_t>(i * 3);
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(device.dynamicVBO.indices[5], 399);

    // A chunk asked with indices and released without any sends nothing and draws nothing.
    ASSERT_TRUE(dynamic.GetChunk(1, 4, 6, 0, &vertices, &indices));
    // Six indices were asked for and none were written, so neither this release nor the draw after
    // it may reach the device. That leaves two finishes in a row in the expected log.
    dynamic.ReleaseChunk(4, 0);
    dynamic.DrawChunk(channels);
    client.FinishRendering();
    const std::vector<std::string> expected = {"DynamicVBO::GetChunk 1 400 6 0", "DynamicVBO::ReleaseChunk 400 6",
                                               "DynamicVBO::DrawChunk", "FinishRendering", "FinishRendering"};
    EXPECT_EQ(device.log, expected);
}

TEST(GfxDeviceClientConcurrency, CombinersBeyondTheUnitsAreRefusedAndStageFlagsFollowTheProgramKinds)
{
    ArgumentLogDevice device;
    GfxDeviceClient client(true, 16 * 1024, nullptr);
    client.AttachExistingDevice(&device);
    device.log.clear();
    const int units = GetGraphicsCaps().maxFixedFunctionTextureUnits;
    GetGraphicsCaps().maxFixedFunctionTextureUnits = 2;
    Fragmora::TexEnvDescription stages[3] = {};
    // Three stages against a limit of two: the threaded client decides this itself and returns
    // null.
    EXPECT_EQ(client.CreateTextureCombiners(3, stages, nullptr, false, false), nullptr);
    {
        // Forwarding, the device's refusal reaches the caller (the recording device refuses all).
        FakeGfxDevice refusing;
        // An unthreaded client over a device that refuses: the null result is the device's own,
        // and the count shows that it was asked.
        GfxDeviceClient direct(false, 0, nullptr);
        direct.AttachExistingDevice(&refusing);
        EXPECT_EQ(direct.CreateTextureCombiners(1, stages, nullptr, false, false), nullptr);
        EXPECT_EQ(refusing.Count("CreateTextureCombiners"), 1);
    }
    GetGraphicsCaps().maxFixedFunctionTextureUnits = units;

    // A stage over a 3D texture, found in the sheet or the default of a 3D stage, makes a set only
    // where the device has 3D textures; threaded and forwarding alike.
    {
        TestPropertySheet sheet;
        TestTexEnv volume;
        volume.textureID = 12;
        volume.dimension = 3;
        sheet.SetTexture(Fragmora::PropertyID("_Volume"), 5, volume);
        TestTexEnv defaultVolume;
        defaultVolume.dimension = 3;
        // The global sheet outlives this test, so the property stays set for the tests after it;
        // its name is used nowhere else here.
        TestPropertySheet::Global().SetTexture(Fragmora::PropertyID("_NoVolume"), 3, defaultVolume);
        Fragmora::TexEnvDescription flat = {};
        flat.textureProperty = Fragmora::PropertyID("_Flat");
        flat.textureDimension = 2;
        Fragmora::TexEnvDescription inSheet = flat;
        inSheet.textureProperty = Fragmora::PropertyID("_Volume");
        // The stage asks for dimension 5 while the texture in the sheet has dimension 3. The set
        // is still refused without 3D textures, so the dimension of the texture found is what
        // counts.
        inSheet.textureDimension = 5;
        Fragmora::TexEnvDescription inGlobal = flat;
        inGlobal.textureProperty = Fragmora::PropertyID("_NoVolume");
        inGlobal.textureDimension = 3;
        FakeGfxDevice accepting;
        accepting.makesCombiners = true;
        GfxDeviceClient direct(false, 0, nullptr);
        direct.AttachExistingDevice(&accepting);
        const bool had3D = GetGraphicsCaps().has3DTexture;
        GetGraphicsCaps().maxFixedFunctionTextureUnits = 2;
        // Two settings, two stages and two clients give eight rounds. The set of two stages must
        // exist only with 3D textures, while the flat stage alone must be accepted in all eight.
        for (const bool has3D : {false, true})
            for (const Fragmora::TexEnvDescription& volumeStage : {inSheet, inGlobal})
                for (GfxDevice* d : {static_cast<GfxDevice*>(&client), static_cast<GfxDevice*>(&direct)})
                {
                    SCOPED_TRACE(std::to_string(has3D) + (d == &client ? " threaded " : " forwarding ") +
                                 std::to_string(volumeStage.textureDimension));
                    GetGraphicsCaps().has3DTexture = has3D;
                    // The flat stage comes first, so a check that stopped at the first stage would
                    // let the pair through.
                    const Fragmora::TexEnvDescription pair[2] = {flat, volumeStage};
                    TextureCombinersHandle* set = d->CreateTextureCombiners(2, pair, &sheet, false, false);
                    EXPECT_EQ(set != nullptr, has3D);
                    if (set != nullptr)
                        d->DeleteTextureCombiners(set);
                    TextureCombinersHandle* flatOnly = d->CreateTextureCombiners(1, &flat, &sheet, false, false);
                    EXPECT_NE(flatOnly, nullptr);
                    d->DeleteTextureCombiners(flatOnly);
                }
        // Finished before the log is cleared and the caps are put back, so commands of the loop
        // neither add late entries nor run under the restored limits.
        client.FinishRendering();
        device.log.clear();
        GetGraphicsCaps().has3DTexture = had3D;
        GetGraphicsCaps().maxFixedFunctionTextureUnits = units;
    }

    // The combined OpenGL ES program counts for the vertex and fragment stages.
    StageProgram combined(kGpuProgramCombinedGLSL);
    Fragmora::SubProgram program;
    program.program = &combined;
    // Only the first of the six slots is filled. The queries below find two stages active from
    // that one program, and not stage 0.
    Fragmora::SubProgram* slots[6] = {&program};
    client.SetShadersMainThread(slots, nullptr);
    EXPECT_TRUE(client.IsShaderActive(1));
    EXPECT_TRUE(client.IsShaderActive(2));
    EXPECT_FALSE(client.IsShaderActive(0));
    client.FinishRendering();
    // One field for each of the six slots: the first is the combined program, the other five are
    // -9 for the empty ones.
    const std::vector<std::string> expected = {"SetShadersThreadable 6/;-9/;-9/;-9/;-9/;-9/;", "FinishRendering"};
    EXPECT_EQ(device.log, expected);
}

TEST(GfxDeviceClientConcurrency, SkinSourceDataIsReadBeforeTheCallReturns)
{
    ArgumentLogDevice device;
    GfxDeviceClient client(true, 16 * 1024, nullptr);
    client.AttachExistingDevice(&device);
    GPUSkinningInfo* info = client.CreateGPUSkinningInfo();
    ASSERT_NE(info, nullptr);
    info->SetVertexCount(1);
    info->SetStride(12);
    const float vertices[3] = {1, 2, 3};
    const int32_t bones[1] = {0};
    client.UpdateSkinSourceData(info, vertices, bones, false);
    // The fence issued after the command has passed, so the caller may reuse its memory.
    EXPECT_EQ(client.GetWorker()->GetPassedFences(), 1);
    client.DeleteGPUSkinningInfo(info);
    client.FinishRendering();
    // The entry carries the values 1, 2, 3 and the bone 0, so the contents are checked and not
    // only the call.
    EXPECT_EQ(device.Count("UpdateSourceData 1 12 4 1,2,3 0"), 1);
}

// The arrays hold 17 entries, one more than the 16 allowed. Refusing must leave no half-written
// command behind: the worker still accepts the stream, the handles stay null and the finish is the
// only call that reaches the device.
TEST(GfxDeviceClientConcurrency, ComputeArraysBeyondTheirCapacityAreRefusedBeforeAnythingIsWritten)
{
    ArgumentLogDevice device;
    GfxDeviceClient client(true, 16 * 1024, nullptr);
    client.AttachExistingDevice(&device);
    device.log.clear();
    LogCapture log;
    uint32_t sizes[17] = {};
    ComputeBufferHandle buffers[17] = {};
    client.CreateComputeConstantBuffers(17, sizes, buffers);
    client.DestroyComputeConstantBuffers(17, buffers);
    // The data pointer is null, so the count has to be refused before any data is read.
    client.UpdateComputeConstantBuffers(17, buffers, 0, nullptr, sizes, sizes);
    const TextureID textures[17] = {};
    const int units[17] = {};
    client.UpdateComputeResources(17, textures, units, 0, nullptr, nullptr);
    client.FinishRendering();
    EXPECT_TRUE(client.GetWorker()->IsDeviceValid());
    EXPECT_TRUE(log.HasMessageContaining("At most 16"));
    EXPECT_EQ(buffers[0], nullptr);
    const std::vector<std::string> expected = {"FinishRendering"};
    EXPECT_EQ(device.log, expected);
}

namespace
{
// A static mesh uploaded and drawn twice through the plain buffer interface; answers its memory size.
int PlainBufferMesh(GfxDevice& device)
{
    // Four vertices of 12 bytes: 48 bytes, which with six 16-bit indices of 12 bytes gives the
    // size both runs expect.
    std::vector<uint8_t> vertices(4 * 12);
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = static_cast<uint8_t>(i * 5);
    VertexBufferData data = {};
    data.channels[0] = ChannelInfo{0, 0, 0, 3};
    data.streams[0] = StreamInfo{1, 0, 0, 12, 0};
    data.buffer = vertices.data();
    data.dataSize = static_cast<int>(vertices.size());
    data.vertexCount = 4;
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    VBO* buffer = device.CreateVBO();
    buffer->UpdateVertexData(data);
    buffer->UpdateIndexData(IndexBufferData{indices, 6, 1});
    VertexChannelAssigns channels;
    channels.Bind(0, 0);
    buffer->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    buffer->DrawVBO(channels, 6, 3, kPrimitiveTriangles, 0, 4);
    device.FinishRendering();
    // Read after the finish, since a threaded proxy learns its size from the render thread, and
    // before the delete, after which the buffer is gone.
    const int size = buffer->GetRuntimeMemorySize();
    device.DeleteVBO(buffer);
    device.FinishRendering();
    return size;
}
} // namespace

TEST(GfxDeviceClientConcurrency, EveryDeviceBufferTakesUpdatesAndDrawsThroughTheClient)
{
    ArgumentLogDevice direct; // its buffers are not buffered ones: the plain interface is all there is
    EXPECT_EQ(PlainBufferMesh(direct), 48 + 12);
    EXPECT_EQ(direct.Count("CreateVBO"), 1);
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded);
        ArgumentLogDevice device;
        GfxDeviceClient client(threaded, 16 * 1024, nullptr);
        client.AttachExistingDevice(&device);
        device.log.clear();
        EXPECT_EQ(PlainBufferMesh(client), 48 + 12);
        // The helper makes the same calls in both runs, its two finishes included, so the logs are
        // compared whole with nothing taken off.
        EXPECT_EQ(device.log, direct.log);
    }
}

TEST(GfxDeviceClientConcurrency, StatisticsFromTheRenderThreadAreOneRequestOld)
{
    FakeGfxDevice device;
    GfxDeviceClient client(true, 16 * 1024, nullptr);
    client.AttachExistingDevice(&device);
    client.AddBatchingStats(30, 40, 2);
    client.SyncStats(); // asks for a copy; what it brings is the one before
    EXPECT_EQ(client.GetFrameStats().batchedPrimitives, 0);
    // Makes sure the render thread has filled the copy asked for above. The next SyncStats then
    // picks it up: 30 primitives and 40 vertices, where the first one still gave 0.
    client.FinishRendering();
    client.SyncStats();
    EXPECT_EQ(client.GetFrameStats().batchedPrimitives, 30);
    EXPECT_EQ(client.GetFrameStats().batchedVertices, 40);
    client.FinishRendering();
}

TEST(GfxDeviceClientConcurrency, ALostDeviceIsRecoveredByTheRealDeviceInsideTheFrame)
{
    FakeGfxDevice device;
    GfxDeviceClient client(true, 16 * 1024, nullptr);
    client.AttachExistingDevice(&device);
    client.BeginFrame();
    client.FinishRendering();
    // Cleared after the finish, so the first BeginFrame has been logged and dropped, and the one
    // expected below can only come from the recovery.
    device.log.clear();
    device.valid = false;
    EXPECT_FALSE(client.IsValidState());
    EXPECT_TRUE(client.HandleInvalidState());
    // The client must still count itself inside the frame that the caller opened, though the
    // device has left it and entered it again.
    EXPECT_TRUE(client.IsInsideFrame());
    client.FinishRendering();
    EXPECT_EQ(device.recoveryAttempts, 1);
    // The open frame is ended before the recovery and begun again after it.
    const std::vector<std::string> expected = {"IsValidState", "IsValidState",    "EndFrame",
                                               "HandleInvalidState", "BeginFrame", "FinishRendering"};
    EXPECT_EQ(device.log, expected);
}

TEST(GfxDeviceClientConcurrency, ARecordedListReadsGlobalPropertiesAfreshAtEachPlay)
{
    const int32_t kTint = 7001, kCutoff = 7002, kOwn = 7003;
    TestPropertySheet& global = TestPropertySheet::Global();
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded);
        const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
        // Set again in each round, because the round before left green and 0.75 in the global
        // sheet.
        global.SetVector(kTint, red);
        global.SetFloat(kCutoff, 0.5f);
        TestPropertySheet own;
        own.SetFloat(kOwn, 0.25f);
        ArgumentLogDevice device;
        {
            GfxDeviceClient client(threaded, 64 * 1024, nullptr);
            client.AttachExistingDevice(&device);
            GfxBlendStateDescriptor blend = {};
            DeviceBlendState* state = client.CreateBlendState(&blend);
            // Empties the queue so that the creation of the state is logged before the clear and
            // does not show up among the expected calls.
            client.FinishRendering();
            device.log.clear();

            ASSERT_TRUE(client.BeginDisplayListRecording());
            Fragmora::ColorPropertyRef tint = {};
            tint.id = kTint;
            // The caller's sheet has no value for this id, so it is looked up in the global sheet.
            // Such a value is read when the list is played: red at the end of the recording, green
            // at the call.
            client.RecordSetColor(tint, &own);
            client.RecordSetBlendState(state, Fragmora::FloatPropertyRef{0.0f, kCutoff}, &own);
            // A value of the caller's own sheet is baked into the list.
            client.RecordSetBlendState(state, Fragmora::FloatPropertyRef{0.0f, kOwn}, &own);
            ThreadedDisplayList* list = nullptr;
            ASSERT_TRUE(client.EndDisplayListRecording(list));
            global.SetVector(kTint, green);
            global.SetFloat(kCutoff, 0.75f);
            // Has no effect on the list: the value 0.25 was taken from this sheet while recording,
            // so both plays show 0.25 and not 0.9.
            own.SetFloat(kOwn, 0.9f);
            client.CallDisplayList(*list);
            list->Release();
            client.FinishRendering();
        }
        // The first three entries come from the play at the end of the recording, the next three
        // from CallDisplayList after the global values changed.
        const std::vector<std::string> expected = {
            "SetColor 1,0,0,1", "SetBlendState 0 0.5",  "SetBlendState 0 0.25",
            "SetColor 0,1,0,1", "SetBlendState 0 0.75", "SetBlendState 0 0.25", "FinishRendering"};
        EXPECT_EQ(device.log, expected);
    }
}

// Both calls are queued before the render thread reaches either: each replay takes the values
// that followed its own call, not the last ones written.
TEST(GfxDeviceClientConcurrency, TwoQueuedCallsOfAListEachReplayTheValuesOfTheirOwnCall)
{
    const int32_t kTint = 7004;
    TestPropertySheet& global = TestPropertySheet::Global();
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
    global.SetVector(kTint, red);
    HoldingDevice device;
    {
        GfxDeviceClient client(true, 64 * 1024, nullptr);
        client.AttachExistingDevice(&device);
        ASSERT_TRUE(client.BeginDisplayListRecording());
        Fragmora::ColorPropertyRef tint = {};
        tint.id = kTint;
        TestPropertySheet own;
        client.RecordSetColor(tint, &own);
        ThreadedDisplayList* list = nullptr;
        // Ending the recording queues the first play, with red. It stands before the plugin event
        // in the queue, so it is logged before the render thread is held.
        ASSERT_TRUE(client.EndDisplayListRecording(list));
        client.InvokePluginEvent(1);
        client.InsertCPUFence(); // submits what was written
        device.WaitUntilHeld();
        global.SetVector(kTint, green);
        // The render thread is held, so neither this call nor the next can be replayed yet. Green
        // has to be stored with this call, or the blue written next would show in both.
        client.CallDisplayList(*list);
        global.SetVector(kTint, blue);
        client.CallDisplayList(*list);
        // Both calls are still waiting in the queue, so the list has to live on until they have
        // been replayed, though the caller lets go of it here.
        list->Release();
        device.Release();
        client.FinishRendering();
    }
    const std::vector<std::string> expected = {"SetColor 1,0,0,1", "InvokePluginEvent 1", "SetColor 0,1,0,1",
                                               "SetColor 0,0,1,1", "FinishRendering"};
    EXPECT_EQ(device.log, expected);
}
} // namespace ovrintest
