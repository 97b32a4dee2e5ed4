// Cache files of generated outputs: their names, a written file read back, the damaged and hostile
// files a read refuses (before allocating what they ask for), and the write a shown texture skips.

#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceCacheFile.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "tests/Procedural/ProceduralTestFixture.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Writes a small generated output to a cache file, inspects or replaces the bytes on disk, and
// checks what the reader makes of them. The texture supplies the identifier that names the file,
// and Output() supplies the record to write. ReadBytes and WriteBytes reach the file without the
// cache code, so the layout is checked independently of the reader. Records from Output() borrow
// the fixture's pixel buffer, so calling it again resets the pixels that earlier records point to.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The temporary stream closes at the end of this statement, so the bytes are on disk before a
    // test reads the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                   static_cast<std::streamsize>(bytes.size()));
}

class SubstanceCacheFileTest : public ovrintest::ProceduralEngineTest
{
protected:
    ProceduralTexture* MakeTexture(uint32_t base)
    {
        ProceduralTexture* texture = Make<ProceduralTexture>();
        // The base identifier fills the upper 32 bits. The 5 in the lower half must not show up in
        // the file name: base 7 gives "7.cache".
        texture->SetSubstanceTextureUID64(uint64_t{base} << 32 | 5);
        return texture;
    }
    // An 8 x 4 output with its full chain (8x4, 4x2, 2x1, 1x1: 43 pixels) of bytes 0, 1, 2, ...
    ProceduralKit::SubstanceTextureData Output()
    {
        // 32 + 8 + 2 + 1 pixels of four bytes make 172 bytes, so the values 0 to 171 fit a byte
        // without wrapping.
        m_Pixels.resize(43 * 4);
        for (size_t i = 0; i < m_Pixels.size(); ++i)
            m_Pixels[i] = uint8_t(i);
        ProceduralKit::SubstanceTextureData data;
        data.pixels = m_Pixels.data();
        // A mip count of 0 stands for the full chain here, not for an output without levels.
        data.width = 8, data.height = 4, data.mipCount = 0, data.channelsOrder = 9;
        return data;
    }
    ovrintest::TemporaryFolder m_Folder;
    std::vector<uint8_t> m_Pixels;
};

TEST_F(SubstanceCacheFileTest, FilesAreNamedByTheUnsignedBaseIdentifier)
{
    // 3000000000 is above the largest signed 32-bit value, so a signed conversion would put a
    // negative number in the name.
    EXPECT_EQ(SubstanceCacheFileName(3000000000u), "3000000000.cache");
    EXPECT_EQ(SubstanceCacheFileName(0), "0.cache");
    ProceduralTexture* texture = MakeTexture(3000000000u);
    ASSERT_TRUE(WriteSubstanceCacheFile(m_Folder.Path(), *texture, Output()));
    // ReadBytes gives an empty vector for a file that cannot be opened, so this also proves the
    // file exists under that name.
    EXPECT_FALSE(ReadBytes(m_Folder.File("3000000000.cache")).empty());
}

TEST_F(SubstanceCacheFileTest, AWrittenOutputReadsBack)
{
    ProceduralTexture* texture = MakeTexture(7);
    ASSERT_TRUE(WriteSubstanceCacheFile(m_Folder.Path(), *texture, Output()));
    const std::vector<uint8_t> bytes = ReadBytes(m_Folder.File("7.cache"));
    ASSERT_EQ(bytes.size(), 16u + 43 * 4);
    // The header is little-endian: width 8 at offset 4, height 4 at offset 6, channel order 9 at
    // offset 9, mip count 0 at offset 10 and the data size 172 at offset 12.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16),
              (std::vector<uint8_t>{0, 0, 0, 0, 8, 0, 4, 0, 0, 9, 0, 0, 172, 0, 0, 0}));
    ProceduralKit::SubstanceTextureData read;
    ASSERT_TRUE(ReadSubstanceCacheFile(m_Folder.Path(), *texture, read));
    EXPECT_EQ(read.width, 8);
    EXPECT_EQ(read.height, 4);
    EXPECT_EQ(read.mipCount, 0);
    EXPECT_EQ(read.channelsOrder, 9);
    ASSERT_NE(read.pixels, nullptr);
    EXPECT_EQ(std::memcmp(read.pixels, m_Pixels.data(), m_Pixels.size()), 0);
    // A successful read hands its pixel block to the caller, who gives it back through the
    // system's own free function.
    SubstanceSystem::OnFree(read.pixels);
}

TEST_F(SubstanceCacheFileTest, DamagedOrHostileFilesAreFailedReads)
{
    ProceduralTexture* texture = MakeTexture(7);
    ASSERT_TRUE(WriteSubstanceCacheFile(m_Folder.Path(), *texture, Output()));
    const std::vector<uint8_t> good = ReadBytes(m_Folder.File("7.cache"));
    // Each patch goes into a fresh copy of the good file, so a case differs from it only in the
    // patched bytes. Offset plus patch must stay within the file.
    auto with = [&](size_t offset, std::vector<uint8_t> patch) {
        std::vector<uint8_t> bytes = good;
        std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        return bytes;
    };
    // The sizes must agree with each other and with the file's length. A width of {0, 16} is 4096,
    // far more than 172 bytes hold; one 8 x 4 level needs only 128 bytes; and the size has four
    // levels, not five. Adding the 16-byte header to 0xFFFFFFFF in 32 bits would wrap to 15.
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"a byte more", [&] { auto bytes = good; bytes.push_back(0); return bytes; }()},
        {"size asks for 4 GiB", with(12, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"record wider than the data", with(4, {0, 16})},
        {"single level for a full-chain size", with(10, {1})},
        {"more levels than the size has", with(10, {5})},
        {"no width", with(4, {0, 0})},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 16)},
        {"shorter than a header", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
        {"empty", {}},
    };
    for (const auto& [name, bytes] : cases)
    {
        WriteBytes(m_Folder.File("7.cache"), bytes);
        ProceduralKit::SubstanceTextureData read;
        // A marker value: a failed read must leave the caller's record as it was.
        read.width = 77;
        EXPECT_FALSE(ReadSubstanceCacheFile(m_Folder.Path(), *texture, read)) << name;
        EXPECT_EQ(read.width, 77) << name;
        EXPECT_EQ(read.pixels, nullptr) << name;
    }
    ProceduralKit::SubstanceTextureData read;
    EXPECT_FALSE(ReadSubstanceCacheFile(m_Folder.Path(), *MakeTexture(8), read)); // no file
}

TEST_F(SubstanceCacheFileTest, AShownTextureKeepsTheFileItHas)
{
    ProceduralTexture* texture = MakeTexture(7);
    ASSERT_TRUE(WriteSubstanceCacheFile(m_Folder.Path(), *texture, Output()));
    const std::vector<uint8_t> before = ReadBytes(m_Folder.File("7.cache"));
    texture->UploadGeneratedData(Output()); // now showing generated pixels
    ASSERT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadGenerated);
    m_Pixels.assign(m_Pixels.size(), 0xAB);
    ProceduralKit::SubstanceTextureData changed = Output();
    // Output() has just refilled the shared buffer with 0, 1, 2, ..., so the new bytes are set
    // after it; the record sees them through its pointer.
    std::fill(m_Pixels.begin(), m_Pixels.end(), uint8_t(0xAB));
    // Skipping the write counts as success, so only the comparison of the bytes shows that the
    // file was left alone.
    EXPECT_TRUE(WriteSubstanceCacheFile(m_Folder.Path(), *texture, changed));
    EXPECT_EQ(ReadBytes(m_Folder.File("7.cache")), before);
    // An output without pixels or size is not written.
    ProceduralKit::SubstanceTextureData empty;
    EXPECT_FALSE(WriteSubstanceCacheFile(m_Folder.Path(), *MakeTexture(9), empty));
}
} // namespace
