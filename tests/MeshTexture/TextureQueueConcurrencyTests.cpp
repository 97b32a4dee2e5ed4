// Textures the loading thread queues upload on the main thread: at most 524288 queued bytes upload
// with the queue free for the loading thread, more keep it held; a thread queueing while the main
// thread integrates loses none.

#include "tests/MeshTexture/TextureTestSupport.h"

#include <atomic>
#include <thread>
#include <vector>

namespace texturetest
{
namespace
{
using TextureQueueConcurrency = TextureTest;

TEST_F(TextureQueueConcurrency, QueueIsHeldThroughUploadsOnlyPastTheThreshold)
{
    for (int extra : {0, 1})
    {
        // 256x512 RGBA32 is 524288 bytes; the second texture adds `extra` bytes.
        Texture2D* large = NewTexture(256, 512, kTexFormatRGBA32);
        Texture2D* small = NewTexture(1, 1, kTexFormatAlpha8);
        if (extra == 0)
            small->InitTexture(0, 1, kTexFormatAlpha8, 0, 1, 0);
        std::vector<bool> heldDuringUpload;
        device.onUpload = [&]
        {
            bool held = false;
            std::thread loader([&] { held = Texture2D::IsLoadedTextureQueueHeldElsewhere(); });
            loader.join();
            heldDuringUpload.push_back(held);
        };
        large->AfterLoadThreaded();
        small->AfterLoadThreaded();
        Texture2D::IntegrateLoadedTextures();
        device.onUpload = nullptr;
        // A texture of width 0 has nothing to upload.
        EXPECT_EQ(heldDuringUpload, std::vector<bool>(size_t(1 + extra), extra == 1)) << extra;
        bool heldAfter = true;
        std::thread loader([&] { heldAfter = Texture2D::IsLoadedTextureQueueHeldElsewhere(); });
        loader.join();
        EXPECT_FALSE(heldAfter);
    }
}

TEST_F(TextureQueueConcurrency, TexturesQueuedWhileIntegratingAllUpload)
{
    const int count = 64;
    std::vector<Texture2D*> textures;
    for (int i = 0; i < count; ++i)
        textures.push_back(NewTexture(4, 4 + i % 3));
    std::atomic<bool> queuedAll{false};
    std::thread loader(
        [&]
        {
            for (Texture2D* texture : textures)
                texture->AfterLoadThreaded();
            queuedAll.store(true);
        });
    while (!queuedAll.load())
        Texture2D::IntegrateLoadedTextures();
    loader.join();
    Texture2D::IntegrateLoadedTextures();
    EXPECT_EQ(device.uploads.size(), size_t(count));
    for (Texture2D* texture : textures)
        EXPECT_TRUE(texture->IsUploaded());
}
}
}
