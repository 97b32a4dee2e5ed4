// The atlas manager: the loads it starts for the atlases its prefab lacks, finish set once every
// load has ended even when neither copy of an atlas is there, and a second manager.

#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <string>

namespace uikittest
{
namespace
{
using gameui::UIAtlasManager;

class AtlasManagerTest : public ScriptFrameTest
{
protected:
    void TearDown() override
    {
        UIAtlasManager::instance = nullptr;
        ScriptFrameTest::TearDown();
    }
    // Frames until the manager's loads have all ended (the requests finish on the loader's
    // threads), at most a few hundred.
    static bool FinishedWithinFrames(Ref<UIAtlasManager> manager)
    {
        for (int frame = 0; frame < 600 && !manager->finish; ++frame)
            Frame();
        return manager->finish;
    }
};

// This fixture has no bundle folders (the player's paths are not bound here): every load fails
// as a request that cannot be made, the way a missing copy fails in the player.
TEST_F(AtlasManagerTest, APresetAtlasIsNotLoadedAndFailedLoadsStillFinish)
{
    ovrintest::LogCapture log;
    Ref<engine::GameObject> go = MakeObject("Atlases");
    go->SetActive(false);
    Ref<UIAtlasManager> manager = Add<UIAtlasManager>(go);
    Ref<uikit::UIAtlas> preset = MakeAtlas("Heroes", {"hero_1"});
    manager->heroAtlas = preset;
    go->SetActive(true); // Awake starts the loads
    ASSERT_TRUE(FinishedWithinFrames(manager));
    EXPECT_EQ(manager->heroAtlas.Get(), preset.Get());
    EXPECT_EQ(manager->allAtlas->Count(), 0) << "the preset atlas is not the manager's";
    EXPECT_EQ(manager->itemAtlas->Count(), 0);
    for (const char* bundle : {"HeroIcon_bingAtlas", "Item_EqAtlas", "Item_GemAtlas", "Item_OtherAtlas"})
        EXPECT_EQ(log.CountMessagesContaining(std::string("UIAtlasManager: neither copy of ") + bundle), 1u) << bundle;
    EXPECT_EQ(log.CountMessagesContaining("neither copy of HeroIconAtlas"), 0u);
    EXPECT_FALSE(engine::Object::op_Implicit(manager->item_equip)) << "empty: its widgets show the empty atlas";
}

TEST_F(AtlasManagerTest, APrefabWithEveryAtlasIsFinishedAtOnce)
{
    Ref<engine::GameObject> go = MakeObject("Atlases");
    go->SetActive(false);
    Ref<UIAtlasManager> manager = Add<UIAtlasManager>(go);
    Ref<uikit::UIAtlas> atlas = MakeAtlas("All", {"icon"});
    manager->heroAtlas = atlas;
    manager->heroAtlas_bing = atlas;
    manager->item_equip = atlas;
    manager->item_gem = atlas;
    manager->item_other = atlas;
    go->SetActive(true);
    EXPECT_TRUE(manager->finish);
    EXPECT_EQ(manager->allAtlas->Count(), 0);
}

TEST_F(AtlasManagerTest, ASecondManagerIsReportedOnceAndTheLaterWins)
{
    ovrintest::LogCapture log;
    Ref<uikit::UIAtlas> atlas = MakeAtlas("All", {"icon"});
    auto make = [&](const char* name) {
        Ref<engine::GameObject> go = MakeObject(name);
        go->SetActive(false);
        Ref<UIAtlasManager> manager = Add<UIAtlasManager>(go);
        manager->heroAtlas = manager->heroAtlas_bing = manager->item_equip = manager->item_gem = manager->item_other = atlas;
        go->SetActive(true);
        return manager;
    };
    make("First");
    Ref<UIAtlasManager> second = make("Second");
    EXPECT_EQ(log.CountMessagesContaining(" more than one! at GameObject:"), 1u);
    EXPECT_EQ(log.CountMessagesContaining("UIAtlasManager more than one! at GameObject:Second"), 1u);
    EXPECT_EQ(UIAtlasManager::instance.Get(), second.Get());
}
}
}
