/*
 * Checks that a null default texture still creates the cursor record, with no default and texture
 * ID 0, and that a reset removes the record again.
 */
#include "Runtime/ObjectModel/BaseClasses/CursorRecord.h"

#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>

namespace
{
TEST(CursorRecordTest, ANullTextureOnlyMakesTheRecord)
{
    ovrintest::StartEngineForTests();
    ResetCursorRecord();
    EXPECT_EQ(PeekCursorRecord(), nullptr);
    SetDefaultCursorTexture(nullptr, 3.0f, 4.0f);
    ASSERT_NE(PeekCursorRecord(), nullptr);
    EXPECT_FALSE(PeekCursorRecord()->hasDefault);
    EXPECT_EQ(PeekCursorRecord()->current.textureInstanceID, 0);
    ResetCursorRecord();
    EXPECT_EQ(PeekCursorRecord(), nullptr);
}
}
