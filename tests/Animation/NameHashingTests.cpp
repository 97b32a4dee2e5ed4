/*
 * Checks name hashes against zlib's CRC-32, both for whole strings and for paths built one
 * component at a time.
 */
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/StateMachine/NameHashing.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

namespace
{
uint32_t ZlibCRC(const char* text)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(text), uInt(std::strlen(text))));
}
} // namespace

TEST(NameHashing, EmptyAndNullNamesHashToZero)
{
    EXPECT_EQ(Animator::StringToHash(""), 0u);
    EXPECT_EQ(Animator::StringToHash(static_cast<const char*>(nullptr)), 0u);
}

// Hashing runs over the bytes of the name, so the accented UTF-8 name counts as five bytes. The
// last expectation is the published CRC-32 check value and does not depend on zlib.
TEST(NameHashing, NamesHashToTheStandardCRC32)
{
    for (const char* name : {"Hips", "Base Layer.Idle", "Spine", "a", "123456789", "\xC3\xA9t\xC3\xA9"})
        EXPECT_EQ(Animator::StringToHash(name), ZlibCRC(name)) << name;
    EXPECT_EQ(Animator::StringToHash("123456789"), 0xCBF43926u);
}

TEST(NameHashing, PathHashesContinueAcrossTheSeparator)
{
    // The running register is what gets passed on to the next append; PathHashOfRegister turns it
    // into a comparable hash without ending the chain, so hips can still be extended after it was
    // checked.
    const uint32_t hips = AppendPathHashCRC32(kEmptyPathHashRegister, "Hips");
    EXPECT_EQ(PathHashOfRegister(hips), ZlibCRC("Hips")) << "a first component has no separator";
    const uint32_t spine = AppendPathHashCRC32(hips, "Spine");
    EXPECT_EQ(PathHashOfRegister(spine), ZlibCRC("Hips/Spine"));
    EXPECT_EQ(PathHashOfRegister(AppendPathHashCRC32(spine, "Chest")), Animator::StringToHash("Hips/Spine/Chest"));
    EXPECT_EQ(PathHashOfRegister(kEmptyPathHashRegister), 0u) << "the empty path is the empty name";
}
