// OvrinEngine.Texture, Texture2D and RenderTexture through their stubs and bindings: construction
// with its defaults and refusals, the data size, Apply and the readable check, pixel reads and
// writes of every level read back from the engine texture, bilinear reads under both wrap modes,
// the sampler settings, resizing, reading the render target, the refusals of bad input, and a
// render texture's own size.

#include "Managed/Engine/Rendering/Texture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/BuiltinTextures.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ScriptBindings/ScreenReadPermission.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/ScriptBridge/ReadbackDevice.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
using tavrec::vm::ArrayOf;
using tavrec::vm::New;
using tavrec::vm::Ref;

// The message contains the texture's name, so it fits only textures that were named Canvas.
const char* const kNotReadable =
    "Texture 'Canvas' is not readable, the texture memory can not be accessed from "
    "scripts. You can make the texture readable in the Texture Import Settings.";

// A colour whose channels are bytes over 255, so that it survives 8-bit storage exactly.
engine::Color Bytes(int r, int g, int b, int a)
{
    return engine::Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}
// Exact comparison, for values that must survive a round trip unchanged. A NaN channel makes it
// false.
bool Same(const engine::Color& x, const engine::Color& y)
{
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
::testing::AssertionResult SameColor(const engine::Color& x, const engine::Color& y, float tolerance = 0)
{
    // The limits are inclusive, so the default tolerance of 0 asks for equality. A NaN difference
    // fails the comparison, so a NaN channel is reported as a mismatch rather than let through.
    if (std::fabs(x.r - y.r) <= tolerance && std::fabs(x.g - y.g) <= tolerance &&
        std::fabs(x.b - y.b) <= tolerance && std::fabs(x.a - y.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << x.r << ", " << x.g << ", " << x.b << ", " << x.a << ") against (" << y.r << ", " << y.g
           << ", " << y.b << ", " << y.a << ")";
}

// Fixture for textures made through the managed constructors. Native reaches the engine object
// behind a wrapper, and StoredPixel reads that object's bytes directly, so a write is checked
// without trusting the managed read path.
class ManagedTextureTest : public BridgeTest
{
protected:
    Texture2D& Native(engine::Texture2D* wrapper)
    {
        Object* object = ScriptingObjectGetNativePointer(ToScriptingObject(wrapper));
        EXPECT_NE(object, nullptr);
        // Noted by ID and not by pointer, because some tests destroy the texture themselves.
        // Canvas calls this too, so the same ID can be listed more than once.
        m_Objects.push_back(object->GetInstanceID());
        return *static_cast<Texture2D*>(object);
    }
    // A managed texture and its engine twin, named Canvas.
    Ref<engine::Texture2D> Canvas(int width, int height, engine::TextureFormat format, bool mipmap)
    {
        // The name has to be set on the engine object, since the error messages take it from
        // there.
        Ref<engine::Texture2D> managed = New<engine::Texture2D>(width, height, format, mipmap);
        Native(managed).SetName("Canvas");
        return managed;
    }
    // Colours numbered from 0: byte i of each channel offset by it.
    static Ref<ArrayOf<engine::Color>> Numbered(int count)
    {
        // Entry i is (i, 100 + i, 200 - i, 255 - i), so a pixel's red tells its index. The
        // channels stay within a byte up to i = 155, which limits count to 156.
        Ref<ArrayOf<engine::Color>> colours = ArrayOf<engine::Color>::New(count);
        for (int i = 0; i < count; ++i)
            colours->Data()[i] = Bytes(i, 100 + i, 200 - i, 255 - i);
        return colours;
    }
    // The four bytes of one pixel of a level of a 4-byte format, read from the engine texture.
    static ColorRGBA32 StoredPixel(const Texture2D& texture, int mipLevel, int x, int y)
    {
        // The levels lie one after another, largest first, and each one passed adds width * height
        // * 4 bytes. For 4 by 4, level 1 starts at 4 * 4 * 4 = 64 and level 2 at 64 + 2 * 2 * 4 =
        // 80. A side stops halving at 1, as long narrow textures need.
        const uint8_t* level = texture.GetRawImageData(0);
        int width = texture.GetDataWidth(), height = texture.GetDataHeight();
        for (int k = 0; k < mipLevel; ++k, width = std::max(1, width / 2), height = std::max(1, height / 2))
            level += width * height * 4;
        const uint8_t* p = level + (y * width + x) * 4;
        // The bytes are returned in storage order, whatever the format calls them. For ARGB32 the
        // first field therefore holds alpha, not red.
        return ColorRGBA32(p[0], p[1], p[2], p[3]);
    }
};

TEST_F(ManagedTextureTest, ConstructorsMakeTexturesWithTheirDefaults)
{
    // The short constructor gives no format or mip flag, so the checks that follow pin down its
    // defaults.
    Ref<engine::Texture2D> plain = New<engine::Texture2D>(4, 4);
    Texture2D& texture = Native(plain);
    EXPECT_EQ(texture.GetTextureFormat(), kTexFormatARGB32);
    EXPECT_TRUE(texture.HasMipMap());
    EXPECT_EQ(texture.GetStoredColorSpace(), 1);
    EXPECT_EQ(plain->get_width(), 4);
    EXPECT_EQ(plain->get_height(), 4);

    // 10000 is the largest side accepted; the next test shows 10001 refused.
    Ref<engine::Texture2D> alpha = New<engine::Texture2D>(10000, 2, engine::TextureFormat::Alpha8, false);
    Texture2D& wide = Native(alpha);
    EXPECT_EQ(wide.GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_FALSE(wide.HasMipMap());
    EXPECT_EQ(alpha->get_width(), 10000);
    // Read through a base reference, so the call has to reach the override for Texture2D.
    EXPECT_EQ(Ref<engine::Texture>(alpha)->get_height(), 2);
}

TEST_F(ManagedTextureTest, RefusedSizesAndFormatsRaiseAndLeaveNoTexture)
{
    struct Case
    {
        int width, height;
        engine::TextureFormat format;
        const char* logged;
    };
    const Case cases[] = {
        {10001, 4, engine::TextureFormat::ARGB32, "Texture has out of range width / height"},
        {4, -1, engine::TextureFormat::ARGB32, "Texture has out of range width / height"},
        {4, 4, static_cast<engine::TextureFormat>(15), "TextureFormat is invalid!"}};
    for (const Case& c : cases)
    {
        LogCapture log;
        // With no output array the call only counts. An equal count afterwards shows that a
        // refused constructor left no engine texture behind.
        const size_t before = Object::FindObjectsOfClassID(Texture2D::kClassID, nullptr, false);
        std::string message;
        EXPECT_EQ(ThrownBy([&] { New<engine::Texture2D>(c.width, c.height, c.format, true); }, &message),
                  "OvrinException");
        // The exception carries the same general message for each refusal. The actual reason is
        // found only in the log.
        EXPECT_EQ(message, "Failed to create texture because of invalid parameters.");
        EXPECT_TRUE(log.HasMessageContaining(c.logged)) << c.logged;
        EXPECT_EQ(size_t(Object::FindObjectsOfClassID(Texture2D::kClassID, nullptr, false)), before);
    }
}

TEST_F(ManagedTextureTest, ApplyUploadsAndANoLongerReadableTextureRaises)
{
    Ref<engine::Texture2D> managed = New<engine::Texture2D>(8, 8);
    Texture2D& texture = Native(managed);
    texture.SetName("Canvas");
    managed->Apply();
    EXPECT_TRUE(texture.IsReadable());
    // The second argument gives up the copy in main memory after the upload, which is what makes
    // the texture unreadable from here on.
    managed->Apply(false, true);
    EXPECT_FALSE(texture.IsReadable());
    std::string message;
    EXPECT_EQ(ThrownBy([&] { managed->Apply(); }, &message), "OvrinException");
    EXPECT_EQ(message,
              "Texture 'Canvas' is not readable, the texture memory can not be accessed from scripts. You "
              "can make the texture readable in the Texture Import Settings.");

    // The texture is already unreadable, so the second check below also fixes the order of the
    // tests inside Apply: a destroyed texture is reported before an unreadable one.
    Object::DestroyByInstanceID(texture.GetInstanceID());
    EXPECT_EQ(ThrownBy([&] { managed->get_width(); }), "NullReferenceException");
    EXPECT_EQ(ThrownBy([&] { managed->Apply(); }), "NullReferenceException");
}
TEST_F(ManagedTextureTest, PixelsWrittenFromScriptsLandInTheLevelAndReadBack)
{
    Ref<engine::Texture2D> managed = Canvas(4, 4, engine::TextureFormat::RGBA32, true);
    Texture2D& texture = Native(managed);
    EXPECT_EQ(managed->get_format(), engine::TextureFormat::RGBA32);
    // Sides 4, 2 and 1 make three levels.
    EXPECT_EQ(managed->get_mipmapCount(), 3);

    managed->SetPixels(Numbered(16));
    EXPECT_EQ(StoredPixel(texture, 0, 1, 2), ColorRGBA32(9, 109, 191, 246)); // row 2, column 1
    Ref<ArrayOf<engine::Color>> level0 = managed->GetPixels();
    ASSERT_EQ(level0->Length(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(Same(level0->Data()[i], Numbered(16)->Data()[i])) << i;
    EXPECT_TRUE(Same(managed->GetPixel(1, 2), Bytes(9, 109, 191, 246)));

    // A level's size is the texture's shifted by the level: level 2 of 4 by 4 is one pixel.
    managed->SetPixels(Numbered(1), 2);
    // A single colour fills the one-pixel level, and entry 0 of Numbered is (0, 100, 200, 255).
    EXPECT_EQ(StoredPixel(texture, 2, 0, 0), ColorRGBA32(0, 100, 200, 255));
    EXPECT_EQ(managed->GetPixels(2)->Length(), 1u);
    // The arguments are x, y, width, height, colours and level. The second of the two colours
    // lands in column 1 of row 1, which is the pixel checked next.
    managed->SetPixels(0, 1, 2, 1, Numbered(2), 1); // the top row of level 1
    EXPECT_EQ(StoredPixel(texture, 1, 1, 1), ColorRGBA32(1, 101, 199, 254));
    // A 2 by 2 block from column 1, row 2 of a 4-wide level holds the pixels 9, 10, 13 and 14, so
    // its first and last entries tell whether rows are stepped by the texture's width.
    Ref<ArrayOf<engine::Color>> block = managed->GetPixels(1, 2, 2, 2);
    ASSERT_EQ(block->Length(), 4u);
    EXPECT_TRUE(Same(block->Data()[0], Bytes(9, 109, 191, 246)));  // (1, 2)
    EXPECT_TRUE(Same(block->Data()[3], Bytes(14, 114, 186, 241))); // (2, 3)

    managed->SetPixel(3, 3, engine::Color{1, 0, 0.5f, 1});
    // 0.5 is rounded and not cut: 0.5 * 255 + 0.5 = 128.
    EXPECT_EQ(StoredPixel(texture, 0, 3, 3), ColorRGBA32(255, 0, 128, 255));

    // 32-bit colours travel through floats and come back exactly.
    Ref<ArrayOf<engine::Color32>> bytes = ArrayOf<engine::Color32>::New(4);
    for (int i = 0; i < 4; ++i)
        bytes->Data()[i] = engine::Color32{uint8_t(i), uint8_t(64 + i), uint8_t(128 + i), uint8_t(255 - i)};
    // Level 1 is 2 by 2 and takes exactly four colours. The last of them, (3, 67, 131, 252),
    // belongs at column 1, row 1.
    managed->SetPixels32(bytes, 1);
    EXPECT_EQ(StoredPixel(texture, 1, 1, 1), ColorRGBA32(3, 67, 131, 252));
    Ref<ArrayOf<engine::Color32>> back = managed->GetPixels32(1);
    ASSERT_EQ(back->Length(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::memcmp(&back->Data()[i], &bytes->Data()[i], 4), 0) << i;
    EXPECT_EQ(managed->GetPixels32()->Length(), 16u);
}

TEST_F(ManagedTextureTest, PointAndBilinearReadsFollowTheWrapMode)
{
    // 2 by 2: black, white / red, green (rows bottom to top).
    Ref<engine::Texture2D> managed = Canvas(2, 2, engine::TextureFormat::ARGB32, false);
    // The colours are picked so that each mix can be told apart. The mean of the four is (0.5,
    // 0.5, 0.25), which the read at the centre has to give.
    Ref<ArrayOf<engine::Color>> colours = ArrayOf<engine::Color>::New(4);
    colours->Data()[0] = {0, 0, 0, 1};
    colours->Data()[1] = {1, 1, 1, 1};
    colours->Data()[2] = {1, 0, 0, 1};
    colours->Data()[3] = {0, 1, 0, 1};
    managed->SetPixels(colours);
    // Under Repeat, x = 3 becomes 3 - 2 = 1 and y = -1 becomes -1 + 2 = 1, so the remainder of a
    // negative coordinate must not stay negative.
    managed->set_wrapMode(engine::TextureWrapMode::Repeat);
    EXPECT_TRUE(SameColor(managed->GetPixel(3, -1), colours->Data()[3])); // (1, 1) repeated
    // Coordinate 0 lies exactly on the first texel, with no half-texel shift. In the same way 0.25
    // * 2 = 0.5 lies midway between columns 0 and 1.
    EXPECT_TRUE(SameColor(managed->GetPixelBilinear(0, 0), colours->Data()[0]));
    // Halfway between the bottom two texels.
    EXPECT_TRUE(SameColor(managed->GetPixelBilinear(0.25f, 0), engine::Color{0.5f, 0.5f, 0.5f, 1}, 1e-6f));
    // Past the right edge: repeat mixes in column 0, clamp keeps column 1.
    EXPECT_TRUE(SameColor(managed->GetPixelBilinear(0.75f, 0), engine::Color{0.5f, 0.5f, 0.5f, 1}, 1e-6f));
    // 0.75 * 2 = 1.5 lies between columns 1 and 2. Repeat turned column 2 into the black column 0
    // and gave grey; Clamp turns it into column 1 again and gives white.
    managed->set_wrapMode(engine::TextureWrapMode::Clamp);
    EXPECT_TRUE(SameColor(managed->GetPixelBilinear(0.75f, 0), colours->Data()[1], 1e-6f));
    // The same coordinates that gave green under Repeat are now held to column 1, row 0, the white
    // texel.
    EXPECT_TRUE(SameColor(managed->GetPixel(3, -1), colours->Data()[1]));
    // The centre mixes all four; NaN coordinates read texel (0, 0) and infinite ones stay finite.
    EXPECT_TRUE(
        SameColor(managed->GetPixelBilinear(0.25f, 0.25f), engine::Color{0.5f, 0.5f, 0.25f, 1}, 1e-6f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(SameColor(managed->GetPixelBilinear(nan, nan), colours->Data()[0]));
    // Neither value fits an int, and converting such a float is undefined in C++. Which texel
    // answers is left open; the result only has to be finite.
    const engine::Color far = managed->GetPixelBilinear(std::numeric_limits<float>::infinity(), -1e30f);
    EXPECT_TRUE(std::isfinite(far.r) && std::isfinite(far.a));
}

TEST_F(ManagedTextureTest, SamplerSettingsResizeAndFormat)
{
    Ref<engine::Texture2D> managed = Canvas(4, 4, engine::TextureFormat::ARGB32, true);
    Texture2D& texture = Native(managed);
    managed->set_filterMode(engine::FilterMode::Trilinear);
    managed->set_anisoLevel(4);
    managed->set_wrapMode(engine::TextureWrapMode::Clamp);
    // The engine keeps the filter and wrap modes as plain integers, so these checks also fix how
    // the managed enumerators map to them.
    EXPECT_EQ(texture.GetSettings().m_FilterMode, 2);
    EXPECT_EQ(texture.GetSettings().m_Aniso, 4);
    EXPECT_EQ(texture.GetSettings().m_WrapMode, 1);
    EXPECT_EQ(managed->get_filterMode(), engine::FilterMode::Trilinear);
    EXPECT_EQ(managed->get_anisoLevel(), 4);
    EXPECT_EQ(managed->get_wrapMode(), engine::TextureWrapMode::Clamp);

    // The full form replaces size, format and mip flag together. The short form further down must
    // carry over RGB24 and the single level set here.
    EXPECT_TRUE(managed->Resize(8, 2, engine::TextureFormat::RGB24, false));
    EXPECT_EQ(texture.GetDataWidth(), 8);
    EXPECT_EQ(texture.GetDataHeight(), 2);
    EXPECT_EQ(managed->get_format(), engine::TextureFormat::RGB24);
    EXPECT_EQ(managed->get_mipmapCount(), 1);
    // The short form keeps the format and the mip maps.
    EXPECT_TRUE(managed->Resize(16, 16));
    EXPECT_EQ(managed->get_format(), engine::TextureFormat::RGB24);
    EXPECT_FALSE(texture.HasMipMap());
    EXPECT_EQ(managed->get_width(), 16);

    const struct
    {
        // Kept as a callable so that the resize runs in the loop, while that row's log capture is
        // active.
        std::function<bool()> resize;
        const char* logged;
    } refused[] = {
        {[&] { return managed->Resize(4, 4, engine::TextureFormat::DXT1, false); },
         "Can't resize to a compressed texture format"},
        {[&] { return managed->Resize(10001, 4); }, "Texture has out of range width / height"},
        {[&] { return managed->Resize(-1, 4, engine::TextureFormat::ARGB32, true); },
         "Texture has out of range width / height"},
    };
    for (const auto& c : refused)
    {
        LogCapture log;
        // Unlike the constructor, Resize doesn't raise on bad parameters: it logs the reason and
        // returns false.
        EXPECT_FALSE(c.resize());
        EXPECT_TRUE(log.HasMessageContaining(c.logged)) << c.logged;
    }
}

TEST_F(ManagedTextureTest, BadBlocksArraysAndColoursAreRefusedWithoutChange)
{
    Ref<engine::Texture2D> managed = Canvas(4, 4, engine::TextureFormat::ARGB32, true);
    Texture2D& texture = Native(managed);
    managed->SetPixels(Numbered(16));
    // The first pixel is the witness for the whole table. It is compared after each refused call,
    // so even a write that began before the refusal would show.
    const ColorRGBA32 kept = StoredPixel(texture, 0, 0, 0);
    // A 4 by 4 texture has levels 0 to 2, so 3 is the first bad one. Levels such as -32 and 40
    // must be refused before the size is shifted by them, because shifting an int by a negative or
    // too large amount is undefined. A null array counts as one that is too short. The huge
    // block's 2^30 * 2^30 overflows an int, so its bounds have to be checked before the area is
    // computed.
    const struct
    {
        const char* logged;
        std::function<void()> call;
    } cases[] = {
        {"Array size must be at least width*height", [&] { managed->SetPixels(Numbered(15)); }},
        {"Array size must be at least width*height", [&] { managed->SetPixels(nullptr); }},
        {"Array size must be at least width*height", [&] { managed->SetPixels32(nullptr); }},
        {"Texture rectangle is out of bounds", [&] { managed->SetPixels(3, 3, 2, 2, Numbered(4), 0); }},
        {"Texture rectangle is out of bounds", [&] { managed->SetPixels(-1, 0, 1, 1, Numbered(1), 0); }},
        {"Texture rectangle is out of bounds", [&] { managed->SetPixel(4, 0, engine::Color{}); }},
        {"Width and height must be positive", [&] { managed->SetPixels(0, 0, -1, 2, Numbered(4), 0); }},
        {"Invalid mip level", [&] { managed->SetPixels(Numbered(1), 3); }},
        {"Invalid mip level", [&] { managed->SetPixels(Numbered(16), -32); }},
        {"Invalid mip level", [&] { managed->SetPixels32(ArrayOf<engine::Color32>::New(16), 40); }},
        // Reads refuse the same way and answer an empty array, allocating nothing for a huge block.
        {"Invalid mip level", [&] { EXPECT_EQ(managed->GetPixels(3)->Length(), 0u); }},
        {"Invalid mip level", [&] { EXPECT_EQ(managed->GetPixels32(-1)->Length(), 0u); }},
        {"Texture rectangle is out of bounds",
         [&] { EXPECT_EQ(managed->GetPixels(2, 2, 3, 1)->Length(), 0u); }},
        {"Texture rectangle is out of bounds",
         [&] { EXPECT_EQ(managed->GetPixels(0, 0, 1 << 30, 1 << 30)->Length(), 0u); }},
        {"Width and height must be positive",
         [&] { EXPECT_EQ(managed->GetPixels(0, 0, 0, 4)->Length(), 0u); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.logged);
        LogCapture log;
        // The refusals here are logged and nothing is thrown, so each call returns normally.
        c.call();
        EXPECT_TRUE(log.HasMessageContaining(c.logged));
        EXPECT_EQ(StoredPixel(texture, 0, 0, 0), kept);
    }

    // NaN and out-of-range channels are clamped to bytes, NaN as 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Red NaN and green -5 become 0, blue 7 and infinite alpha become 255. In storage order that
    // is alpha 255, red 0, green 0, blue 255.
    managed->SetPixel(0, 0, engine::Color{nan, -5, 7, std::numeric_limits<float>::infinity()});
    EXPECT_EQ(StoredPixel(texture, 0, 0, 0), ColorRGBA32(255, 0, 0, 255)); // ARGB32: alpha first
}

TEST_F(ManagedTextureTest, CompressedTexturesRefuseWritesAndUnreadableOnesRaise)
{
    Ref<engine::Texture2D> compressed = Canvas(8, 8, engine::TextureFormat::DXT1, false);
    {
        LogCapture log;
        // Writing to a compressed texture logs and returns without raising, once for each of the
        // two calls.
        compressed->SetPixels(Numbered(64));
        compressed->SetPixels32(ArrayOf<engine::Color32>::New(64));
        EXPECT_EQ(log.CountMessagesContaining("Unsupported texture format"), 2u);
    }
    // DXT1 blocks decode for reads: the fresh data holds 0xCD bytes, whatever they decode to.
    EXPECT_EQ(compressed->GetPixels()->Length(), 64u);

    Ref<engine::Texture2D> managed = Canvas(4, 4, engine::TextureFormat::RGBA32, false);
    // Makes the texture unreadable, which the calls below must notice before they look at their
    // own arguments. SetPixels32 with a null array, for example, has to raise and not log a short
    // array.
    managed->Apply(false, true);
    // The list is run twice: first on the unreadable texture and then, after its destruction, on a
    // wrapper with no engine object. The two runs must raise different exceptions.
    const std::vector<std::function<void()>> calls = {
        [&] { managed->GetPixel(0, 0); },
        [&] { managed->GetPixelBilinear(0.5f, 0.5f); },
        [&] { managed->GetPixels(); },
        [&] { managed->GetPixels32(); },
        [&] { managed->SetPixel(0, 0, engine::Color{}); },
        [&] { managed->SetPixels(Numbered(16)); },
        [&] { managed->SetPixels32(nullptr); },
        [&] {
            managed->ReadPixels(engine::Rect{0, 0, 1, 1}, 0, 0);
        },
    };
    for (const auto& call : calls)
    {
        std::string message;
        EXPECT_EQ(ThrownBy(call, &message), "OvrinException");
        EXPECT_EQ(message, kNotReadable);
    }
    LogCapture log;
    // Resize reports an unreadable texture as it reports bad parameters, through the log and a
    // false result.
    EXPECT_FALSE(managed->Resize(8, 8));
    EXPECT_TRUE(log.HasMessageContaining("Texture is not readable."));

    Object::DestroyByInstanceID(Native(managed).GetInstanceID());
    for (const auto& call : calls)
        EXPECT_EQ(ThrownBy(call), "NullReferenceException");
    // These two don't need the pixel data, so they aren't in the list, but they still need a live
    // engine object.
    EXPECT_EQ(ThrownBy([&] { managed->get_format(); }), "NullReferenceException");
    EXPECT_EQ(ThrownBy([&] { managed->set_wrapMode(engine::TextureWrapMode::Clamp); }),
              "NullReferenceException");
}

TEST_F(ManagedTextureTest, ReadPixelsTruncatesTheRectAndHonoursTheScreenPermission)
{
    // Stands in for the graphics device and records the arguments of each read, so the test can
    // see exactly what reaches it.
    ovrintest::ReadbackDevice device;
    device.SetInsideFrame(true);
    GfxDevice* previous = CurrentGfxDevice();
    SetCurrentGfxDevice(&device);
    Ref<engine::Texture2D> managed = Canvas(16, 16, engine::TextureFormat::ARGB32, true);
    Texture2D& texture = Native(managed);

    // Each part of the rectangle is cut toward zero: 0.9 to 0, 10.7 and 10.2 to 10. Rounding would
    // have given 1, 1, 11, 10. The recorded order is source x, y, width, height, then the
    // destination.
    managed->ReadPixels(engine::Rect{0.9f, 0.9f, 10.7f, 10.2f}, 2, 3);
    ASSERT_EQ(device.reads.size(), 1u);
    EXPECT_EQ(device.reads[0], (std::vector<int>{0, 0, 10, 10, 2, 3}));
    // ARGB32 bytes as the device wrote them; the mip chain was rebuilt from them.
    EXPECT_EQ(StoredPixel(texture, 0, 2, 3), ColorRGBA32(255, 0, 0, 7));
    // Fresh texture data is filled with 0xCD. Pixel (1, 1) of level 1 covers columns and rows 2 to
    // 3 of level 0, which the read has partly overwritten, so a value still equal to the fill
    // would mean the levels weren't rebuilt.
    EXPECT_NE(StoredPixel(texture, 1, 1, 1), ColorRGBA32(0xCD, 0xCD, 0xCD, 0xCD));

    // NaN and far rect values do not reach the device as undefined integers.
    {
        // Takes up whatever these two calls log. The check is the unchanged number of reads after
        // the block.
        LogCapture quiet;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        managed->ReadPixels(engine::Rect{nan, -1e30f, 1e30f, nan}, 0, 0);
        managed->ReadPixels(engine::Rect{-1e30f, 0, 4, 4}, 0, 0);
    }
    EXPECT_EQ(device.reads.size(), 1u);
    // A far rectangle moved by the window's origin saturates instead of passing the int's range.
    const auto windowOrigin = GetTextureHooks().windowOrigin;
    // Replaced for a single call and then put back. Moving the window by 64 makes the code add an
    // offset to a coordinate that is already beyond the int range.
    GetTextureHooks().windowOrigin = [](float& x, float& y) { x = 64.0f, y = 0.0f; };
    managed->ReadPixels(engine::Rect{3e9f, 0, 2, 2}, 0, 0);
    GetTextureHooks().windowOrigin = windowOrigin;
    ASSERT_EQ(device.reads.size(), 2u);
    // 3e9 is above 2147483647, so the coordinate has to stop at that limit. Converting the float
    // directly would be undefined.
    EXPECT_EQ(device.reads[1][0], std::numeric_limits<int32_t>::max());

    SetScreenReadAllowed(false);
    std::string message;
    EXPECT_EQ(ThrownBy(
                  [&] {
                      managed->ReadPixels(engine::Rect{0, 0, 1, 1}, 0, 0);
                  },
                  &message),
              "SecurityException");
    // The permission and the current device are shared with other tests, so they are put back
    // before the remaining checks.
    SetScreenReadAllowed(true);
    SetCurrentGfxDevice(previous);
    EXPECT_EQ(message,
              "Reading from the screen is not allowed when you have used a downloaded texture without proper "
              "crossdomain.xml authorization");
    // The count is the same as before the refused call, which shows that the permission is tested
    // before the device is asked to read.
    EXPECT_EQ(device.reads.size(), 2u);
}

TEST_F(ManagedTextureTest, TheWhiteTextureIsTheBuiltInOneEveryTime)
{
    ovrintest::ReadbackDevice device;
    GfxDevice* previous = CurrentGfxDevice();
    SetCurrentGfxDevice(&device);
    // Another test in the same process may have created the built-in textures already. The test
    // works either way, and removes them only if it made them.
    const bool madeHere = Texture2D::GetWhiteTexture() == nullptr;
    if (madeHere)
    {
        EXPECT_EQ(engine::Texture2D::get_whiteTexture().Get(), nullptr); // before rendering is set up
        CreateBuiltinTextures();
    }
    Ref<engine::Texture2D> white = engine::Texture2D::get_whiteTexture();
    ASSERT_NE(white.Get(), nullptr);
    // A second call must give the same wrapper, so scripts can compare the white texture by
    // reference.
    EXPECT_EQ(engine::Texture2D::get_whiteTexture().Get(), white.Get());
    EXPECT_EQ(ScriptingObjectGetNativePointer(ToScriptingObject(white)), Texture2D::GetWhiteTexture());
    EXPECT_EQ(white->get_width(), 4);
    EXPECT_EQ(white->get_format(), engine::TextureFormat::RGBA32);
    EXPECT_TRUE(SameColor(white->GetPixel(3, 3), engine::Color{1, 1, 1, 1}));
    // The textures are destroyed while the device they were created on is still current.
    if (madeHere)
        DestroyBuiltinTextures();
    SetCurrentGfxDevice(previous);
}

TEST_F(ManagedTextureTest, ARenderTextureAnswersItsOwnSize)
{
    // Here the engine object comes first and the wrapper is asked for afterwards, the reverse of
    // the Texture2D tests. Native isn't used, so the ID is noted by hand.
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    m_Objects.push_back(texture->GetInstanceID());
    texture->SetWidth(320);
    texture->SetHeight(200);
    Ref<engine::RenderTexture> managed(static_cast<engine::RenderTexture*>(ToManagedObject(ObjectToScriptingWrapper(texture))));
    ASSERT_NE(managed.Get(), nullptr);
    EXPECT_EQ(managed->get_width(), 320);
    // Through the base, the override answers.
    EXPECT_EQ(Ref<engine::Texture>(managed)->get_height(), 200);
    // The size is read from the engine object on each call and not remembered by the wrapper, so
    // both getters must raise once the object is gone.
    Object::DestroyByInstanceID(texture->GetInstanceID());
    EXPECT_EQ(ThrownBy([&] { managed->get_width(); }), "NullReferenceException");
    EXPECT_EQ(ThrownBy([&] { managed->get_height(); }), "NullReferenceException");
}
}
}
