#pragma once
// What the player-loop tests share: the engine started once per process with a persistent manager,
// a fixture that leaves no manager behind, a hand-driven clock, and a little-endian byte builder for
// fixtures written from the stored layouts.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class Object;

namespace ovrintest
{
// Runtime, persistent manager and every engine class, with the manager class IDs filled (idempotent).
void StartPlayerLoopEngine();
// Destroys every live manager, so each test starts with empty slots.
void DestroyAllGameManagers();

class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartPlayerLoopEngine();
        DestroyAllGameManagers();
    }
    void TearDown() override { DestroyAllGameManagers(); }
};

// The monotonic clock stands still until a test moves it.
class ManualClock
{
public:
    ManualClock();
    ~ManualClock();
    static void Advance(double seconds);
};

// Appends values as the binary transfer stores them: little-endian, strings as a length, the
// bytes and zero padding to 4.
class ByteFixture
{
public:
    ByteFixture& Int(int32_t value);
    ByteFixture& Float(float value);
    ByteFixture& Bool(bool value);
    ByteFixture& String(const std::string& text);
    ByteFixture& Align();
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

// As a load does it: read, consistency check, AfterLoad(1). Fails the test when the read logs.
void LoadFromBytes(Object& object, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> SaveToBytes(Object& object);
}
