#include "tests/Shell/ShellTestSupport.h"

#include "Classes/Ovrin/MetalHelper.h"
#include "Classes/OvrinAppController.h"
#include "Platform/Metal/MetalRuntime.h"
#include "Runtime/IOSPlatform/MetalBridge.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
using Calls = std::vector<std::string>;

// Records every Metal message and every call of the Metal device, in one sequence. Objects are
// named by what made them ("texture3"); reference counts are kept so a test can see that every
// object the surfaces made was given up.
class RecordingMetal : public metal::Runtime
{
public:
    RecordingMetal() { s_Current = this; }
    ~RecordingMetal() override { s_Current = nullptr; }
    static RecordingMetal* Current() { return s_Current; }

    metal::Id Make(const std::string& kind)
    {
        auto object = std::make_unique<Object>();
        object->name = kind + std::to_string(++m_Counts[kind]);
        object->references = 1;
        metal::Id id = object.get();
        m_Objects.push_back(std::move(object));
        return id;
    }
    std::string Name(metal::Id id) const { return id != nullptr ? static_cast<Object*>(id)->name : "nil"; }
    int References(metal::Id id) const { return static_cast<Object*>(id)->references; }
    // Objects made by messages still referenced (the device, layer and the test's own excluded).
    int LiveMadeObjects() const
    {
        int live = 0;
        for (const auto& object : m_Objects)
            if (object->madeByMessage && object->references > 0)
                ++live;
        return live;
    }
    Calls Take()
    {
        Calls taken;
        taken.swap(calls);
        return taken;
    }

    metal::Id LookUpClass(const char* name) override
    {
        if (std::string(name) != "MTLTextureDescriptor")
            return nullptr;
        if (m_DescriptorClass == nullptr)
            m_DescriptorClass = Make("MTLTextureDescriptor");
        return m_DescriptorClass;
    }
    metal::Id CreateSystemDefaultDevice() override { return Make("device"); }
    metal::Id Send(metal::Id receiver, const char* selector, std::initializer_list<metal::Value> arguments) override
    {
        std::ostringstream text;
        text << Name(receiver) << ' ' << selector;
        for (const metal::Value& value : arguments)
        {
            text << ' ';
            switch (value.kind)
            {
            case metal::Value::kInteger: text << value.integer; break;
            case metal::Value::kFloat: text << value.real; break;
            case metal::Value::kObject: text << Name(value.object); break;
            case metal::Value::kText: text << '"' << value.text << '"'; break;
            case metal::Value::kBytes: text << "bytes"; break;
            }
        }
        calls.push_back(text.str());
        const std::string sel = selector;
        const char* kind = sel == "newCommandQueue"                                               ? "queue"
                           : sel == "new"                                                         ? "descriptor"
                           : sel == "texture2DDescriptorWithPixelFormat:width:height:mipmapped:" ? "descriptor"
                           : sel == "newTextureWithDescriptor:"                                   ? "texture"
                           : sel == "nextDrawable"                                                ? "drawable"
                           : sel == "texture"                                                     ? "drawableTexture"
                                                                                                  : nullptr;
        if (sel == "pixelFormat")
            return reinterpret_cast<metal::Id>(static_cast<intptr_t>(kMetalPixelFormatBGRA8Unorm));
        if (kind == nullptr)
            return nullptr;
        if (sel == "nextDrawable" && !drawablesAvailable)
            return nullptr;
        metal::Id made = Make(kind);
        auto* object = static_cast<Object*>(made);
        object->madeByMessage = true;
        // Class-method descriptors, drawables and their textures are autoreleased: not the caller's.
        if (sel == "texture2DDescriptorWithPixelFormat:width:height:mipmapped:" || sel == "nextDrawable" || sel == "texture")
            object->references = 0;
        return made;
    }
    void Retain(metal::Id object) override { ++static_cast<Object*>(object)->references; }
    void Release(metal::Id object) override { --static_cast<Object*>(object)->references; }
    void AddCompletedHandler(metal::Id commandBuffer, std::function<void()> handler) override
    {
        calls.push_back(Name(commandBuffer) + " addCompletedHandler:");
        handlers.push_back(std::move(handler));
    }
    int CreateTextureCache(metal::Id, metal::Id* cache) override
    {
        *cache = nullptr;
        return -6661;
    }

    Calls calls;
    std::vector<std::function<void()>> handlers;
    bool drawablesAvailable = true;

private:
    struct Object
    {
        std::string name;
        int references = 0;
        bool madeByMessage = false;
    };
    static RecordingMetal* s_Current;
    std::vector<std::unique_ptr<Object>> m_Objects;
    std::map<std::string, int> m_Counts;
    metal::Id m_DescriptorClass = nullptr;
};
RecordingMetal* RecordingMetal::s_Current = nullptr;

// The Metal device's side, recorded into the same sequence.
std::string Describe(const RenderSurfaceMetal* record)
{
    if (record == nullptr)
        return "null";
    RecordingMetal* metal = RecordingMetal::Current();
    std::ostringstream text;
    text << (record->isColor ? "colour(" : "depth(") << metal->Name(record->texture);
    if (record->resolveTexture != nullptr)
        text << "->" << metal->Name(record->resolveTexture);
    text << ' ' << record->width << 'x' << record->height << ')';
    return text.str();
}

metal::Id s_CommandBuffer = nullptr;
std::vector<int> s_CompletedFrames;

void InstallRecordingDevice()
{
    MetalDeviceHooks& hooks = GetMetalDeviceHooks();
    hooks.beginFrame = [](RenderSurfaceMetal* color, RenderSurfaceMetal* depth, int32_t frame) {
        if (s_CommandBuffer == nullptr)
            s_CommandBuffer = RecordingMetal::Current()->Make("commandBuffer");
        RecordingMetal::Current()->calls.push_back("device beginFrame " + Describe(color) + ' ' + Describe(depth) + ' ' + std::to_string(frame));
    };
    hooks.takeCommandBuffer = []() -> metal::Id {
        RecordingMetal::Current()->calls.push_back("device takeCommandBuffer");
        metal::Id taken = s_CommandBuffer;
        s_CommandBuffer = nullptr;
        return taken;
    };
    hooks.currentCommandBuffer = []() -> metal::Id { return s_CommandBuffer; };
    hooks.frameCompleted = [](int32_t frame) { s_CompletedFrames.push_back(frame); };
    hooks.setBackBuffer = [](RenderSurfaceMetal* color, RenderSurfaceMetal* depth) {
        RecordingMetal::Current()->calls.push_back("device setBackBuffer " + Describe(color) + ' ' + Describe(depth));
    };
    hooks.setRenderTargets = [](RenderSurfaceMetal* color, RenderSurfaceMetal* depth) {
        RecordingMetal::Current()->calls.push_back("device setRenderTargets " + Describe(color) + ' ' + Describe(depth));
    };
    hooks.endCurrentEncoder = [] { RecordingMetal::Current()->calls.push_back("device endCurrentEncoder"); };
    hooks.createTextureFromImage = [](int32_t id, metal::Id texture, int32_t flags) {
        RecordingMetal::Current()->calls.push_back("device createTextureFromImage " + std::to_string(id) + ' ' +
                                                   RecordingMetal::Current()->Name(texture) + ' ' + std::to_string(flags));
    };
    hooks.drawBlitQuad = [](int32_t id, float texelX, float texelY, uint32_t width, uint32_t height) {
        std::ostringstream text;
        text << "device drawBlitQuad " << id << ' ' << texelX << ' ' << texelY << ' ' << width << 'x' << height;
        RecordingMetal::Current()->calls.push_back(text.str());
    };
}

struct MetalSurfaceTest : ::testing::Test
{
    void SetUp() override
    {
        metal::SetRuntime(&metal);
        InstallRecordingDevice();
        ResetMetalSurfacesForTests();
        s_CommandBuffer = nullptr;
        s_CompletedFrames.clear();
    }
    void TearDown() override
    {
        DestroyDisplaySurfaceMTL(surface);
        EXPECT_EQ(metal.LiveMadeObjects(), 0) << "every texture, queue and drawable given up";
        GetMetalDeviceHooks() = MetalDeviceHooks{};
        metal::SetRuntime(nullptr);
    }
    // A display surface of the system size 640x480 rendering at the target size.
    void Build(uint32_t targetW, uint32_t targetH, int samples)
    {
        device = metal.Make("device");
        layer = metal.Make("layer");
        surface = CreateDisplaySurfaceMTL(layer, device);
        surface->systemW = 640;
        surface->systemH = 480;
        surface->targetW = targetW;
        surface->targetH = targetH;
        surface->msaaSamples = samples;
        RecreateSystemSurfaceMTL(surface);
        RecreateTargetSurfaceMTL(surface);
        RecreateDepthBufferMTL(surface);
        RecreateEngineBuffersMTL(surface);
        metal.Take();
    }
    // One frame in the order the displays run it.
    Calls Frame()
    {
        PrepareFrameRenderingMTL(surface);
        StartFrameRenderingMTL(surface);
        PreparePresentMTL(surface);
        PresentMTL(surface);
        EndDisplayFrameMTL(surface);
        TeardownFrameRenderingMTL();
        return metal.Take();
    }

    RecordingMetal metal;
    metal::Id device = nullptr;
    metal::Id layer = nullptr;
    OvrinDisplaySurfaceMTL* surface = nullptr;
};

TEST_F(MetalSurfaceTest, ASmallerTargetIsStretchedOntoTheDrawableByTheFinalBlit)
{
    Build(320, 240, 0);
    EXPECT_EQ(metal.Name(surface->targetColorRT), "texture1");
    EXPECT_EQ(surface->targetAAColorRT, nullptr);
    const Calls expected = {
        "device beginFrame colour(texture1 320x240) depth(texture2 320x240) 1",
        "layer1 nextDrawable",
        "drawable1 texture",
        "drawableTexture1 pixelFormat",
        "device setBackBuffer colour(texture1 320x240) depth(texture2 320x240)",
        "device setBackBuffer colour(drawableTexture1 640x480) depth(nil 640x480)",
        "device setRenderTargets colour(drawableTexture1 640x480) depth(nil 640x480)",
        "device createTextureFromImage 1 texture1 0",
        "device drawBlitQuad 1 0.003125 -0.00416667 640x480",
        "device endCurrentEncoder",
        "commandBuffer1 presentDrawable: drawable1",
        "device takeCommandBuffer",
        "commandBuffer1 addCompletedHandler:",
        "commandBuffer1 commit",
    };
    EXPECT_EQ(Frame(), expected);
    EXPECT_EQ(surface->drawable, nullptr);
    EXPECT_EQ(surface->systemColorRB, nullptr);
}

TEST_F(MetalSurfaceTest, AntiAliasingAtTheSystemSizeResolvesStraightIntoTheDrawable)
{
    Build(640, 480, 4);
    EXPECT_EQ(surface->targetColorRT, nullptr);
    EXPECT_EQ(metal.Name(surface->targetAAColorRT), "texture1");
    const Calls expected = {
        "device beginFrame colour(texture1 640x480) depth(texture2 640x480) 1",
        "layer1 nextDrawable",
        "drawable1 texture",
        "texture1 pixelFormat",
        "device setBackBuffer colour(texture1->drawableTexture1 640x480) depth(texture2 640x480)",
        "commandBuffer1 presentDrawable: drawable1",
        "device takeCommandBuffer",
        "commandBuffer1 addCompletedHandler:",
        "commandBuffer1 commit",
    };
    EXPECT_EQ(Frame(), expected);
}

TEST_F(MetalSurfaceTest, TexturesAreMadeWithTheirTypesFormatsAndLabels)
{
    device = metal.Make("device");
    layer = metal.Make("layer");
    surface = CreateDisplaySurfaceMTL(layer, device);
    surface->systemW = 640;
    surface->systemH = 480;
    surface->targetW = 320;
    surface->targetH = 240;
    surface->msaaSamples = 2;
    RecreateSystemSurfaceMTL(surface);
    RecreateTargetSurfaceMTL(surface);
    RecreateDepthBufferMTL(surface);
    const Calls expected = {
        "device1 newCommandQueue",
        "layer1 setPresentsWithTransaction: 0", "layer1 setDrawsAsynchronously: 1", "layer1 setBackgroundColor: 0 0 0 1",
        "layer1 setDevice: device1", "layer1 setPixelFormat: 80", "layer1 setFramebufferOnly: 0",
        "MTLTextureDescriptor1 new", "descriptor1 setTextureType: 2", "descriptor1 setWidth: 320", "descriptor1 setHeight: 240",
        "descriptor1 setDepth: 1", "descriptor1 setPixelFormat: 80", "descriptor1 setArrayLength: 1", "descriptor1 setMipmapLevelCount: 1",
        "device1 newTextureWithDescriptor: descriptor1", "texture1 setLabel: \"targetColorRT\"",
        "MTLTextureDescriptor1 new", "descriptor2 setTextureType: 4", "descriptor2 setWidth: 320", "descriptor2 setHeight: 240",
        "descriptor2 setDepth: 1", "descriptor2 setPixelFormat: 80", "descriptor2 setArrayLength: 1", "descriptor2 setMipmapLevelCount: 1",
        "descriptor2 setSampleCount: 2", "device1 newTextureWithDescriptor: descriptor2", "texture2 setLabel: \"targetAAColorRT\"",
        "MTLTextureDescriptor1 texture2DDescriptorWithPixelFormat:width:height:mipmapped: 252 320 240 0",
        "descriptor3 setTextureType: 4", "descriptor3 setSampleCount: 2", "device1 newTextureWithDescriptor: descriptor3",
        "MTLTextureDescriptor1 texture2DDescriptorWithPixelFormat:width:height:mipmapped: 253 320 240 0",
        "descriptor4 setTextureType: 4", "descriptor4 setSampleCount: 2", "device1 newTextureWithDescriptor: descriptor4",
    };
    EXPECT_EQ(metal.Take(), expected);
    EXPECT_EQ(surface->colorFormat, kMetalPixelFormatBGRA8Unorm);
}

TEST_F(MetalSurfaceTest, CommandBuffersCompletingOutOfOrderReportTheirOwnFrames)
{
    Build(640, 480, 0);
    Frame();
    Frame();
    ASSERT_EQ(metal.handlers.size(), 2u);
    metal.handlers[1]();
    metal.handlers[0]();
    EXPECT_EQ(s_CompletedFrames, (std::vector<int>{2, 1}));
    EXPECT_EQ(CurrentMetalFrameNumber(), 2);
}

TEST_F(MetalSurfaceTest, WithoutADrawableNothingIsPresented)
{
    Build(640, 480, 0);
    metal.drawablesAvailable = false;
    const Calls calls = Frame();
    for (const std::string& call : calls)
        EXPECT_EQ(call.find("presentDrawable:"), std::string::npos) << call;
}

TEST_F(MetalSurfaceTest, ATextureCacheThatCannotBeMadeIsReportedAndPlainTexturesServe)
{
    device = metal.Make("device");
    layer = metal.Make("layer");
    surface = CreateDisplaySurfaceMTL(layer, device);
    surface->systemW = surface->targetW = 640;
    surface->systemH = surface->targetH = 480;
    surface->useCVTextureCache = 1;
    ::testing::internal::CaptureStdout();
    RecreateTargetSurfaceMTL(surface);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error at CVOpenGLESTextureCacheCreate: -6661\n");
    EXPECT_NE(surface->targetColorRT, nullptr);
    EXPECT_EQ(surface->cvTextureCache, nullptr);
}

TEST(MetalAvailability, ThisMachineHasNoMetalAndTheChoiceIsOpenGLES)
{
    EXPECT_FALSE(metal::IsMetalAvailable());
    EXPECT_EQ(metal::LookUpClass("MTLTextureDescriptor"), nullptr);
    ASSERT_TRUE(StartHeadlessGLES());
    ResetShellStateForTests();
    OvrinAppController controller;
    controller.selectRenderingAPI();
    EXPECT_NE(controller.renderingAPI(), apiMetal);
    EXPECT_NE(controller.renderingAPI(), apiNone);
    ResetShellStateForTests();
}
}
}
