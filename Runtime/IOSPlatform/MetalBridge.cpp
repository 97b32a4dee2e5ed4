#include "Runtime/IOSPlatform/MetalBridge.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Metal/MetalRenderSurfaces.h"
#include "Runtime/GfxDevice/Metal/MetalTextures.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/PlayerLoop/Player/LowerResBlitTexture.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"

namespace
{
// The 2D texture dimension, in the device's numbers.
const int kMetalBlitTextureDimension = 2;
// The combiner word that takes the texture's channels as they are.
const uint32_t kMetalBlitTakeTexture = 0x01010000u;

MetalSurfaceParameters MetalBridgeParameters(MetalSurfaceDescriptor descriptor)
{
    return {static_cast<int32_t>(descriptor.width), static_cast<int32_t>(descriptor.height), descriptor.samples,
            descriptor.backBuffer};
}
}

MetalRenderSurface* MetalSurfaceFromTexture(MetalRenderSurface* record, bool isColor, metal::Id texture, MetalSurfaceDescriptor descriptor)
{
    const TextureID textureID = MetalSurfaceForTexture(record, texture);
    record = MetalFillSurfaceRecord(record, isColor, textureID, 0, MetalBridgeParameters(descriptor));
    metal::Replace(record->texture, texture);
    metal::Release(record->secondTexture);
    return record;
}

MetalRenderSurface* MetalColorSurfaceFromTextures(MetalRenderSurface* record, metal::Id texture, metal::Id resolveTexture,
                                                  MetalSurfaceDescriptor descriptor)
{
    record = MetalSurfaceFromTexture(record, true, texture, descriptor);
    metal::Replace(record->secondTexture, resolveTexture);
    return record;
}

MetalRenderSurface* MetalDepthSurfaceFromTextures(MetalRenderSurface* record, metal::Id depthTexture, metal::Id stencilTexture,
                                                  MetalSurfaceDescriptor descriptor)
{
    record = MetalSurfaceFromTexture(record, false, depthTexture, descriptor);
    metal::Replace(record->secondTexture, stencilTexture);
    return record;
}

MetalRenderSurface* MetalPlaceholderSurface(MetalRenderSurface* record, bool isColor, MetalSurfaceDescriptor descriptor)
{
    if (record != nullptr && record->textureID != 0)
        MetalRemoveNativeTexture(record->textureID);
    if (record != nullptr)
        MetalReleaseSurfaceTextures(*record);
    return MetalFillSurfaceRecord(record, isColor, 0, kMetalSurfaceNoTexture, MetalBridgeParameters(descriptor));
}

void MetalDestroySurfaceRecord(MetalRenderSurface* record)
{
    if (record != nullptr)
        MetalDestroySurface(record);
}

void MetalStartFrame(MetalRenderSurface* color, MetalRenderSurface* depth, int32_t frame)
{
    MetalBeginFrame(color, depth, frame);
}

void MetalSetBackBufferSurfaces(MetalRenderSurface* color, MetalRenderSurface* depth)
{
    MetalSetBackBuffer(color, depth);
}

void MetalBindRenderTargets(MetalRenderSurface* color, MetalRenderSurface* depth)
{
    MetalRenderTargetSet targets;
    targets.colors[0] = color;
    targets.depth = depth;
    targets.count = 1;
    MetalSetRenderTargets(targets);
    // The device's cached encoder state belonged to the pass just ended.
    if (GfxDevice* device = RealGfxDevice())
        device->InvalidateState();
}

int32_t MetalNewTextureID()
{
    GfxDevice* device = RealGfxDevice();
    return device != nullptr ? static_cast<int32_t>(device->AllocateTextureID()) : 0;
}

void MetalRemoveTextureFromImage(int32_t textureID)
{
    MetalRemoveNativeTexture(textureID);
}

void MetalDescribeLowerResBlitTexture(int32_t textureID, uint32_t targetW, uint32_t targetH, float texelX, float texelY)
{
    ScreenManager* screen = GetScreenManager();
    if (screen == nullptr)
        return;
    LowerResBlitTexture& texture = screen->GetLowerResBlitTexture();
    texture.SetTextureID(textureID);
    texture.SetDataSize(static_cast<int>(targetW), static_cast<int>(targetH));
    texture.SetTexelSize(texelX, texelY);
}

void MetalCreateTextureFromImage(int32_t textureID, metal::Id texture, int32_t /*flags*/)
{
    if (textureID == 0)
        return;
    MetalSetNativeTexture(textureID, texture, 0);
    MetalSetTextureSamplerParams(textureID, 1, 1, 0, false);
}

void MetalDrawBlitQuad(int32_t textureID, float /*texelX*/, float texelY, uint32_t width, uint32_t height)
{
    GfxDevice* device = RealGfxDevice();
    if (device == nullptr)
        return;
    device->SetViewport(0, 0, static_cast<int>(width), static_cast<int>(height));
    const float transparentBlack[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device->Clear(kGfxClearColor, transparentBlack, 1.0f, 0);
    const GfxDepthStateDescriptor noDepth{0, {}, 0};
    device->SetDepthState(device->CreateDepthState(&noDepth));
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetWorldMatrix(identity.GetPtr());
    device->SetViewMatrix(identity.GetPtr());
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    device->SetProjectionMatrix(projection);
    // The copy: one texture stage that takes the texture's colour and alpha, the texture given
    // to it through a sheet of its own.
    static const Fragmora::TexEnvDescription kCopyStage = {
        Fragmora::PropertyID("_MainTex"), kMetalBlitTextureDimension, kMetalBlitTakeTexture, kMetalBlitTakeTexture,
        {{{1.0f, -1}, {1.0f, -1}, {1.0f, -1}, {1.0f, -1}}, -1}, -1};
    static_assert(kMetalBlitTextureDimension == Fragmora::kTexDim2D, "a raw texture id binds as 2D");
    Fragmora::PropertySheet sheet;
    sheet.SetTextureFromId(kCopyStage.textureProperty, textureID, 1, 1, 1.0f, 1.0f, 1.0f, 1.0f);
    TextureCombinersHandle* copy = device->CreateTextureCombiners(1, &kCopyStage, &sheet, false, false);
    device->SetTextureCombiners(copy, &sheet);
    const bool flipped = texelY < 0.0f;
    const float corners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    device->ImmediateBegin(kPrimitiveQuads);
    for (const auto& corner : corners)
    {
        device->ImmediateTexCoordAll(corner[0], flipped ? 1.0f - corner[1] : corner[1], 0.0f);
        device->ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device->ImmediateEnd();
    device->DeleteTextureCombiners(copy);
}
