#pragma once
// PlayerSettings: the project's player options: screen size and orientation, allowed autorotation,
// display-buffer depths, the target graphics interface, rendering path and colour space, the
// default cursor, run-in-background, audio-session and statistics switches and the bundle
// identifier. Many fields serve other platforms only: they are read, kept and written back
// unchanged so that data files keep their layout. Preloaded first, before graphics exist.

#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/Vector2.h"

#include <cstdint>
#include <string>

// Which screen aspect ratios the standalone resolution dialog offers; carried only.
struct AspectRatios
{
    static const char* GetTypeString() { return "AspectRatios"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool others = true;
    bool ratio4x3 = true;
    bool ratio5x4 = true;
    bool ratio16x10 = true;
    bool ratio16x9 = true;
};

class PlayerSettings : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(PlayerSettings, GlobalGameManager, 129)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    PlayerSettings(MemoryLabel label, ObjectCreationMode mode);

    // Rendering path into 0..2, colour space into 0..1.
    void CheckConsistency() override;
    // Hands the default cursor to the cursor record.
    void AfterLoad(int mode) override;

    // Orientation 0 portrait, 1 upside down, 2 landscape right, 3 landscape left; any other value
    // logs "orientation out of range" and answers false.
    bool IsAutorotationAllowed(int orientation) const;
    // The stored colour space when the device can render linear, else gamma (0).
    int GetDesiredColorSpace() const;
    int GetMobileRenderingPath() const { return m_MobileRenderingPath; }

    bool AndroidProfiler;
    int defaultScreenOrientation;
    int targetDevice;
    int targetGlesGraphics;
    int targetIOSGraphics;
    int targetResolution;
    int accelerometerFrequency;
    std::string companyName;
    std::string productName;
    PPtr<Texture2D> defaultCursor;
    Vector2f cursorHotspot;
    int defaultScreenWidth;
    int defaultScreenHeight;
    int defaultScreenWidthWeb;
    int defaultScreenHeightWeb;
    int m_RenderingPath;
    int m_MobileRenderingPath;
    int m_ActiveColorSpace;
    bool m_MTRendering;
    bool m_MobileMTRendering;
    bool m_UseDX11;
    bool m_Stereoscopic3D;
    int iosShowActivityIndicatorOnLoading;
    int androidShowActivityIndicatorOnLoading;
    int displayResolutionDialog;
    bool allowedAutorotateToPortrait;
    bool allowedAutorotateToPortraitUpsideDown;
    bool allowedAutorotateToLandscapeRight;
    bool allowedAutorotateToLandscapeLeft;
    bool useOSAutorotation;
    bool use32BitDisplayBuffer;
    bool use24BitDepthBuffer;
    bool defaultIsFullScreen;
    bool defaultIsNativeResolution;
    bool runInBackground;
    bool captureSingleScreen;
    bool overrideIPodMusic;
    bool prepareIOSForRecording;
    bool enableHWStatistics;
    bool usePlayerLog;
    bool stripPhysics;
    bool forceSingleInstance;
    bool resizableWindow;
    bool gpuSkinning;
    bool xboxPIXTextureCapture;
    bool xboxEnableAvatar;
    bool xboxEnableKinect;
    bool xboxEnableKinectAutoTracking;
    bool xboxEnableFitness;
    bool visibleInBackground;
    int macFullscreenMode;
    int d3d9FullscreenMode;
    bool d3d11ForceExclusiveMode;
    uint32_t xboxSpeechDB;
    bool xboxEnableHeadOrientation;
    bool xboxEnableGuest;
    int videoMemoryForVertexBuffers;
    AspectRatios m_SupportedAspectRatios;
    std::string iPhoneBundleIdentifier;
    bool metroEnableIndependentInputSource;
    bool metroEnableLowLatencyPresentationAPI;
};

// The manager in slot 0.
PlayerSettings& GetPlayerSettings();
PlayerSettings* PeekPlayerSettings();
// -1 before the player settings are loaded, else their desired colour space.
int GetActiveColorSpace();
// Whether the graphics device can render in linear colour space; false until a device says so.
void SetDeviceSupportsLinearColorSpace(bool supported);

void RegisterPlayerSettingsClass();
