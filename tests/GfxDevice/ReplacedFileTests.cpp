// The shader binary cache and the PNG writer replace their files whole: a write that fails (a disk
// full at its first byte or half way) reports it and leaves the previous good file as it was.

#include "Platform/Graphics/PNGFile.h"
#include "Runtime/GfxDevice/GLES/ProgramBinaryCache.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace ovrintest
{
namespace
{
std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Pixels that compress badly, so that the second file is much larger than the first.
std::vector<uint8_t> NoisyPixels(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    uint32_t state = 12345;
    for (uint8_t& byte : pixels)
        byte = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    return pixels;
}

// Room for the failed write: nothing past the old file's size, or half of the new file.
std::vector<uint64_t> RoomsFor(uint64_t oldSize, uint64_t newSize)
{
    return {0, oldSize, oldSize + (newSize - oldSize) / 2};
}
}

TEST(ReplacedFileTest, AFailedProgramBinaryWriteKeepsTheCachedBinary)
{
    TemporaryFolder folder;
    const std::string path = folder.File("cached-program");
    const std::vector<uint8_t> first(64, 0x11);
    ASSERT_TRUE(WriteProgramBinaryCacheFile(path, 0x8741, first.data(), first.size()));
    const std::vector<uint8_t> good = FileBytes(path);
    ASSERT_EQ(good.size(), 4 + first.size());

    const std::vector<uint8_t> second(4096, 0x22);
    for (uint64_t room : RoomsFor(good.size(), 4 + second.size()))
    {
        {
            FileSizeLimit limit(room);
            EXPECT_FALSE(WriteProgramBinaryCacheFile(path, 0x8741, second.data(), second.size())) << room;
        }
        EXPECT_EQ(FileBytes(path), good) << room;
    }
    ASSERT_TRUE(WriteProgramBinaryCacheFile(path, 0x8741, second.data(), second.size()));
    EXPECT_EQ(FileBytes(path).size(), 4 + second.size());
}

TEST(ReplacedFileTest, AFailedPNGWriteKeepsThePreviousImage)
{
    TemporaryFolder folder;
    const std::string path = folder.File("shot.png");
    std::string error;
    const std::vector<uint8_t> flat(16 * 16 * 4, 0x80);
    ASSERT_TRUE(WritePNGFile(path, 16, 16, flat, error)) << error;
    const std::vector<uint8_t> good = FileBytes(path);

    const std::vector<uint8_t> noisy = NoisyPixels(64, 64);
    for (uint64_t room : RoomsFor(good.size(), noisy.size()))
    {
        error.clear();
        {
            FileSizeLimit limit(room);
            EXPECT_FALSE(WritePNGFile(path, 64, 64, noisy, error)) << room;
        }
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(FileBytes(path), good) << room;
    }
    int width = 0, height = 0;
    std::vector<uint8_t> read;
    ASSERT_TRUE(ReadPNGFile(path, width, height, read, error)) << error;
    EXPECT_EQ(width, 16);
    EXPECT_EQ(read, flat);
}
}
