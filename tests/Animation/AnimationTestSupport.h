/*
 * Turns values, blob records and type trees into bytes or text that a test can compare whole.
 * WriteBlob yields the stored bytes of a record, which Word picks apart and the Append helpers
 * extend when a test builds or damages a stream by hand. DumpTypeTree and HexDump give text with
 * fixed line breaks, so ExpectGolden can hold it against a file in the source tree. Words and
 * floats are copied in the byte order of the host.
 */
#pragma once
// Helpers of the animation tests: transfers over memory, byte words, hex dumps, golden files, type-tree dumps.

#include "Runtime/Animation/StateMachine/BlobShapes.h"
#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/BinaryWriteTransfer.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "tests/ObjectModel/SerializeTestSupport.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace animationtest
{
// Transfers of one value over memory (the serialization tests' own).
using serializetest::ReadField;
using serializetest::WriteField;

// A blob record's stored form, any records the pass creates taken from the allocator.
template <class T>
std::vector<uint8_t> WriteBlob(T& value, corvalt::memory::ChainedAllocator& allocator)
{
    // WriteField takes no allocator, so the scope hands it to the transfer and has to stay alive
    // until the write returns.
    corvalt::BlobTransferScope scope(&allocator, 0, "test");
    return WriteField(value);
}

inline std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> bytes;
    for (int v : values)
        bytes.push_back(uint8_t(v));
    return bytes;
}

// Does no bounds check: offset + 4 must not exceed the size of the vector.
inline uint32_t Word(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t word = 0;
    std::memcpy(&word, bytes.data() + offset, 4);
    return word;
}

inline void AppendWord(std::vector<uint8_t>& bytes, uint32_t word)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&word);
    bytes.insert(bytes.end(), p, p + 4);
}

inline void AppendFloat(std::vector<uint8_t>& bytes, float value)
{
    uint32_t word;
    std::memcpy(&word, &value, 4);
    AppendWord(bytes, word);
}

inline std::string DumpTypeTree(const TypeTreeNode& node, int depth = 0)
{
    std::string line(size_t(depth) * 2, ' ');
    line += node.m_Name + " : " + node.m_Type + " size " + std::to_string(node.m_ByteSize) + " flags 0x" +
            [&] {
                char hex[16];
                std::snprintf(hex, sizeof hex, "%x", node.m_MetaFlags);
                return std::string(hex);
            }() +
            " version " + std::to_string(node.m_Version) + (node.m_IsArray ? " array" : "") + "\n";
    // Children follow their parent two spaces deeper, so the nesting shows in the indentation
    // alone.
    for (const TypeTreeNode& child : node.m_Children)
        line += DumpTypeTree(child, depth + 1);
    return line;
}

// Compares with a checked-in file under tests/Animation/golden; OVRIN_WRITE_GOLDEN=1 rewrites it
// (read it against the format before committing).
inline void ExpectGolden(const std::string& name, const std::string& content)
{
    const std::string path = ovrintest::SourceDir() + "/tests/Animation/golden/" + name;
    // A set variable counts whatever its value. The temporary stream closes at the end of the
    // statement, so the read below already sees the new content and the comparison passes.
    if (std::getenv("OVRIN_WRITE_GOLDEN") != nullptr)
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    std::ifstream golden(path, std::ios::binary);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(golden.good()) << path;
    const std::string expected((std::istreambuf_iterator<char>(golden)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, expected) << name;
}

inline std::string HexDump(const std::vector<uint8_t>& bytes)
{
    std::string text;
    char hex[4];
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        text += hex;
        // Seventeen bytes give one line of sixteen and a second line of one; an empty vector gives
        // an empty string.
        text += (i % 16 == 15 || i + 1 == bytes.size()) ? "\n" : " ";
    }
    return text;
}
} // namespace animationtest
