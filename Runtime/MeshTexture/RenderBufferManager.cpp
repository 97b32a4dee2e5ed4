#include "Runtime/MeshTexture/RenderBufferManager.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstdio>
#include <memory>

namespace
{
std::unique_ptr<RenderBufferManager>& GlobalManager()
{
    static std::unique_ptr<RenderBufferManager> manager;
    return manager;
}

RenderTexture* FindRenderTexture(int instanceID)
{
    return ObjectCast<RenderTexture>(Object::FindByInstanceIDUnlocked(instanceID));
}

void DestroyTexture(int instanceID)
{
    if (RenderTexture* texture = FindRenderTexture(instanceID))
        Object::DeleteObject(texture);
}
}

void RenderBufferManager::InitializeGlobal()
{
    Get();
}

void RenderBufferManager::CleanupGlobal()
{
    GlobalManager().reset();
}

RenderBufferManager& RenderBufferManager::Get()
{
    std::unique_ptr<RenderBufferManager>& manager = GlobalManager();
    if (manager == nullptr)
        manager = std::make_unique<RenderBufferManager>();
    return *manager;
}

RenderBufferManager& GetRenderBufferManager()
{
    return RenderBufferManager::Get();
}

RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, int depthFormat, int colorFormat,
                                                  int flags, int readWrite, int antiAliasing)
{
    GfxDevice* device = CurrentGfxDevice();
    if (colorFormat == kRTFormatDefault)
        colorFormat = device != nullptr ? device->GetDefaultRenderTextureFormat() : kRTFormatARGB32;
    const int defaultHDR = device != nullptr ? device->GetDefaultHDRRenderTextureFormat() : 2;
    if (colorFormat == kRTFormatDefaultHDR)
        colorFormat = defaultHDR;
    const int dimension = (flags & kTempBufferCube) != 0 ? kRenderTextureCube : kRenderTexture2D;
    const TextureHooks& hooks = GetTextureHooks();
    const bool linear = hooks.activeColorSpace != nullptr && hooks.activeColorSpace() == 1;
    const bool wantsSRGB = readWrite == kTempBufferReadWriteSRGB || (readWrite == kTempBufferReadWriteDefault && linear);
    // The flag a texture made for the request holds: sRGB is stored only in linear colour space
    // (SetSRGBReadWrite), so a gamma request for sRGB matches the textures it got before.
    const bool sRGB = wantsSRGB && colorFormat != defaultHDR && linear;

    if (width < 1 || height < 1)
    {
        int cameraWidth = 0, cameraHeight = 0;
        if (dimension == kRenderTextureCube || hooks.currentCameraPixelSize == nullptr ||
            !hooks.currentCameraPixelSize(cameraWidth, cameraHeight))
            return nullptr;
        width = width < 0 ? cameraWidth / -width : cameraWidth;
        height = height < 0 ? cameraHeight / -height : cameraHeight;
    }
    if (dimension == kRenderTextureCube && (width != height || !IsPowerOfTwoSide(width)))
        return nullptr;
    if (antiAliasing < 1 || antiAliasing > 8 || !IsPowerOfTwoSide(antiAliasing))
        return nullptr;
    const bool depthOption = (flags & kTempBufferDepthOption) != 0;
    const bool discard = (flags & kTempBufferDiscardContents) != 0;

    for (auto node = m_Free.begin(); node != m_Free.end(); ++node)
    {
        RenderTexture* texture = FindRenderTexture(node->instanceID);
        if (texture == nullptr || texture->GetDepthFormat() != depthFormat ||
            texture->GetColorFormat() != colorFormat || texture->GetDimension() != dimension ||
            texture->GetSRGBReadWrite() != sRGB || texture->GetAntiAliasing() != antiAliasing ||
            texture->GetTempBufferDepthOption() != depthOption || texture->GetWidth() != width ||
            texture->GetHeight() != height)
            continue;
        m_Taken.insert(node->instanceID);
        m_Free.erase(node);
        GLTextureSettings& settings = texture->GetSettings();
        settings = GLTextureSettings();
        settings.m_WrapMode = 1;
        settings.m_Aniso = 0;
        texture->ApplySettings();
        texture->SetDiscardContentsHint(discard);
        if (discard)
            texture->DiscardContents();
        return texture;
    }

    ++m_TempBufferCounter;
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>(kMemTexture);
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(4);
    char name[32];
    std::snprintf(name, sizeof(name), "TempBuffer %d", m_TempBufferCounter);
    texture->SetName(name);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(dimension);
    texture->SetSRGBReadWrite(wantsSRGB);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetTempBufferDepthOption(depthOption);
    texture->AfterLoad(0);
    m_Taken.insert(texture->GetInstanceID());
    return texture;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    auto taken = m_Taken.find(texture->GetInstanceID());
    if (taken == m_Taken.end())
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer",
                          texture->GetInstanceID());
        return;
    }
    m_Taken.erase(taken);
    m_Free.push_back({m_CurrentFrame, texture->GetInstanceID()});
}

void RenderBufferManager::GarbageCollect(int maxAge)
{
    ++m_CurrentFrame;
    // A texture handed out and destroyed behind the pool's back (by a script) leaves its entry.
    std::erase_if(m_Taken, [](int instanceID) { return FindRenderTexture(instanceID) == nullptr; });
    for (auto node = m_Free.begin(); node != m_Free.end();)
    {
        const int age = m_CurrentFrame - node->frame;
        // A texture destroyed behind the pool's back leaves its node to this collection.
        if (age <= maxAge && age >= 0 && FindRenderTexture(node->instanceID) != nullptr)
        {
            ++node;
            continue;
        }
        const int instanceID = node->instanceID;
        // The node goes first: destroying the texture may run code that asks the pool again.
        node = m_Free.erase(node);
        DestroyTexture(instanceID);
    }
}

void RenderBufferManager::Cleanup()
{
    // Emptied before the textures go, for the same reason.
    std::set<int, std::less<int>, MemoryPoolAllocator<int>> taken;
    taken.swap(m_Taken);
    std::list<FreeNode, MemoryPoolAllocator<FreeNode>> free;
    free.swap(m_Free);
    for (int instanceID : taken)
        DestroyTexture(instanceID);
    for (const FreeNode& node : free)
        DestroyTexture(node.instanceID);
}
