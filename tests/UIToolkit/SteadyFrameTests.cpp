// A frame of 500 images or 500 texts allocates nothing once warm, unchanged or with one recoloured,
// nor does a still frame of the event system over 1,000 graphics: counted in the managed heap's
// total and, in this build without the sanitizer's hooks, by interposing malloc in this test
// program.

#include "Managed/UI/EventSystems/EventSystem.tav.h"
#include "Managed/UI/EventSystems/GraphicRaycaster.tav.h"
#include "Managed/UI/EventSystems/StandaloneInputModule.tav.h"
#include "Managed/UI/Graphics/Image.tav.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "Runtime/UICanvas/Canvas.h"
#include "tests/UIToolkit/TextTestFixture.h"

#include <gc/gc.h>

#include <atomic>
#include <cstddef>
#include <string>

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);

namespace
{
std::atomic<bool> s_Counting{false};
std::atomic<int> s_Allocations{0};

void Count()
{
    if (s_Counting.load(std::memory_order_relaxed))
        s_Allocations.fetch_add(1, std::memory_order_relaxed);
}
}

// Every allocation of the program passes here; counted only inside a measured frame.
extern "C" void* malloc(size_t size)
{
    Count();
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size)
{
    Count();
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, size_t size)
{
    Count();
    return __libc_realloc(block, size);
}

namespace uitest
{
namespace
{
using SteadyFrameTest = TextTest;

// Counts this program's allocations and the managed heap's growth over one frame.
struct FrameAllocations
{
    int native = 0;
    size_t managed = 0;
};
template <class Work>
FrameAllocations MeasureFrame(Work work)
{
    const size_t managedBefore = GC_get_total_bytes();
    s_Allocations = 0;
    s_Counting = true;
    work();
    s_Counting = false;
    return FrameAllocations{s_Allocations.load(), GC_get_total_bytes() - managedBefore};
}
FrameAllocations MeasureFrame()
{
    return MeasureFrame([] { engine::Canvas::SendWillRenderCanvases(); });
}

TEST_F(SteadyFrameTest, AFrameOfFiveHundredImagesAllocatesNothingOnceWarm)
{
    Ref<engine::GameObject> root = MakeObject("canvas");
    Add<engine::Canvas>(root.Get());
    Ref<engine::Sprite> sprite = MakeSprite(40, 40, Vector4f(10, 10, 10, 10));
    auto images = tavrec::vm::ArrayOf<Ref<ui::Image>>::New(500);
    for (int i = 0; i < 500; ++i)
    {
        Ref<ui::Image> image = MakeGraphicOf<ui::Image>("image", root.Get(), 30, 30);
        image->set_sprite(sprite);
        image->set_type(ui::Image::ImageType::Sliced);
        images->Set(i, image);
    }
    Frame();
    images->Get(7)->set_color(engine::Color{1, 0, 0, 1});
    Frame();

    // The counter sees what this program allocates.
    s_Allocations = 0;
    s_Counting = true;
    volatile void* block = malloc(64);
    s_Counting = false;
    free(const_cast<void*>(block));
    ASSERT_EQ(s_Allocations.load(), 1);

    const struct
    {
        const char* frame;
        int recoloured; // -1: none
    } cases[] = {{"unchanged", -1}, {"one image recoloured", 7}};
    for (const auto& c : cases)
    {
        if (c.recoloured >= 0)
            images->Get(c.recoloured)->set_color(engine::Color{0, c.recoloured % 2 == 0 ? 1.0f : 0.5f, 0, 1});
        const FrameAllocations made = MeasureFrame();
        EXPECT_EQ(made.native, 0) << c.frame;
        EXPECT_EQ(made.managed, 0u) << c.frame;
    }
    EXPECT_EQ(RendererOf(images->Get(7).Get()).GetVertexCount(), 36);
}

// A list of 500 labels of a dynamic font: the glyphs are in the font texture after the first frames,
// and an unchanged or recoloured label generates nothing new that needs memory.
TEST_F(SteadyFrameTest, AFrameOfFiveHundredTextsAllocatesNothingOnceWarm)
{
    Ref<engine::GameObject> root = MakeObject("canvas");
    Add<engine::Canvas>(root.Get());
    Ref<engine::Font> font = MakeDynamicFont();
    auto texts = tavrec::vm::ArrayOf<Ref<TextProbe>>::New(500);
    for (int i = 0; i < 500; ++i)
    {
        const std::string label = "Row " + std::to_string(i) + ": sword of the dawn";
        Ref<TextProbe> text = MakeText(font.Get(), label.c_str(), root.Get(), 200, 20);
        text->get_rectTransform()->set_anchoredPosition(engine::Vector2{0, -20.0f * static_cast<float>(i)});
        texts->Set(i, text);
    }
    for (int frame = 0; frame < 3; ++frame)
    {
        texts->Get(7)->set_color(engine::Color{1, frame % 2 == 0 ? 0.5f : 1.0f, 0, 1});
        Frame();
    }
    const struct
    {
        const char* frame;
        int recoloured; // -1: none
    } cases[] = {{"unchanged", -1}, {"one text recoloured", 7}, {"unchanged again", -1}};
    for (const auto& c : cases)
    {
        if (c.recoloured >= 0)
            texts->Get(c.recoloured)->set_color(engine::Color{0, 0.25f, 0, 1});
        const FrameAllocations made = MeasureFrame();
        EXPECT_EQ(made.native, 0) << c.frame;
        EXPECT_EQ(made.managed, 0u) << c.frame;
    }
    EXPECT_GT(RendererOf(texts->Get(7).Get()).GetVertexCount(), 0);
}

// The mouse resting over 1,000 graphics of an overlay canvas: each frame the standalone module
// raycasts all of them and sorts the hits, and sends nothing.
TEST_F(SteadyFrameTest, AStillFrameOfTheEventSystemOverAThousandGraphicsAllocatesNothing)
{
    ReleaseScreenManager();
    InitScreenManager(std::make_unique<ScreenManager>());
    GetScreenManager()->SetScreenSize(800, 600);
    InputManager* input = CreateObjectFromCode<InputManager>();
    SetGameManagerSlot(kInputManagerSlot, input);
    input->SetMousePosition(Vector2f(390, 300));

    Ref<engine::GameObject> root = MakeObject("canvas");
    Ref<engine::RectTransform> rect = Add<engine::RectTransform>(root.Get());
    Ref<engine::Canvas> canvas = Add<engine::Canvas>(root.Get());
    rect->set_pivot(engine::Vector2{0, 0});
    rect->set_sizeDelta(engine::Vector2{800, 600});
    Add<ui::GraphicRaycaster>(root.Get());
    for (int i = 0; i < 1000; ++i)
    {
        Ref<PlainGraphic> graphic = MakeGraphicOf<PlainGraphic>("graphic", root.Get(), 40.0f + float(i % 50), 40, engine::Vector2{0.5f, 0.5f});
        graphic->get_rectTransform()->set_anchoredPosition(engine::Vector2{400.0f + float(i % 7), 300.0f - float(i % 5)});
    }
    Ref<engine::GameObject> host = MakeObject("EventSystem");
    Ref<engine::eventsystems::EventSystem> system = Add<engine::eventsystems::EventSystem>(host.Get());
    Add<engine::eventsystems::StandaloneInputModule>(host.Get())->set_allowActivationOnMobileDevice(true);
    Frame();
    Native<::Canvas>(canvas.Get())->Prepare();
    // Warm: the module becomes current, its records are made, the mouse moves onto the graphics
    // and the hit lists reach their size.
    for (int frame = 0; frame < 4; ++frame)
    {
        if (frame == 2)
            input->SetMousePosition(Vector2f(400, 300));
        system->Update();
        input->InputEndFrame();
    }
    EXPECT_TRUE(system->IsPointerOverGameObject());
    for (const char* frame : {"still", "still again"})
    {
        const FrameAllocations made = MeasureFrame([&] {
            system->Update();
            input->InputEndFrame();
        });
        EXPECT_EQ(made.native, 0) << frame;
        EXPECT_EQ(made.managed, 0u) << frame;
    }
    system->set_enabled(false);
    SetGameManagerSlot(kInputManagerSlot, nullptr);
    ::Object::DeleteObject(input);
    ReleaseScreenManager();
}
}
}
