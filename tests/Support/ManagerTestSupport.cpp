/*
 * Gives manager tests a known starting state, a clock they move by hand, and a way to pass an
 * object through its binary form. ByteFixture builds the bytes a test expects, LoadFromBytes reads
 * them into an object, and SaveToBytes writes an object back out for comparison.
 */
#include "tests/Support/ManagerTestSupport.h"

#include "Platform/System/MonotonicClock.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/BinaryWriteTransfer.h"
#include "Runtime/ObjectModel/Serialize/CacherRead.h"
#include "Runtime/ObjectModel/Serialize/CacherWrite.h"
#include "tests/Support/LogCapture.h"

#include <cstring>

namespace ovrintest
{
namespace
{
// Starts well away from 0 so that differences from the origin are not exact by accident.
uint64_t s_ManualTicks = 1000000000000ull;
uint64_t ReadManualTicks()
{
    return s_ManualTicks;
}
}

void DestroyAllGameManagers()
{
    // The list is complete before the first deletion, so the search never runs over objects being
    // destroyed.
    std::vector<Object*> managers;
    Object::FindObjectsOfClassID(GameManager::kClassID, &managers, false);
    for (Object* manager : managers)
        Object::DeleteObject(manager);
}

ManualClock::ManualClock()
{
    // The tick count is shared and not reset, so a later ManualClock goes on from where the last
    // one stopped.
    SetMonotonicTickSource(&ReadManualTicks);
}

ManualClock::~ManualClock()
{
    SetMonotonicTickSource(nullptr);
}

void ManualClock::Advance(double seconds)
{
    // A tick is a nanosecond here, rounded to the nearest: 0.1 seconds adds 100000000. Seconds
    // must not be negative.
    s_ManualTicks += static_cast<uint64_t>(seconds * 1e9 + 0.5);
}

ByteFixture& ByteFixture::Int(int32_t value)
{
    // Lowest byte first: 258 is stored as 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        m_Bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
    return *this;
}

ByteFixture& ByteFixture::Float(float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return Int(bits);
}

ByteFixture& ByteFixture::Bool(bool value)
{
    // One byte without padding; call Align when the layout pads after it.
    m_Bytes.push_back(value ? 1 : 0);
    return *this;
}

ByteFixture& ByteFixture::String(const std::string& text)
{
    // "abcde" takes 12 bytes: 4 for the length, 5 of text and 3 zeros.
    Int(static_cast<int32_t>(text.size()));
    m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
    return Align();
}

ByteFixture& ByteFixture::Align()
{
    while (m_Bytes.size() % 4 != 0)
        m_Bytes.push_back(0);
    return *this;
}

void LoadFromBytes(Object& object, const std::vector<uint8_t>& bytes)
{
    // Only one capture can be active, so the caller must not hold its own.
    LogCapture capture;
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    BinaryReadTransfer transfer(0);
    CachedReader& reader = transfer.GetCachedReader();
    reader.InitRead(cacher, 0, bytes.size());
    object.VirtualTransfer(transfer);
    EXPECT_LE(reader.End(), bytes.size()) << "the read went past the bytes";
    // Checked before the consistency check and AfterLoad, so what those log does not fail the
    // test.
    EXPECT_EQ(capture.EntryCount(), 0u) << "the read logged";
    object.CheckConsistency();
    object.AfterLoad(1);
}

std::vector<uint8_t> SaveToBytes(Object& object)
{
    std::vector<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer(0);
    CachedWriter& writer = transfer.GetCachedWriter();
    writer.InitWrite(cacher);
    object.VirtualTransfer(transfer);
    const size_t position = writer.GetPosition();
    EXPECT_TRUE(writer.CompleteWriting()) << "the write did not complete";
    EXPECT_EQ(position, bytes.size());
    return bytes;
}
}
