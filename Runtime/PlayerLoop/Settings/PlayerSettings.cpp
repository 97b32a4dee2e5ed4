#include "Runtime/ObjectModel/Serialize/AlignedString.h"
#include "Runtime/PlayerLoop/Settings/PlayerSettings.h"

#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/CursorRecord.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>

OVRIN_IMPLEMENT_OBJECT_CLASS(PlayerSettings)

namespace
{
bool s_DeviceSupportsLinearColorSpace = false;

// Older builds numbered these differently; every transfer maps them onto today's values.
void ConvertTargetIOSGraphics(int& value)
{
    if (value == 9000)
        value = 4;
}

void ConvertTargetResolution(int& value)
{
    if (value == 2)
        value = 0;
    else if (value == 1)
        value = 6;
}

// By instance ID: the cursor texture need not be loaded yet. Without settings only the record is made.
void HandDefaultCursorToRecord(const PlayerSettings* settings)
{
    if (settings == nullptr)
        SetDefaultCursorTexture(nullptr, 0.0f, 0.0f);
    else
        SetDefaultCursorTexture(settings->defaultCursor.GetInstanceID(), settings->cursorHotspot.x,
                                settings->cursorHotspot.y);
}

void PostInitializePlayerSettingsClass()
{
    HandDefaultCursorToRecord(PeekPlayerSettings());
}

void RegisterOldFieldNames()
{
    RegisterRenamedSerializedField("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterRenamedSerializedField("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
}
}

template <class TransferFunction>
void AspectRatios::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(ratio4x3, "4:3");
    transfer.Transfer(ratio5x4, "5:4");
    transfer.Transfer(ratio16x10, "16:10");
    transfer.Transfer(ratio16x9, "16:9");
    transfer.Transfer(others, "Others");
    transfer.Align();
}

PlayerSettings::PlayerSettings(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), AndroidProfiler(false), defaultScreenOrientation(4), targetDevice(2),
      targetGlesGraphics(1), targetIOSGraphics(-1), targetResolution(0), accelerometerFrequency(60),
      cursorHotspot(0.0f, 0.0f), defaultScreenWidth(1024), defaultScreenHeight(768), defaultScreenWidthWeb(960),
      defaultScreenHeightWeb(600), m_RenderingPath(1), m_MobileRenderingPath(1), m_ActiveColorSpace(0),
      m_MTRendering(true), m_MobileMTRendering(false), m_UseDX11(true), m_Stereoscopic3D(false),
      iosShowActivityIndicatorOnLoading(-1), androidShowActivityIndicatorOnLoading(-1), displayResolutionDialog(1),
      allowedAutorotateToPortrait(true), allowedAutorotateToPortraitUpsideDown(true),
      allowedAutorotateToLandscapeRight(true), allowedAutorotateToLandscapeLeft(true), useOSAutorotation(true),
      use32BitDisplayBuffer(true), use24BitDepthBuffer(true), defaultIsFullScreen(true),
      defaultIsNativeResolution(true), runInBackground(false), captureSingleScreen(false), overrideIPodMusic(false),
      prepareIOSForRecording(false), enableHWStatistics(true), usePlayerLog(true), stripPhysics(false),
      forceSingleInstance(false), resizableWindow(false), gpuSkinning(false), xboxPIXTextureCapture(false),
      xboxEnableAvatar(false), xboxEnableKinect(false), xboxEnableKinectAutoTracking(false), xboxEnableFitness(false),
      visibleInBackground(false), macFullscreenMode(2), d3d9FullscreenMode(1), d3d11ForceExclusiveMode(false),
      xboxSpeechDB(0), xboxEnableHeadOrientation(false), xboxEnableGuest(false), videoMemoryForVertexBuffers(0),
      iPhoneBundleIdentifier("com.Company.ProductName"), metroEnableIndependentInputSource(false),
      metroEnableLowLatencyPresentationAPI(false)
{
}

template <class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    TRANSFER(AndroidProfiler);
    transfer.Align();
    TRANSFER(defaultScreenOrientation);
    TRANSFER(targetDevice);
    TRANSFER(targetGlesGraphics);
    TRANSFER(targetIOSGraphics);
    ConvertTargetIOSGraphics(targetIOSGraphics);
    TRANSFER(targetResolution);
    ConvertTargetResolution(targetResolution);
    TRANSFER(accelerometerFrequency);
    transfer.Align();
    TransferAlignedString(transfer, companyName, "companyName");
    TransferAlignedString(transfer, productName, "productName");
    TRANSFER(defaultCursor);
    // Marks the hotspot for the editor's own property drawing; nothing here reads the flag.
    transfer.Transfer(cursorHotspot, "cursorHotspot", 0x200000);
    TRANSFER(defaultScreenWidth);
    TRANSFER(defaultScreenHeight);
    TRANSFER(defaultScreenWidthWeb);
    TRANSFER(defaultScreenHeightWeb);
    TRANSFER(m_RenderingPath);
    TRANSFER(m_MobileRenderingPath);
    TRANSFER(m_ActiveColorSpace);
    TRANSFER(m_MTRendering);
    TRANSFER(m_MobileMTRendering);
    TRANSFER(m_UseDX11);
    TRANSFER(m_Stereoscopic3D);
    transfer.Align();
    TRANSFER(iosShowActivityIndicatorOnLoading);
    TRANSFER(androidShowActivityIndicatorOnLoading);
    TRANSFER(displayResolutionDialog);
    TRANSFER(allowedAutorotateToPortrait);
    TRANSFER(allowedAutorotateToPortraitUpsideDown);
    TRANSFER(allowedAutorotateToLandscapeRight);
    TRANSFER(allowedAutorotateToLandscapeLeft);
    TRANSFER(useOSAutorotation);
    TRANSFER(use32BitDisplayBuffer);
    TRANSFER(use24BitDepthBuffer);
    transfer.Align();
    TRANSFER(defaultIsFullScreen);
    TRANSFER(defaultIsNativeResolution);
    TRANSFER(runInBackground);
    TRANSFER(captureSingleScreen);
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    TRANSFER(enableHWStatistics);
    TRANSFER(usePlayerLog);
    TRANSFER(stripPhysics);
    TRANSFER(forceSingleInstance);
    TRANSFER(resizableWindow);
    TRANSFER(gpuSkinning);
    TRANSFER(xboxPIXTextureCapture);
    TRANSFER(xboxEnableAvatar);
    TRANSFER(xboxEnableKinect);
    TRANSFER(xboxEnableKinectAutoTracking);
    TRANSFER(xboxEnableFitness);
    TRANSFER(visibleInBackground);
    transfer.Align();
    TRANSFER(macFullscreenMode);
    TRANSFER(d3d9FullscreenMode);
    TRANSFER(d3d11ForceExclusiveMode);
    transfer.Align();
    TRANSFER(xboxSpeechDB);
    TRANSFER(xboxEnableHeadOrientation);
    TRANSFER(xboxEnableGuest);
    transfer.Align();
    TRANSFER(videoMemoryForVertexBuffers);
    TRANSFER(m_SupportedAspectRatios);
    TransferAlignedString(transfer, iPhoneBundleIdentifier, "iPhoneBundleIdentifier");
    TRANSFER(metroEnableIndependentInputSource);
    TRANSFER(metroEnableLowLatencyPresentationAPI);
    transfer.Align();
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(PlayerSettings)

void PlayerSettings::CheckConsistency()
{
    m_RenderingPath = std::clamp(m_RenderingPath, 0, 2);
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
}

bool PlayerSettings::IsAutorotationAllowed(int orientation) const
{
    switch (orientation)
    {
    case 0:
        return allowedAutorotateToPortrait;
    case 1:
        return allowedAutorotateToPortraitUpsideDown;
    case 2:
        return allowedAutorotateToLandscapeRight;
    case 3:
        return allowedAutorotateToLandscapeLeft;
    default:
        ErrorString("orientation out of range");
        return false;
    }
}

int PlayerSettings::GetDesiredColorSpace() const
{
    return s_DeviceSupportsLinearColorSpace ? m_ActiveColorSpace : 0;
}

PlayerSettings& GetPlayerSettings()
{
    return *static_cast<PlayerSettings*>(GetGameManagerBySlot(kPlayerSettingsSlot));
}

PlayerSettings* PeekPlayerSettings()
{
    return static_cast<PlayerSettings*>(PeekGameManagerSlot(kPlayerSettingsSlot));
}

int GetActiveColorSpace()
{
    PlayerSettings* settings = PeekPlayerSettings();
    return settings != nullptr ? settings->GetDesiredColorSpace() : -1;
}

void SetDeviceSupportsLinearColorSpace(bool supported)
{
    s_DeviceSupportsLinearColorSpace = supported;
}

void PlayerSettings::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    HandDefaultCursorToRecord(this);
}

void RegisterPlayerSettingsClass()
{
    RegisterClassCallbacks(PlayerSettings::kClassID, &PlayerSettings::RegisterClass, &RegisterOldFieldNames,
                           &PostInitializePlayerSettingsClass, nullptr);
}
