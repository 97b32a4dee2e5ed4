// The cursor record from the player's settings.

#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/CursorRecord.h"
#include "Runtime/PlayerLoop/Settings/PlayerSettings.h"
#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Loads player settings with a cursor texture and a hot spot, and checks that AfterLoad copies
// both into the cursor record, as the current cursor and as the default one.
TEST(CursorRecordTest, LoadedPlayerSettingsSetTheCurrentAndDefaultCursor)
{
    ovrintest::StartEngineForTests();
    ResetCursorRecord();
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>();
    settings->defaultCursor = PPtr<Texture2D>(texture);
    settings->cursorHotspot = Vector2f(2.0f, 5.0f);
    settings->AfterLoad(0);

    const CursorRecord* record = PeekCursorRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->hasDefault);
    for (const CursorEntry& entry : {record->current, record->defaultCursor})
    {
        EXPECT_EQ(entry.kind, 0);
        EXPECT_EQ(entry.textureInstanceID, texture->GetInstanceID());
        EXPECT_EQ(entry.hotspotX, 2.0f);
        EXPECT_EQ(entry.hotspotY, 5.0f);
    }
    Object::DeleteObject(settings);
    Object::DeleteObject(texture);
    // The record holds the texture by instance ID and outlives this test, so it is cleared lest a
    // later test find the ID of a deleted texture.
    ResetCursorRecord();
}
}
