/*
 * Expands two X-macro lists into an enum of command ids and two constexpr arrays of rows, so that
 * ids, printable names and wait flags all come from a single row per operation. A consumer passes
 * its own macro to a list, which calls it once per row with the name, id and flag, and undefines
 * that macro afterwards. Ids are written out by hand, so inserting a row shifts the array indices
 * behind it but leaves existing ids alone. An id is not a unique key: rows may share one, and many
 * rows hold 0.
 */
#pragma once
// The operations of GfxDevice in their fixed order, with the command id the threaded client writes
// for each (0: the client writes none) and whether the client then waits for the render thread.
// The client, the render thread and the tests share this one table; the virtual operations of
// GfxDevice are declared in the same order.

#include <cstdint>

// X(name, command, sync)
#define OVRIN_GFX_DEVICE_OPERATIONS(X) \
    X(Destroy, 0, false) \
    X(DestroyAndFree, 0, false) \
    X(InvalidateState, 10001, false) \
    X(BeforePluginEvent, 0, false) \
    X(AfterPluginEvent, 0, false) \
    X(SetDeviceParameter, 10003, false) \
    X(Clear, 10004, false) \
    X(SetInvertProjectionMatrix, 10006, false) \
    X(CreateBlendState, 10008, false) \
    X(CreateDepthState, 10009, false) \
    X(CreateStencilState, 10010, false) \
    X(CreateRasterState, 10011, false) \
    X(RecordSetBlendState, 10012, false) \
    X(SetBlendState, 10012, false) \
    X(SetRasterState, 10015, false) \
    X(SetDepthState, 10013, false) \
    X(SetStencilState, 10014, false) \
    X(SetSRGBWrite, 10016, false) \
    X(GetSRGBWrite, 0, false) \
    X(SetBackfaceMode, 10005, false) \
    X(SetWireframe, 10097, false) \
    X(GetWireframe, 0, false) \
    X(SetWorldMatrixAndType, 0, false) \
    X(SetWorldMatrix, 10017, false) \
    X(SetViewMatrix, 10018, false) \
    X(SetProjectionMatrix, 10019, false) \
    X(GetWorldViewMatrix, 0, false) \
    X(GetWorldMatrix, 0, false) \
    X(GetViewMatrix, 0, false) \
    X(GetProjectionMatrix, 0, false) \
    X(GetDeviceProjectionMatrix, 0, false) \
    X(SetInverseScale, 10020, false) \
    X(SetNormalizationBackface, 10021, false) \
    X(SetLightingFlags, 10022, false) \
    X(RecordSetMaterial, 10023, false) \
    X(SetMaterial, 10023, false) \
    X(RecordSetColor, 10024, false) \
    X(SetColor, 10024, false) \
    X(SetViewport, 10025, false) \
    X(GetViewport, 0, false) \
    X(SetScissorRect, 10026, false) \
    X(DisableScissor, 10027, false) \
    X(IsScissorEnabled, 0, false) \
    X(GetScissorRect, 0, false) \
    X(CreateTextureCombiners, 10028, false) \
    X(DeleteTextureCombiners, 10029, false) \
    X(SetTextureCombiners, 10030, false) \
    X(SetTexture, 10031, false) \
    X(SetTextureParams, 10032, false) \
    X(SetTextureTransform, 10033, false) \
    X(SetTextureName, 10034, false) \
    X(SetMaterialProperties, 10035, false) \
    X(CreateGpuProgram, 10036, false) \
    X(SetShadersMainThread, 10037, false) \
    X(IsShaderActive, 0, false) \
    X(DestroySubProgram, 10039, false) \
    X(ReleaseProgramObject, 0, false) \
    X(SetConstantBufferInfo, 10040, false) \
    X(DisableLights, 10041, false) \
    X(SetLight, 10042, false) \
    X(SetAmbient, 10043, false) \
    X(RecordEnableFog, 10044, false) \
    X(EnableFog, 10044, false) \
    X(DisableFog, 10045, false) \
    X(CreateVBO, 0, false) \
    X(DeleteVBO, 0, false) \
    X(GetDynamicVBO, 0, false) \
    X(BeginSkinningJobs, 10046, false) \
    X(QueueSkinningJob, 10047, false) \
    X(EndSkinningJobs, 10048, false) \
    X(BeginStaticBatching, 10049, false) \
    X(StaticBatchMesh, 10050, false) \
    X(EndStaticBatching, 10051, false) \
    X(BeginDynamicBatching, 10052, false) \
    X(DynamicBatchMesh, 10053, false) \
    X(EndDynamicBatching, 10055, false) \
    X(DynamicBatchSprite, 10054, false) \
    X(AddBatchingStats, 10056, false) \
    X(CreateGPUSkinningInfo, 0, false) \
    X(DeleteGPUSkinningInfo, 10157, false) \
    X(SkinOnGPU, 10158, false) \
    X(UpdateSkinSourceData, 10159, false) \
    X(UpdateSkinBonePoses, 10160, false) \
    X(CreateRenderColorSurface, 10057, false) \
    X(CreateRenderDepthSurface, 10058, false) \
    X(DestroyRenderSurface, 10059, false) \
    X(SetRenderTargets, 10061, false) \
    X(SetRenderTarget, 10062, false) \
    X(ResolveColorSurface, 10063, false) \
    X(DiscardContents, 10060, false) \
    X(ClearActiveSurfacesState, 0, false) \
    X(ClearSurfaceState, 0, false) \
    X(ResolveDepthIntoTexture, 10064, false) \
    X(GetActiveRenderColorSurface, 0, false) \
    X(GetActiveRenderDepthSurface, 0, false) \
    X(GetBackBufferColorSurface, 0, false) \
    X(GetBackBufferDepthSurface, 0, false) \
    X(SetBackBufferColorSurface, 0, false) \
    X(SetBackBufferDepthSurface, 0, false) \
    X(IsRenderTargetSizeSupported, 0, false) \
    X(SetSurfaceFlags, 10065, false) \
    X(AllocateTextureID, 0, false) \
    X(ReleaseTextureID, 0, false) \
    X(AdoptNativeTexture, 0, false) \
    X(RegisterNativeTexture, 0, false) \
    X(UploadTexture2D, 10066, false) \
    X(UploadTextureSubData2D, 10067, false) \
    X(UploadTextureCube, 10068, false) \
    X(UploadTexture3D, 10069, false) \
    X(DeleteTexture, 10070, false) \
    X(ReservedSyncQuery, 10071, true) \
    X(ReservedDataCommand, 10072, false) \
    X(ResetsStatsAtFrameEnd, 0, false) \
    X(BeginFrame, 10073, false) \
    X(EndFrame, 10074, false) \
    X(PresentFrameImpl, 0, false) \
    X(PresentFrame, 10075, false) \
    X(IsValidState, 0, false) \
    X(HandleInvalidState, 0, false) \
    X(ReservedRealDeviceHook, 0, false) \
    X(FinishRendering, 10077, false) \
    X(InsertCPUFence, 10078, false) \
    X(GetNextCPUFence, 0, false) \
    X(WaitOnCPUFence, 0, false) \
    X(AcquireThreadOwnership, 10127, false) \
    X(ReleaseThreadOwnership, 10126, false) \
    X(ImmediateShape, 0, false) \
    X(ImmediateVertex, 10079, false) \
    X(ImmediateNormal, 10080, false) \
    X(ImmediateColor, 10081, false) \
    X(ImmediateTexCoordAll, 10082, false) \
    X(ImmediateTexCoord, 10083, false) \
    X(ImmediateBegin, 10084, false) \
    X(ImmediateEnd, 10085, false) \
    X(CaptureScreenshot, 10086, true) \
    X(ReadbackImage, 10087, true) \
    X(GrabIntoRenderTexture, 10088, false) \
    X(BeforeDrawCall, 0, false) \
    X(ReservedDrawHook, 0, false) \
    X(IsPositionRequiredForTexGenUnit, 0, false) \
    X(IsNormalRequiredForTexGenUnit, 0, false) \
    X(IsPositionRequiredForTexGen, 0, false) \
    X(IsNormalRequiredForTexGen, 0, false) \
    X(ReservedSyncCommand, 10089, true) \
    X(ResetFrameStats, 10090, false) \
    X(BeginFrameStats, 10091, false) \
    X(EndFrameStats, 10092, false) \
    X(SaveStats, 10093, false) \
    X(RestoreStats, 10094, false) \
    X(SyncStats, 10095, false) \
    X(GetCurrentTargetWidth, 0, false) \
    X(GetCurrentTargetHeight, 0, false) \
    X(ReservedHookA, 0, false) \
    X(ReservedHookB, 0, false) \
    X(RestoreAfterContextLoss, 0, false) \
    X(GetDefaultRenderTextureFormat, 0, false) \
    X(GetDefaultHDRRenderTextureFormat, 0, false) \
    X(GetNativeDevice, 0, false) \
    X(GetNativeTexturePointer, 0, false) \
    X(GetNativeTexturePointerBase, 0, false) \
    X(InvokePluginEvent, 10137, false) \
    X(AllocateResourceID, 0, false) \
    X(ReleaseResourceID, 0, false) \
    X(ComputeSetData, 10138, false) \
    X(ComputeGetData, 10139, true) \
    X(ComputeCommandA, 10140, false) \
    X(ComputeCommandB, 10141, false) \
    X(ComputeCommandC, 10142, false) \
    X(ComputeCommandD, 10143, false) \
    X(CreateComputeProgram, 10144, false) \
    X(DestroyComputeProgram, 10145, false) \
    X(CreateComputeConstantBuffers, 10146, false) \
    X(DestroyComputeConstantBuffers, 10147, false) \
    X(ComputeCommandE, 10148, false) \
    X(ComputeReleaseHandle, 10149, false) \
    X(UpdateComputeConstantBuffers, 10150, false) \
    X(UpdateComputeResources, 10151, false) \
    X(DispatchComputeProgram, 10152, false) \
    X(ComputeCommandF, 10153, false) \
    X(ComputeCommandG, 10154, false) \
    X(SetOutputSelector, 10162, false) \
    X(ReservedQuery, 0, false) \
    X(ReservedCameraHook, 10163, false)

// The operations GfxThreadableDevice adds after those of GfxDevice.
#define OVRIN_GFX_THREADABLE_OPERATIONS(X) \
    X(ReservedThreadableHook, 0, false) \
    X(ReservedThreadableQuery, 0, false) \
    X(SetTextureCombinersThreadable, 10030, false) \
    X(SetShadersThreadable, 10037, false) \
    X(CreateProgramForVariant, 10038, true) \
    X(CreateTextureFromNative, 0, false)

// Both lists expand into this one unscoped enum, so an operation name may appear only once across
// the two lists; a repeat would define the same enumerator twice and fail to compile. Equal values
// under different names are allowed. The fixed int32_t base gives a command the same width as the
// command field of GfxDeviceOperation.
enum GfxCommand : int32_t
{
    // Also the value of every enumerator whose row has id 0, such as kGfxCmd_Destroy and
    // kGfxCmd_GetViewport, so a comparison with it tells only that there is no command, not which
    // operation was meant.
    kGfxCommandNone = 0,
// Pastes the name onto the prefix and drops the flag: X(Clear, 10004, false) becomes kGfxCmd_Clear
// = 10004.
#define OVRIN_GFX_COMMAND_ENUM(name, command, sync) kGfxCmd_##name = command,
    // Some pairs come out equal: kGfxCmd_RecordSetBlendState and kGfxCmd_SetBlendState are both
    // 10012, and the threadable list repeats 10030 and 10037 from the device list. A switch may
    // therefore name only one of such a pair, since two case labels of equal value do not compile;
    // the same holds for the names that equal 0.
    OVRIN_GFX_DEVICE_OPERATIONS(OVRIN_GFX_COMMAND_ENUM)
    OVRIN_GFX_THREADABLE_OPERATIONS(OVRIN_GFX_COMMAND_ENUM)
#undef OVRIN_GFX_COMMAND_ENUM
    // Accepted by the render thread for HandleInvalidState; the client never sends it.
    kGfxCmd_HandleInvalidStateReserved = 10076,
};

// One table row in a form that can be walked at run time. The member order must stay name,
// command, sync, because the row macros below fill it by position.
struct GfxDeviceOperation
{
    // The operation's identifier turned into a string literal, so it is never null in the tables,
    // lives as long as the program and must not be freed. It is the one field that tells apart
    // rows with the same id.
    const char* name;
    // Zero does not mean that nothing reaches the GPU: ImmediateShape has 0, yet it draws through
    // the immediate operations, which have ids of their own.
    int32_t command; // 0 when the client writes no command of its own
    // Set only on rows that have a nonzero id, for instance CaptureScreenshot and ReadbackImage,
    // which fill memory or an image of the caller.
    bool sync;
};

// Indexed by row position, not by id: X(Clear, 10004, false) is the seventh row and so becomes
// element 6, {"Clear", 10004, false}. A search by id stops at the first match, so 10012 finds
// RecordSetBlendState at index 12 and never SetBlendState at 13.
inline constexpr GfxDeviceOperation kGfxDeviceOperations[] = {
#define OVRIN_GFX_OPERATION_ROW(name, command, sync) {#name, command, sync},
    OVRIN_GFX_DEVICE_OPERATIONS(OVRIN_GFX_OPERATION_ROW)
#undef OVRIN_GFX_OPERATION_ROW
};
// Follows the list by itself when rows are added or removed. It covers the device operations
// alone, not the threadable ones.
inline constexpr int kGfxDeviceOperationCount = sizeof(kGfxDeviceOperations) / sizeof(kGfxDeviceOperations[0]);

// Indices start again at 0 here, so a position that counts on from the device operations needs
// kGfxDeviceOperationCount subtracted first. CreateProgramForVariant is the one row of this list
// with the wait flag set.
inline constexpr GfxDeviceOperation kGfxThreadableOperations[] = {
#define OVRIN_GFX_OPERATION_ROW(name, command, sync) {#name, command, sync},
    OVRIN_GFX_THREADABLE_OPERATIONS(OVRIN_GFX_OPERATION_ROW)
#undef OVRIN_GFX_OPERATION_ROW
};
