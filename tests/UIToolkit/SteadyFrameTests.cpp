// A frame of 500 images allocates nothing once warm, unchanged or with one image recoloured:
// counted in the managed heap's total and, in this build without the sanitizer's hooks, by
// interposing malloc in this test program.

#include "Managed/UI/Graphics/Image.tav.h"
#include "tests/UIToolkit/GraphicTestFixture.h"

#include <gc/gc.h>

#include <atomic>
#include <cstddef>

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
using SteadyFrameTest = GraphicTest;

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
        const size_t managedBefore = GC_get_total_bytes();
        s_Allocations = 0;
        s_Counting = true;
        Frame();
        s_Counting = false;
        EXPECT_EQ(s_Allocations.load(), 0) << c.frame;
        EXPECT_EQ(GC_get_total_bytes(), managedBefore) << c.frame;
    }
    EXPECT_EQ(RendererOf(images->Get(7).Get()).GetVertexCount(), 36);
}
}
}
