#pragma once
// A fixture for font tests: the engine started, fonts made for the test and deleted after it, the
// log captured, and static glyph records made by hand.

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/Text/Font.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace fonttest
{
// A record with distinct values in every stored member.
inline CharacterInfo Record(uint32_t index, float seed, bool flipped = false)
{
    CharacterInfo record;
    record.index = index;
    record.uv = Rectf(seed, seed + 0.25f, seed + 0.5f, -(seed + 0.75f));
    record.vert = Rectf(seed + 1, seed + 2, seed + 3, -(seed + 4));
    record.width = seed + 5;
    record.flipped = flipped;
    return record;
}

class FontTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DeleteObject(object);
    }
    template <class T = Font>
    T* New()
    {
        T* object = CreateObjectFromCode<T>();
        m_Objects.push_back(object);
        return object;
    }
    static std::vector<uint8_t> Write(Font& font, uint32_t options = 0)
    {
        std::vector<uint8_t> bytes;
        WriteObjectToBuffer(font, bytes, options);
        return bytes;
    }
    ovrintest::LogCapture log;

private:
    std::vector<Object*> m_Objects;
};
}
