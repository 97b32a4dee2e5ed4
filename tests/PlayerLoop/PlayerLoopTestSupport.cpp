/*
 * Backs the player-loop tests with a one-time engine start, manager cleanup, a clock moved by hand
 * and in-memory loading and saving of objects. ManualClock points the monotonic clock at a tick
 * count that outlives it, so time carries on from one test to the next. Bytes built with
 * ByteFixture's chained calls go to LoadFromBytes.
 */
#include "tests/PlayerLoop/PlayerLoopTestSupport.h"

#include "Platform/System/MonotonicClock.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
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

void StartPlayerLoopEngine()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    InitEngineRuntimeOnce();
    CreatePersistentManager();
    InitializeEngine();
}

void DestroyAllGameManagers()
{
    // The pointers are gathered first, so deleting does not disturb the search.
    std::vector<Object*> managers;
    Object::FindObjectsOfClassID(GameManager::kClassID, &managers, false);
    for (Object* manager : managers)
        Object::DeleteObject(manager);
}

ManualClock::ManualClock()
{
    SetMonotonicTickSource(&ReadManualTicks);
}

ManualClock::~ManualClock()
{
    SetMonotonicTickSource(nullptr);
}

void ManualClock::Advance(double seconds)
{
    // One tick is a nanosecond, and the half rounds to the nearest: 0.000003 seconds gives 3000
    // even if the product falls just below it. Seconds must not be negative.
    s_ManualTicks += static_cast<uint64_t>(seconds * 1e9 + 0.5);
}

ByteFixture& ByteFixture::Int(int32_t value)
{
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
    // One byte without padding; call Align where the layout pads after it.
    m_Bytes.push_back(value ? 1 : 0);
    return *this;
}

ByteFixture& ByteFixture::String(const std::string& text)
{
    // The length leaves out the padding: "abcde" at an aligned start takes 4 + 5 + 3 = 12 bytes.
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
    LogCapture capture;
    ReadObjectFromBuffer(object, bytes, 0);
    EXPECT_EQ(capture.EntryCount(), 0u) << "the read logged";
    object.CheckConsistency();
    object.AfterLoad(1);
}

std::vector<uint8_t> SaveToBytes(Object& object)
{
    std::vector<uint8_t> bytes;
    WriteObjectToBuffer(object, bytes, 0);
    return bytes;
}
}
