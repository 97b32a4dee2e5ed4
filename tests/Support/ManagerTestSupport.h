#pragma once
// What the tests of the game managers and the player's managers share: the engine started once per
// process (the executable's StartEngineForTests), a fixture that leaves no manager behind, a
// hand-driven clock, and a little-endian byte builder for fixtures written from the stored layouts.

#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class Object;

namespace ovrintest
{
// Destroys every live manager, so each test starts with empty slots.
void DestroyAllGameManagers();

class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartEngineForTests();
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

// As a load does it: read, consistency check, AfterLoad(1). Fails the test when the read logs or
// reads past the bytes.
void LoadFromBytes(Object& object, const std::vector<uint8_t>& bytes);
// The object's binary form; fails the test when the write does not complete.
std::vector<uint8_t> SaveToBytes(Object& object);
}
