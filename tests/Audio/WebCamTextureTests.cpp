// Video and webcam textures against a fake shell capture (its controllers and the frames they
// attach) and a device that records the texture calls: the upload path's sizes, edge copies and
// overflow refusals; the webcam's capture life (play, pause, stop, named devices); frame updates
// and the one read per captured frame; the readable refusals; the list the player loop drives.

#include "Runtime/Audio/WebCamDevices.h"
#include "Runtime/Audio/WebCamTexture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "tests/Support/FakeGfxDevice.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
// The shell's side: controllers it made, the calls on them and the frame each one has.
struct FakeController
{
    int index = 0, width = 0, height = 0, fps = 0;
    // The record given at creation. Capture passes it back when a frame arrives, which is how the
    // frame finds its texture.
    WebCamCaptureRecord* record = nullptr;
    int frameWidth = 0, frameHeight = 0;
    uint32_t frameColour = 0; // every pixel of the current frame (BGRA word)
};

// Everything the fake hooks read or write. A test sets the cameras and the two switches, then
// checks the order of calls and which controllers are left.
struct FakeShell
{
    std::vector<std::pair<const char*, int>> cameras;
    std::vector<std::string> calls;
    // Owns the controllers. The stop hook removes its entry, so an empty list means that each
    // controller created has been stopped.
    std::vector<std::unique_ptr<FakeController>> live;
    int reads = 0;
    bool failCreate = false;
    bool textureCache = false;
};
// The hooks carry no pointer to the test, so they reach its shell through this global. It is valid
// from SetUp to the end of TearDown.
FakeShell* g_Shell = nullptr;

FakeController* Controller(void* controller)
{
    return static_cast<FakeController*>(controller);
}

WebCamCaptureHooks FakeHooks()
{
    WebCamCaptureHooks hooks{};
    hooks.listDevices = [](void* userData, void (*callback)(void*, const char*, int)) {
        for (const auto& [name, front] : g_Shell->cameras)
            callback(userData, name, front);
    };
    hooks.create = [](int index, int width, int height, int fps, WebCamCaptureRecord* record) -> void* {
        // Logged before the failure switch is looked at, so refused attempts show up in the calls
        // as well.
        g_Shell->calls.push_back("create " + std::to_string(index) + " " + std::to_string(width) + "x" +
                                 std::to_string(height) + " @" + std::to_string(fps));
        if (g_Shell->failCreate)
            return nullptr;
        // The address returned here serves as the handle for the later hooks. Holding each
        // controller by unique_ptr keeps that address fixed when the vector grows.
        g_Shell->live.push_back(std::make_unique<FakeController>(FakeController{index, width, height, fps, record}));
        return g_Shell->live.back().get();
    };
    hooks.start = [](void*) { g_Shell->calls.push_back("start"); };
    hooks.pause = [](void*) { g_Shell->calls.push_back("pause"); };
    hooks.stop = [](void* controller) {
        g_Shell->calls.push_back("stop");
        // Finds the controller by address and frees it, so the handle must not be used after a
        // stop.
        std::erase_if(g_Shell->live, [&](const auto& live) { return live.get() == controller; });
    };
    hooks.frameSize = [](void* controller, int* width, int* height) {
        *width = Controller(controller)->frameWidth;
        *height = Controller(controller)->frameHeight;
    };
    hooks.readToMemory = [](void* controller, void* destination, int width, int height) {
        // Counting the reads lets a test tell a cached image from a fresh copy, even when the
        // pixels are equal.
        ++g_Shell->reads;
        // Writes width times height words without a gap between rows, so the destination must have
        // room for exactly that many 4-byte pixels.
        std::fill_n(static_cast<uint32_t*>(destination), size_t(width) * size_t(height), Controller(controller)->frameColour);
    };
    // Fixed answers that differ from zero and false, so a test can see that the texture really
    // asked the shell.
    hooks.videoRotationDegrees = [](void*) { return 90; };
    hooks.isFlipped = [](void*) { return true; };
    hooks.textureCacheAvailable = [] { return g_Shell->textureCache; };
    hooks.selectedRenderingAPI = [] { return 1; };
    return hooks;
}

// The device calls a video texture makes, with the arguments that matter here.
class VideoTextureDevice : public FakeGfxDevice
{
public:
    std::vector<std::string> calls;
    // The pixels of the latest full upload and the latest partial one, as 4-byte words. They are
    // copied during the call, so tests can inspect them after the texture has changed or freed its
    // buffer.
    std::vector<uint32_t> lastUpload;
    std::vector<uint32_t> lastSubUpload;

    void RegisterNativeTexture(TextureID texture, intptr_t native) override
    {
        calls.push_back("RegisterNativeTexture " + std::to_string(texture) + " " + std::to_string(native));
    }
    void SetTexture(int stage, int unit, int samplerUnit, TextureID texture, int dimension, float mipBias) override
    {
        // The bias is reduced to "inf" or "finite", which keeps the expected strings free of float
        // formatting.
        calls.push_back("SetTexture " + std::to_string(stage) + " " + std::to_string(unit) + " " + std::to_string(samplerUnit) +
                        " " + std::to_string(texture) + " " + std::to_string(dimension) + (std::isinf(mipBias) ? " inf" : " finite"));
    }
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisotropy, bool hasMips, int colorSpace) override
    {
        calls.push_back("SetTextureParams " + std::to_string(texture) + " " + std::to_string(dimension) + " " +
                        std::to_string(filter) + " " + std::to_string(wrap) + " " + std::to_string(anisotropy) + " " +
                        std::to_string(hasMips) + " " + std::to_string(colorSpace));
    }
    void UploadTexture2D(TextureID, int, const uint8_t* data, int dataSize, int width, int height, int format, int mipCount,
                         uint32_t, int, int, int) override
    {
        calls.push_back("UploadTexture2D " + std::to_string(width) + "x" + std::to_string(height) + " format " +
                        std::to_string(format) + " mips " + std::to_string(mipCount));
        // dataSize is in bytes, hence the division by 4. This suits 4-byte pixel formats only.
        lastUpload.assign(reinterpret_cast<const uint32_t*>(data), reinterpret_cast<const uint32_t*>(data) + dataSize / 4);
    }
    void UploadTextureSubData2D(TextureID, const uint8_t* data, int dataSize, int mipLevel, int x, int y, int width, int height,
                                int format, int) override
    {
        calls.push_back("UploadTextureSubData2D " + std::to_string(width) + "x" + std::to_string(height) + " at " +
                        std::to_string(x) + "," + std::to_string(y) + " mip " + std::to_string(mipLevel) + " format " +
                        std::to_string(format));
        lastSubUpload.assign(reinterpret_cast<const uint32_t*>(data), reinterpret_cast<const uint32_t*>(data) + dataSize / 4);
    }
    void DeleteTexture(TextureID) override { calls.push_back("DeleteTexture"); }
};

// Swaps the capture hooks and the current graphics device for fakes, and keeps the
// non-power-of-two setting so that a test may change it. Textures made through NewTexture belong
// to the fixture.
class WebCamTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Shell = &m_Shell;
        m_SavedHooks = GetWebCamCaptureHooks();
        GetWebCamCaptureHooks() = FakeHooks();
        m_PreviousDevice = CurrentGfxDevice();
        SetCurrentGfxDevice(&m_Device);
        m_PreviousNPOT = GetGraphicsCaps().npotTextures;
    }
    void TearDown() override
    {
        // The textures must go first: destroying one can stop a running capture and call the
        // device, which needs the fake hooks, the fake device and g_Shell still in place.
        for (WebCamTexture* texture : m_Textures)
            Object::DeleteObject(texture);
        GetGraphicsCaps().npotTextures = m_PreviousNPOT;
        SetCurrentGfxDevice(m_PreviousDevice);
        GetWebCamCaptureHooks() = m_SavedHooks;
        g_Shell = nullptr;
    }
    // The fixture destroys the texture in TearDown unless Forget has done so before.
    WebCamTexture& NewTexture()
    {
        m_Textures.push_back(CreateObjectFromCode<WebCamTexture>());
        return *m_Textures.back();
    }
    // Destroys a texture in the middle of a test. It leaves the list first so that TearDown does
    // not delete it a second time; the caller's reference is dead afterwards.
    void Forget(WebCamTexture& texture)
    {
        std::erase(m_Textures, &texture);
        Object::DeleteObject(&texture);
    }
    // A frame of the size and colour arriving for the texture's capture, as the shell attaches it.
    void Capture(WebCamTexture& texture, int width, int height, uint32_t colour, intptr_t native)
    {
        // The texture must be capturing, since its record is null after a stop. The size and
        // colour are set before the frame is attached, so whoever asks the shell from then on gets
        // the new frame's values.
        FakeController* controller = Controller(texture.GetCaptureRecord()->controller);
        controller->frameWidth = width;
        controller->frameHeight = height;
        controller->frameColour = colour;
        BaseVideoTexture::AttachNativeTexture(native, controller->record);
    }

    FakeShell m_Shell;
    VideoTextureDevice m_Device;
    std::vector<WebCamTexture*> m_Textures;

private:
    WebCamCaptureHooks m_SavedHooks{};
    GfxDevice* m_PreviousDevice = nullptr;
    int m_PreviousNPOT = 0;
};

const char* const kNoCamera = "No available webcams are found. Either there is no webcam connected, or they are all in use by "
                              "other applications (like Skype).";

// Three sizes are told apart: the picture, the texture on the device and the buffer in memory.
// With npot 0, a picture of 10 x 5 gets a texture of 16 x 8, and its buffer gains one spare column
// and one spare row, 11 x 6. With npot 2 all three are 10 x 5.
TEST_F(WebCamTextureTest, VideoMemoryIsSizedForTheDeviceWithRoomForTheCopiedEdges)
{
    const struct
    {
        int width, height, npot;
        int textureWidth, textureHeight, bufferWidth, bufferHeight;
        std::vector<std::string> uploads;
    } cases[] = {
        // In the webcam's buffer format, 14 (BGRA). Power-of-two sides: the texture is the picture,
        // no room for edges; the buffer uploads whole.
        {16, 8, 0, 16, 8, 16, 8, {"DeleteTexture", "UploadTexture2D 16x8 format 14 mips 1"}},
        // Other sides round up without non-power-of-two support: black, then nothing more (no fill).
        {10, 5, 0, 16, 8, 11, 6, {"DeleteTexture", "UploadTexture2D 16x8 format 14 mips 1"}},
        // With the support the texture is the picture again.
        {10, 5, 2, 10, 5, 10, 5, {"DeleteTexture", "UploadTexture2D 10x5 format 14 mips 1"}},
        {1, 1, 0, 1, 1, 1, 1, {"DeleteTexture", "UploadTexture2D 1x1 format 14 mips 1"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " npot " + std::to_string(c.npot));
        GetGraphicsCaps().npotTextures = c.npot;
        WebCamTexture& texture = NewTexture();
        // Cleared after the texture is made, so only the calls of InitVideoMemory are compared.
        m_Device.calls.clear();
        texture.InitVideoMemory(c.width, c.height);
        EXPECT_EQ(texture.GetDataWidth(), c.width);
        EXPECT_EQ(texture.GetDataHeight(), c.height);
        EXPECT_EQ(texture.GetTextureWidth(), c.textureWidth);
        EXPECT_EQ(texture.GetTextureHeight(), c.textureHeight);
        EXPECT_EQ(texture.GetBufferWidth(), c.bufferWidth);
        EXPECT_EQ(texture.GetBufferHeight(), c.bufferHeight);
        std::vector<std::string> expected = c.uploads;
        // In the order the device records them: dimension 2, filter 1, wrap 1, anisotropy 1, no
        // mips, colour space 0.
        expected.push_back("SetTextureParams " + std::to_string(texture.GetTextureID()) + " 2 1 1 1 0 0");
        EXPECT_EQ(m_Device.calls, expected);
        // The first upload covers the full texture, including the part beyond the picture, and
        // each pixel is the same word.
        EXPECT_EQ(m_Device.lastUpload, std::vector<uint32_t>(size_t(c.textureWidth) * size_t(c.textureHeight), 0x000000FFu));
        // The part of the texture that the picture fills: 10 / 16 and 5 / 8 both give 0.625.
        EXPECT_FLOAT_EQ(texture.GetUVScaleX(), float(c.width) / float(c.textureWidth));
        EXPECT_FLOAT_EQ(texture.GetUVScaleY(), float(c.height) / float(c.textureHeight));
        // Memory is counted for the texture at 4 bytes a pixel, not for the smaller buffer: 16 x 8
        // gives 512.
        EXPECT_EQ(texture.GetExtraMemorySize(), c.textureWidth * c.textureHeight * 4);
        ASSERT_NE(texture.GetImageBuffer(), nullptr);
        EXPECT_EQ(texture.GetImageBuffer()[0], 0x000000FFu);
    }
}

TEST_F(WebCamTextureTest, SizesThatOverflowLeaveNoBufferAndNoUpload)
{
    // 2147483647 is the largest int, so adding to it overflows. 65536 x 65536 is 2^32 pixels, too
    // many for 32 bits. 30000 x 20000 is 600,000,000 pixels, which fit, but 2,400,000,000 bytes,
    // which do not.
    const struct
    {
        int width, height;
        const char* error;
    } cases[] = {
        {1, 2147483647, "integer overflow in addition"},
        {65536, 65536, "integer overflow in multiplication"},
        {30000, 20000, "integer overflow in multiplication"}, // the pixels fit, their bytes do not
    };
    // With this support the sides are not rounded up, so the sizes in the table reach the checks
    // as they stand.
    GetGraphicsCaps().npotTextures = 2;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.error);
        WebCamTexture& texture = NewTexture();
        m_Device.calls.clear();
        LogCapture log;
        texture.InitVideoMemory(c.width, c.height);
        // Exactly one error: the first overflow ends the set-up, and no later step may report
        // another.
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].message, c.error);
        EXPECT_EQ(texture.GetImageBuffer(), nullptr);
        // Not even DeleteTexture may be recorded, so the refusal comes before the device is
        // touched.
        EXPECT_TRUE(m_Device.calls.empty());
    }
}

TEST_F(WebCamTextureTest, TheFrameUploadCopiesTheLastRowAndColumnIntoTheSpareOnes)
{
    GetGraphicsCaps().npotTextures = 0;
    WebCamTexture& texture = NewTexture();
    texture.InitVideoMemory(5, 3); // texture 8 x 4, buffer 6 x 4: a spare column and row
    ASSERT_EQ(texture.GetBufferWidth(), 6);
    ASSERT_EQ(texture.GetBufferHeight(), 4);
    uint32_t* image = texture.GetImageBuffer();
    for (uint32_t row = 0; row < 3; ++row)
        for (uint32_t column = 0; column < 5; ++column)
            image[row * 6 + column] = row * 10 + column;
    m_Device.calls.clear();
    texture.UploadTextureData(true);
    const std::string id = std::to_string(texture.GetTextureID());
    // The texture is larger than the buffer, so it is first created whole at 8 x 4 and the 6 x 4
    // buffer then goes into its corner.
    EXPECT_EQ(m_Device.calls, (std::vector<std::string>{"DeleteTexture", "UploadTexture2D 8x4 format 14 mips 1",
                                                        "UploadTextureSubData2D 6x4 at 0,0 mip 0 format 14",
                                                        "SetTextureParams " + id + " 2 1 1 1 0 0"}));
    // Each row ends with its last pixel twice, and the fourth row repeats the third including the
    // doubled corner. Without these copies, a filtered sample at the picture's edge would mix in
    // the fill beyond it.
    EXPECT_EQ(m_Device.lastSubUpload, (std::vector<uint32_t>{0, 1, 2, 3, 4, 4, 10, 11, 12, 13, 14, 14, 20, 21, 22, 23, 24, 24,
                                                             20, 21, 22, 23, 24, 24}));
    // A buffer that covers the texture uploads whole, without edges to copy.
    texture.ReleaseVideoMemory();
    // 3 rounds up to 4 while 2 is already a power of two, so there is a spare column but no spare
    // row. The buffer then has the texture's size and one full upload is enough.
    texture.InitVideoMemory(3, 2); // texture 4 x 2, buffer 4 x 2
    m_Device.calls.clear();
    texture.UploadTextureData(true);
    EXPECT_EQ(m_Device.calls, (std::vector<std::string>{"DeleteTexture", "UploadTexture2D 4x2 format 14 mips 1",
                                                        "SetTextureParams " + id + " 2 1 1 1 0 0"}));
}

TEST_F(WebCamTextureTest, PlayPauseAndStopKeepOrDropTheCapture)
{
    m_Shell.cameras = {{"Cam", 0}, {"Cam", 1}};
    WebCamTexture& texture = NewTexture();
    // This is the unique name that the second "Cam" receives, so the capture must open index 1.
    texture.SetDevice("Cam 1");
    texture.SetRequestedWidth(640);
    texture.SetRequestedHeight(480);
    // The rate reaches the shell as a whole number, cut off and not rounded: 29.97 arrives as 29.
    texture.SetRequestedFPS(29.97f);
    texture.Play();
    EXPECT_EQ(m_Shell.calls, (std::vector<std::string>{"create 1 640x480 @29", "start"}));
    ASSERT_TRUE(texture.IsCapturing());
    EXPECT_TRUE(texture.IsPlaying());
    EXPECT_FALSE(texture.IsReadable()) << "a capture leaves readable off";
    EXPECT_EQ(texture.GetCaptureRecord()->textureID, int32_t(texture.GetTextureID()));
    // Kept only to compare addresses; after the stop below it points to a freed controller.
    const void* first = texture.GetCaptureRecord()->controller;
    EXPECT_EQ(texture.GetVideoRotationAngle(), 90);
    EXPECT_TRUE(texture.IsVideoVerticallyMirrored());

    texture.Pause();
    EXPECT_FALSE(texture.IsPlaying());
    EXPECT_TRUE(texture.IsCapturing());
    texture.Play();
    EXPECT_EQ(texture.GetCaptureRecord()->controller, first) << "the same controller resumes";
    texture.Stop();
    EXPECT_FALSE(texture.IsCapturing());
    EXPECT_EQ(texture.GetCaptureRecord(), nullptr);
    EXPECT_TRUE(m_Shell.live.empty());
    texture.Play();
    // The full order shows the difference: playing after a pause adds only a start, while playing
    // after a stop creates a controller again, with the same device, size and rate.
    EXPECT_EQ(m_Shell.calls, (std::vector<std::string>{"create 1 640x480 @29", "start", "pause", "start", "stop",
                                                       "create 1 640x480 @29", "start"}));
    // Destruction stops the running capture before the record goes.
    Forget(texture);
    EXPECT_EQ(m_Shell.calls.back(), "stop");
    EXPECT_TRUE(m_Shell.live.empty());
}

// Playing and capturing are separate states: without a camera the texture counts as playing but
// has no capture. Each row plays twice, because the second call must try again and report again.
TEST_F(WebCamTextureTest, WithoutACameraPlayLogsTheErrorEachTimeAndStillPlays)
{
    const struct
    {
        std::vector<std::pair<const char*, int>> cameras;
        const char* device;
        bool failCreate;
        std::vector<std::string> messages; // per Play
        std::vector<std::string> calls;
    } cases[] = {
        {{}, "", false, {kNoCamera}, {}},
        {{{"Cam", 0}}, "Front", false, {"Cannot find webcam device Front."}, {}},
        // The shell cannot make a controller: stopped at once, no capture.
        {{{"Cam", 0}}, "", true, {}, {"create 0 0x0 @0"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.device);
        m_Shell.cameras = c.cameras;
        m_Shell.failCreate = c.failCreate;
        m_Shell.calls.clear();
        WebCamTexture& texture = NewTexture();
        texture.SetDevice(c.device);
        for (int play = 0; play < 2; ++play)
        {
            // Made anew for each Play, so the messages of the first call cannot hide a silent
            // second one.
            LogCapture log;
            texture.Play();
            std::vector<std::string> messages;
            for (const auto& entry : log.Entries())
                messages.push_back(entry.message);
            EXPECT_EQ(messages, c.messages);
            EXPECT_TRUE(texture.IsPlaying());
            EXPECT_FALSE(texture.IsCapturing());
        }
        std::vector<std::string> twice = c.calls;
        twice.insert(twice.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(m_Shell.calls, twice);
        // Updates do nothing and the picture keeps its size.
        UpdateVideoTextures();
        EXPECT_EQ(texture.GetDataWidth(), 16);
        EXPECT_EQ(texture.GetDataHeight(), 16);
    }
}

TEST_F(WebCamTextureTest, AnAttachedFrameIsAppliedOnTheNextUpdateAtTheFramesSize)
{
    m_Shell.cameras = {{"Cam", 0}};
    WebCamTexture& texture = NewTexture();
    texture.Play();
    m_Device.calls.clear();
    UpdateVideoTextures();
    EXPECT_TRUE(m_Device.calls.empty()) << "no frame yet";
    EXPECT_EQ(texture.GetDataWidth(), 16);
    EXPECT_EQ(texture.GetDataHeight(), 16);

    // Attaching only marks the frame as ready. The device is not called until the next update,
    // which also clears the mark.
    Capture(texture, 6, 3, 0x11223344u, 77);
    EXPECT_TRUE(texture.GetCaptureRecord()->frameReady);
    UpdateVideoTextures();
    const std::string id = std::to_string(texture.GetTextureID());
    // The shell's native texture 77 is registered under the texture's own ID and bound, and then
    // the sampling settings are applied. No upload appears, as the pixels are already on the
    // device.
    EXPECT_EQ(m_Device.calls, (std::vector<std::string>{"RegisterNativeTexture " + id + " 77", "SetTexture 2 0 0 " + id + " 2 inf",
                                                        "SetTextureParams " + id + " 2 1 1 1 0 0"}));
    EXPECT_FALSE(texture.GetCaptureRecord()->frameReady);
    EXPECT_EQ(texture.GetDataWidth(), 6);
    EXPECT_EQ(texture.GetDataHeight(), 3);
    // Camera frames are not padded to powers of two.
    EXPECT_EQ(texture.GetTextureWidth(), 6);
    // A height of 3 would round up to 4 under power-of-two rules, so this shows that the frame's
    // own size is kept.
    EXPECT_EQ(texture.GetBufferHeight(), 3);
    // A paused texture is not updated.
    texture.Pause();
    // The frame does arrive during the pause; only the update that would apply it is held back.
    Capture(texture, 6, 3, 0, 78);
    m_Device.calls.clear();
    UpdateVideoTextures();
    EXPECT_EQ(m_Device.calls.size(), 0u);
}

// No update runs in this test: asking for the image is enough to fetch the newest frame's size and
// pixels. The result is kept until another frame is attached.
TEST_F(WebCamTextureTest, TheImageIsReadOncePerCapturedFrame)
{
    m_Shell.cameras = {{"Cam", 0}};
    WebCamTexture& texture = NewTexture();
    EXPECT_EQ(texture.GetImageBuffer(), nullptr) << "not capturing: no image";
    texture.Play();
    Capture(texture, 4, 2, 0x01020307u, 1);
    const uint32_t* image = texture.GetImageBuffer();
    ASSERT_NE(image, nullptr);
    // The second request must return the same pointer and leave the read count at 1.
    EXPECT_EQ(texture.GetImageBuffer(), image);
    EXPECT_EQ(m_Shell.reads, 1);
    EXPECT_EQ(std::vector<uint32_t>(image, image + 8), std::vector<uint32_t>(8, 0x01020307u));
    EXPECT_EQ(texture.GetBufferWidth(), 4);
    // Frame 7's colour after frame 7, read once more.
    Capture(texture, 4, 2, 0x07070707u, 2);
    image = texture.GetImageBuffer();
    EXPECT_EQ(m_Shell.reads, 2);
    EXPECT_EQ(image[7], 0x07070707u);
    // A larger frame gets a new buffer of its size; a frame of no pixels gets none and no read.
    Capture(texture, 8, 8, 0x09u, 3);
    // Index 63 is the last pixel of 8 x 8, which lies outside the earlier buffer of 8 pixels. This
    // is the third read.
    EXPECT_EQ(texture.GetImageBuffer()[63], 0x09u);
    Capture(texture, 0, 0, 0, 4);
    EXPECT_EQ(texture.GetImageBuffer(), nullptr);
    EXPECT_EQ(m_Shell.reads, 3);
    // A frame whose bytes overflow gets no buffer either, with the upload path's error.
    {
        LogCapture log;
        // 40000 x 20000 is 800,000,000 pixels, which fit an int, but 3,200,000,000 bytes, which do
        // not. The read count below shows that the shell was not asked to copy anything.
        Capture(texture, 40000, 20000, 0, 5);
        EXPECT_EQ(texture.GetImageBuffer(), nullptr);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].message, "integer overflow in multiplication");
    }
    EXPECT_EQ(m_Shell.reads, 3);
    texture.Stop();
    EXPECT_EQ(texture.GetImageBuffer(), nullptr) << "stop releases the image";
}

// The first row has the texture cache, so playing alone is the reason for that refusal. The last
// two differ in the value asked for: without the cache, turning readable on is allowed and turning
// it off is not.
TEST_F(WebCamTextureTest, ReadableChangesAreRefusedWhilePlayingAndWithoutTheTextureCache)
{
    const struct
    {
        bool playing, cache, readable, allowed;
        const char* message;
        int mode;
    } cases[] = {
        {true, true, true, false, "Can't change readable state while already playing.", kLogModeError},
        {false, false, true, true, nullptr, 0},
        {false, true, false, true, nullptr, 0},
        {false, false, false, false, "Can't change readable state because CVOpenGLESTextureCache is not supported.", kLogModeWarning},
    };
    for (const auto& c : cases)
    {
        m_Shell.textureCache = c.cache;
        WebCamTexture& texture = NewTexture();
        // No camera is listed, so this Play logs an error of its own, which is why the log capture
        // starts after it. The texture still counts as playing, which is all the refusal needs.
        if (c.playing)
            texture.Play();
        LogCapture log;
        EXPECT_EQ(texture.CanSetReadable(c.readable), c.allowed);
        if (c.message == nullptr)
            EXPECT_TRUE(log.Entries().empty());
        else
        {
            ASSERT_EQ(log.Entries().size(), 1u);
            EXPECT_EQ(log.Entries().back().message, c.message);
            // All bits of the expected mode must be set; others may be set as well.
            EXPECT_EQ(log.Entries().back().mode & c.mode, c.mode);
        }
    }
}

TEST_F(WebCamTextureTest, ThePlayerLoopPausesAndStopsEveryListedTexture)
{
    m_Shell.cameras = {{"Cam", 0}};
    // Counts are compared with this starting value, so video textures that already exist do not
    // disturb the test.
    const size_t before = VideoTextureCount();
    WebCamTexture& first = NewTexture();
    WebCamTexture& second = NewTexture();
    // A texture is listed from its creation, before it first plays.
    EXPECT_EQ(VideoTextureCount(), before + 2);
    first.Play();
    second.Play();
    PauseAllVideoTextures();
    EXPECT_FALSE(first.IsPlaying());
    EXPECT_FALSE(second.IsPlaying());
    EXPECT_TRUE(first.IsCapturing()) << "a pause keeps the capture";
    // Only the first resumes, so the stop that follows meets one playing and one paused texture
    // and must end both captures.
    first.Play();
    StopAllVideoTextures();
    EXPECT_FALSE(first.IsCapturing());
    EXPECT_FALSE(second.IsCapturing());
    EXPECT_TRUE(m_Shell.live.empty());
    Forget(first);
    // Destroying a texture takes it off the list, so a later pass of the player loop cannot reach
    // it. The second one remains until TearDown.
    EXPECT_EQ(VideoTextureCount(), before + 1);
}
}
}
