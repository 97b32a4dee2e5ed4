// The battle background: both grids laid out from their spacing on request, the scenery shift, and
// the decoration effects placed on their layers one pass at a time (a missing prefab skipped and
// logged, an entry whose layer never appears given up after 5 s).

#include "Game/Battle/SceneSprite.tav.h"
#include "Game/Battle/WarScene.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ScriptBindings/ResourceTableHooks.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Support/LogCapture.h"

#include <cmath>
#include <string>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::SceneSprite;
using gamebattle::WarScene;
using gamedata::ConfigsData;
using tavrec::vm::New;

// The instance of the one prefab the resources hold, under "effects/eff_scene/glow".
int32_t s_GlowID = 0;
void GlowInPath(const std::string& path, std::vector<int32_t>& instanceIDs)
{
    if (path == "effects/eff_scene/glow")
        instanceIDs.push_back(s_GlowID);
}

class WarSceneTest : public BattleTest
{
protected:
    Ref<WarScene> Scene()
    {
        Ref<engine::GameObject> go = MakeObject("war scene");
        Ref<WarScene> scene = engine::ComponentAs<WarScene>(go->AddComponent(engine::TypeObjectOf<WarScene>()).Get());
        for (auto cells : {scene->CellLeft, scene->CellRight})
            for (int i = 0; i < 9; ++i)
            {
                Ref<engine::GameObject> marker = MakeObject("cell");
                marker->get_transform()->set_localPosition(engine::Vector3{0, 0, 7});
                cells->Add(marker);
            }
        return scene;
    }

    Ref<SceneSprite> Layer(bool withObject)
    {
        Ref<engine::GameObject> go = MakeObject("layer");
        Ref<SceneSprite> layer = engine::ComponentAs<SceneSprite>(go->AddComponent(engine::TypeObjectOf<SceneSprite>()).Get());
        if (withObject)
            layer->m_Scene = MakeObject("layer quad");
        return layer;
    }

    static Ref<ConfigsData::minEffmap> Entry(const char* name, int layer, int x)
    {
        auto entry = New<ConfigsData::minEffmap>();
        entry->effname = Managed(name);
        entry->maptype = layer;
        entry->X = x;
        entry->Y = 2;
        entry->Z = 3;
        return entry;
    }

    // The coroutine's waits until it ends, at most the count given.
    static int WaitsOf(Ref<tavrec::vm::corlib::IEnumerator> steps, int most)
    {
        int waits = 0;
        while (waits < most && steps->MoveNext())
            ++waits;
        return waits;
    }
};

TEST_F(WarSceneTest, TheGridsAreLaidOutFromTheirSpacingOnRequest)
{
    Ref<WarScene> scene = Scene();
    struct Case
    {
        int side;
        int index; // 3 x column + row
        float x;
        float y;
    };
    const Case cases[] = {{1, 0, 100, 100},  {1, 1, 70, 0},   {1, 2, 40, -100}, {1, 4, -30, 0},   {1, 6, -100, 100},
                          {1, 8, -160, -100}, {2, 0, -100, 100}, {2, 4, 30, 0},   {2, 8, 160, -100}, {2, 2, -40, -100}};
    scene->Is_huanju = true;
    Frame(0.05f);
    EXPECT_FALSE(scene->Is_huanju) << "laid out once";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.side) + ":" + std::to_string(c.index));
        engine::Vector3 at = scene->CellOf(c.side, c.index + 1)->get_transform()->get_localPosition();
        EXPECT_FLOAT_EQ(at.x, c.x);
        EXPECT_FLOAT_EQ(at.y, c.y);
        EXPECT_FLOAT_EQ(at.z, 7.0f) << "its depth kept";
    }
    scene->m_hou = 40;
    scene->OnScenejian();
    scene->OnScenejian();
    EXPECT_FLOAT_EQ(scene->m_pos_qian.x, 1024.0f);
    EXPECT_FLOAT_EQ(scene->m_pos_hou.x, 80.0f);
}

TEST_F(WarSceneTest, DecorationsArePlacedPassByPassThenBothLayersStart)
{
    // A prefab the resources hold: the table answers its path alone.
    Ref<engine::GameObject> glow = MakeObject("glow");
    s_GlowID = static_cast<GameObject*>(ScriptingObjectGetNativePointer(ToScriptingObject(glow.Get())))->GetInstanceID();
    ResourceTableHooks& hooks = GetResourceTableHooks();
    const ResourceTableHooks previous = hooks;
    hooks.resourcesInPath = &GlowInPath;

    struct Case
    {
        const char* name;
        bool layers;
        int entries;      // glow entries, then one missing prefab
        int waits;        // until the coroutine ends
        int placedFront;  // children of the front layer's object
        bool gaveUp;
    };
    const Case cases[] = {
        {"an empty list waits once, then both layers start", true, 0, 1, 0, false},
        {"the first entry after two waits, each next after one more", true, 2, 4, 1, false},
        {"a layer that never appears is given up after 5 s", false, 1, 1 + 500, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<WarScene> scene = Scene();
        scene->start_pos = 3;
        scene->m_SSceneSpriteqian = Layer(c.layers);
        scene->m_SSceneSpritehou = Layer(c.layers);
        auto list = New<tavrec::vm::corlib::List<Ref<ConfigsData::minEffmap>>>();
        for (int i = 0; i < c.entries; ++i)
            list->Add(Entry("glow", i == 0 ? 1 : 2, 10 * (i + 1)));
        if (c.entries > 0 && c.layers)
            list->Add(Entry("missing", 1, 0));
        ovrintest::LogCapture log;
        const int waits = WaitsOf(scene->EFFminEffmap(list), 1000);
        EXPECT_EQ(waits, c.waits);
        EXPECT_EQ(log.HasMessageContaining("glow"), c.gaveUp) << "a prefab found is not logged";
        EXPECT_EQ(scene->m_SSceneSpriteqian->startPos, 3);
        EXPECT_EQ(scene->m_SSceneSpritehou->startPos, 3);
        EXPECT_EQ(log.CountMessagesContaining("has no scene object after 5 s"), c.gaveUp ? 1u : 0u);
        if (c.layers && c.entries > 0)
        {
            EXPECT_TRUE(log.HasMessageContaining("missing")) << "the missing prefab is named";
            Ref<engine::Transform> front = scene->m_SSceneSpriteqian->m_Scene->get_transform();
            ASSERT_EQ(front->get_childCount(), c.placedFront);
            engine::Vector3 at = front->GetChild(0)->get_localPosition();
            EXPECT_FLOAT_EQ(at.x, 10.0f);
            EXPECT_FLOAT_EQ(at.z, 3.0f);
            EXPECT_EQ(scene->m_SSceneSpritehou->m_Scene->get_transform()->get_childCount(), c.entries - 1);
        }
    }
    hooks = previous;
}
}
}
