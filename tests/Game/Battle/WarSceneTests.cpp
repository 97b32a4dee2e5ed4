// The battle background: both grids laid out from their spacing on request, the scenery shift, the
// decoration effects placed on their layers one pass at a time (a missing prefab skipped and
// logged, an entry whose layer never appears given up after 5 s), the layers' quads by map size and
// start section, the scroll between waves and the final blow's darkening through the manager.

#include "Game/Battle/CameraSceneFollow.tav.h"
#include "Game/Battle/SceneSprite.tav.h"
#include "Game/Battle/WarScene.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Rendering/Mesh.h"
#include "Managed/Engine/Rendering/Renderer.h"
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
namespace String = tavrec::vm::String;

// The instance of the one prefab the resources hold, under "effects/eff_scene/glow".
int32_t s_GlowID = 0;
// Any other path leaves the vector empty, which is how the "missing" entry comes out as a prefab
// that cannot be found. The ID is read at call time, so s_GlowID has to be set before a lookup
// runs.
void GlowInPath(const std::string& path, std::vector<int32_t>& instanceIDs)
{
    if (path == "effects/eff_scene/glow")
        instanceIDs.push_back(s_GlowID);
}

// The scenery's tint as a property, so that the material keeps the values set; its one pass a
// shadow caster, which an engine without a device accepts.
constexpr char kTintShader[] = R"(Shader "Test/Tint" {
    Properties { _TintColor ("Tint", Color) = (0.5,0.5,0.5,0.5) }
    SubShader { Pass { Tags { "LightMode" = "ShadowCaster" } } }
})";

// Builds war scenes and layers on top of the battle fixture. Objects made outside MakeObject are
// pushed onto m_Made, so that they go with the test's own.
class WarSceneTest : public BattleTest
{
protected:
    Ref<WarScene> Scene()
    {
        Ref<engine::GameObject> go = MakeObject("war scene");
        Ref<WarScene> scene = engine::ComponentAs<WarScene>(go->AddComponent(engine::TypeObjectOf<WarScene>()).Get());
        // Nine markers a side, one for each cell of a 3 x 3 grid. They start at x 0, y 0, z 7, so
        // a layout that wrote the depth as well as x and y would show.
        for (auto cells : {scene->CellLeft, scene->CellRight})
            for (int i = 0; i < 9; ++i)
            {
                Ref<engine::GameObject> marker = MakeObject("cell");
                marker->get_transform()->set_localPosition(engine::Vector3{0, 0, 7});
                cells->Add(marker);
            }
        return scene;
    }

    // A layer; with its quad built for a wide map of two sections.
    Ref<SceneSprite> Layer(bool withQuad, bool wide = true)
    {
        Ref<engine::GameObject> go = MakeObject("layer");
        Ref<SceneSprite> layer = engine::ComponentAs<SceneSprite>(go->AddComponent(engine::TypeObjectOf<SceneSprite>()).Get());
        // Has to be set before the quad is built, since the size depends on it: with one section a
        // wide layer gets 1024 x 640 and a narrow one 1536 x 256.
        layer->Is_Beforeandafter = wide;
        layer->spriteSheetMaterial = MakeMaterial(kTintShader);
        // Without this step GetObject_Scene gives null, which the tests use both for a layer that
        // never appears and for building with a section count of their own.
        if (withQuad)
            Built(layer, 2);
        return layer;
    }

    // Builds the layer's quad; its object goes with the test's.
    Ref<engine::GameObject> Built(Ref<SceneSprite> layer, int sections)
    {
        layer->CreatBackground(sections);
        Ref<engine::GameObject> quad = layer->GetObject_Scene();
        // A narrow layer of no section makes no object, so null is a valid result here; it is
        // handed back to the caller but not kept for the clean-up.
        if (quad.Get() != nullptr)
            m_Made.push_back(quad.Get());
        return quad;
    }

    // Relative to the layer, so moving the layer itself does not change it. The quad must have
    // been built: the object is used without a check.
    static float QuadX(Ref<SceneSprite> layer) { return layer->GetObject_Scene()->get_transform()->get_localPosition().x; }

    // Reads the colour back from the quad's own renderer, so it shows what the layer would be
    // drawn with. It needs a built quad.
    static engine::Color Tint(Ref<SceneSprite> layer)
    {
        Ref<engine::Renderer> renderer =
            engine::ComponentAs<engine::Renderer>(layer->GetObject_Scene()->GetComponent(engine::TypeObjectOf<engine::Renderer>()).Get());
        return renderer->get_material()->GetColor(Managed("_TintColor"));
    }

    // The layer is 1 for the front and 2 for the back. Y and Z are fixed at 2 and 3, so a placed
    // effect can be told by its X and its depth.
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
        // The coroutine is stepped by hand, so its waits take no real time. The cap keeps one that
        // never ends from hanging the test; a result equal to the cap means it had not been seen
        // to end.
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
    // On side 1, x = 100 - 100 x column - 30 x row and y = 100 - 100 x row. Index 8 is column 2,
    // row 2: x = 100 - 200 - 60 = -160, y = -100. Side 2 has the same y and the opposite x.
    const Case cases[] = {{1, 0, 100, 100},  {1, 1, 70, 0},   {1, 2, 40, -100}, {1, 4, -30, 0},   {1, 6, -100, 100},
                          {1, 8, -160, -100}, {2, 0, -100, 100}, {2, 4, 30, 0},   {2, 8, 160, -100}, {2, 2, -40, -100}};
    // The flag is only a request: the next frame lays the grids out and clears it.
    scene->Is_huanju = true;
    Frame(0.05f);
    EXPECT_FALSE(scene->Is_huanju) << "laid out once";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.side) + ":" + std::to_string(c.index));
        // CellOf counts cells from 1, the table from 0.
        engine::Vector3 at = scene->CellOf(c.side, c.index + 1)->get_transform()->get_localPosition();
        EXPECT_FLOAT_EQ(at.x, c.x);
        EXPECT_FLOAT_EQ(at.y, c.y);
        EXPECT_FLOAT_EQ(at.z, 7.0f) << "its depth kept";
    }
    // Each call moves the front's position by one section of 512 and the back's by m_hou, so two
    // calls give 2 x 512 = 1024 and 2 x 40 = 80.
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
    // The resource table answers with instance IDs, which belong to the native object, so the
    // managed wrapper is followed down to it.
    s_GlowID = static_cast<GameObject*>(ScriptingObjectGetNativePointer(ToScriptingObject(glow.Get())))->GetInstanceID();
    ResourceTableHooks& hooks = GetResourceTableHooks();
    // The hook table is shared, as the reference shows, so the whole of it is copied here and put
    // back at the end for the tests that follow.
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
    // One wait comes first, then one for each entry, the missing one included: two glows and a
    // missing prefab give 1 + 3 = 4. In the last case the 5 s are 500 waits of 0.01 s, after the
    // first one.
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
        // Last in the list and meant for the front layer, so the front's child count of 1 also
        // shows that a missing prefab adds nothing there.
        if (c.entries > 0 && c.layers)
            list->Add(Entry("missing", 1, 0));
        // Has to exist before the coroutine runs, as the messages are written while it is stepped.
        ovrintest::LogCapture log;
        const int waits = WaitsOf(scene->EFFminEffmap(list), 1000);
        EXPECT_EQ(waits, c.waits);
        // The give-up message names its entry, so "glow" is expected in the log in that case and
        // in no other.
        EXPECT_EQ(log.HasMessageContaining("glow"), c.gaveUp) << "a prefab found is not logged";
        if (c.layers)
        {
            // Section 3 lies two sections of 512 to the left: -512 x (3 - 1) = -1024. With no
            // quads there is nothing to measure, hence the condition.
            EXPECT_FLOAT_EQ(QuadX(scene->m_SSceneSpriteqian), -1024.0f) << "the quads moved to section 3";
            EXPECT_FLOAT_EQ(QuadX(scene->m_SSceneSpritehou), -1024.0f);
        }
        EXPECT_EQ(log.CountMessagesContaining("has no scene object after 5 s"), c.gaveUp ? 1u : 0u);
        if (c.layers && c.entries > 0)
        {
            EXPECT_TRUE(log.HasMessageContaining("missing")) << "the missing prefab is named";
            Ref<engine::Transform> front = scene->m_SSceneSpriteqian->GetObject_Scene()->get_transform();
            ASSERT_EQ(front->get_childCount(), c.placedFront);
            engine::Vector3 at = front->GetChild(0)->get_localPosition();
            EXPECT_FLOAT_EQ(at.x, 10.0f);
            EXPECT_FLOAT_EQ(at.z, 3.0f);
            // The first glow went to the front and the rest to the back: with two entries, 2 - 1 =
            // 1 child.
            EXPECT_EQ(scene->m_SSceneSpritehou->GetObject_Scene()->get_transform()->get_childCount(), c.entries - 1);
        }
    }
    hooks = previous;
}

TEST_F(WarSceneTest, ALayersQuadTakesItsSizeFromTheMapAndMovesToItsStartSection)
{
    struct Case
    {
        const char* name;
        bool wide;
        int sections;
        bool built;
        float width;  // of the quad
        float height;
        int start;
        float startX;
    };
    // A wide quad is 1024 a section but never more than two sections, so three still give 2048.
    // The start shift is 512 a section for a wide layer and 256 for a narrow one: a narrow layer
    // at section 2 stands at -256 x (2 - 1).
    const Case cases[] = {
        {"a wide map of one section", true, 1, true, 1024, 640, 2, -512},
        {"a wide map of two", true, 2, true, 2048, 640, 3, -1024},
        {"a wide map of three", true, 3, true, 2048, 640, 1, 0},
        {"a wide layer of no section keeps its size", true, 0, true, 0, 0, 2, -512},
        {"a narrow layer", false, 1, true, 1536, 256, 2, -256},
        {"a narrow layer of no section builds nothing", false, 0, false, 0, 0, 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<SceneSprite> layer = Layer(false, c.wide);
        Ref<engine::GameObject> quad = Built(layer, c.sections);
        ASSERT_EQ(quad.Get() != nullptr, c.built);
        // Both calls are made before the early continue on purpose: a layer that built no quad
        // must take them without failing.
        layer->SetStartpos(c.start);
        layer->OnSetcolour(engine::Color{1, 0, 0, 1});
        if (!c.built)
            continue;
        EXPECT_EQ(String::ToUtf8(quad->get_name()), "_BGTime");
        EXPECT_EQ(quad->get_transform()->get_parent().Get(), layer->get_transform().Get());
        EXPECT_FLOAT_EQ(QuadX(layer), c.startX);
        Ref<engine::MeshFilter> filter =
            engine::ComponentAs<engine::MeshFilter>(quad->GetComponent(engine::TypeObjectOf<engine::MeshFilter>()).Get());
        auto vertices = filter->get_mesh()->get_vertices();
        // An assertion rather than an expectation, since the loop below reads four elements
        // straight from the array's data.
        ASSERT_EQ(vertices->Length(), 4);
        // The top-left corner at the layer's origin.
        const engine::Vector3 expected[] = {{0, -c.height, 0}, {0, 0, 0}, {c.width, 0, 0}, {c.width, -c.height, 0}};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(vertices->Data()[i].x, expected[i].x) << i;
            EXPECT_FLOAT_EQ(vertices->Data()[i].y, expected[i].y) << i;
        }
        Ref<engine::Renderer> renderer = engine::ComponentAs<engine::Renderer>(quad->GetComponent(engine::TypeObjectOf<engine::Renderer>()).Get());
        EXPECT_EQ(renderer->get_material()->get_renderQueue(), 1000);
        EXPECT_FALSE(renderer->get_enabled()) << "not drawn before its texture arrives";
        EXPECT_FLOAT_EQ(Tint(layer).r, 1.0f);
    }
}

TEST_F(WarSceneTest, TheSceneBuildsItsLayersForTheMapAndStartsInItsSection)
{
    struct Case
    {
        int sections;
        int start;
        int section;  // where the quads go
        float frontWidth;
    };
    // A start outside 1 to 3 is brought to the nearest end: 5 becomes 3 and 0 becomes 1, while 2
    // stays.
    const Case cases[] = {{1, 5, 3, 1024}, {2, 0, 1, 2048}, {2, 2, 2, 2048}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.sections) + " sections from " + std::to_string(c.start));
        Ref<WarScene> scene = Scene();
        scene->m_SSceneSpriteqian = Layer(false);
        scene->m_SSceneSpritehou = Layer(false);
        scene->m_SSceneSpriteqian->get_transform()->set_localPosition(engine::Vector3{512, 0, 5});
        // Web requests are not part of this engine: the textures' loading stops at its first step, logged.
        ovrintest::LogCapture quiet;
        // The empty decoration list leaves the coroutine a single wait before it moves the quads,
        // which is what the frames below let pass.
        scene->InitScene(Managed("map_missing"), c.sections, New<tavrec::vm::corlib::List<Ref<ConfigsData::minEffmap>>>(), c.start);
        // InitScene builds these quads itself, not through Built, so they are handed to the
        // clean-up here.
        for (Ref<SceneSprite> layer : {scene->m_SSceneSpriteqian, scene->m_SSceneSpritehou})
            if (layer->GetObject_Scene().Get() != nullptr)
                m_Made.push_back(layer->GetObject_Scene().Get());
        EXPECT_EQ(scene->start_pos, c.section);
        EXPECT_FLOAT_EQ(scene->m_pos_qian.x, 512.0f) << "the layers' rest positions";
        // Tilex is half the quad's width, hence the doubling.
        EXPECT_FLOAT_EQ(scene->m_SSceneSpriteqian->Tilex * 2, c.frontWidth);
        EXPECT_FLOAT_EQ(scene->m_SSceneSpritehou->Tilex * 2, 1024.0f) << "the back layer is one section";
        // The quads reach their section once the decorations are placed, a frame later.
        EXPECT_FLOAT_EQ(QuadX(scene->m_SSceneSpriteqian), 0.0f);
        for (int i = 0; i < 3; ++i)
            Frame(0.02f);
        EXPECT_FLOAT_EQ(QuadX(scene->m_SSceneSpriteqian), -512.0f * float(c.section - 1));
        EXPECT_FLOAT_EQ(QuadX(scene->m_SSceneSpritehou), -512.0f * float(c.section - 1));
    }
}

TEST_F(WarSceneTest, BetweenWavesTheFrontScrollsOneSectionAndTheBackItsShare)
{
    struct Case
    {
        const char* name;
        int frontSections;
        float backWidth;  // of a wide back layer; 0 for a narrow one
        float backScroll;
    };
    // The back's scroll agrees with 512 x (back width - 1024) / (front width - 1024). A narrow
    // back is 1536 wide, so 512 x 512 / 1024 = 256; a front of 1024 has nothing to scroll, and the
    // back stays.
    const Case cases[] = {
        {"a back layer as wide as the front", 2, 2048, 512},
        {"a narrow back layer", 2, 0, 256},
        {"a one-section back layer stands", 2, 1024, 0},
        {"a front no wider than the screen leaves the back standing", 1, 2048, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<WarScene> scene = Scene();
        scene->m_SSceneSpriteqian = Layer(false);
        scene->m_SSceneSpritehou = Layer(false, c.backWidth > 0);
        // The back quad is built for one section in each case, so between the first and third
        // cases this value alone makes the scroll 512 or 0.
        if (c.backWidth > 0)
            scene->m_SSceneSpritehou->q_X = c.backWidth;
        Built(scene->m_SSceneSpriteqian, c.frontSections);
        Built(scene->m_SSceneSpritehou, 1);
        // The grids ride on the front layer.
        scene->m_CellMove = MakeObject("cells");
        // Parented before the local positions are set, because changing the parent may rewrite the
        // child's local position. With the layer at 512 and the cells at -512, the grids begin at
        // world x 0.
        scene->m_CellMove->get_transform()->set_parent(scene->m_SSceneSpriteqian->get_transform());
        scene->m_SSceneSpriteqian->get_transform()->set_localPosition(engine::Vector3{512, 0, 0});
        scene->m_CellMove->get_transform()->set_localPosition(engine::Vector3{-512, 7, 0});
        // The scroll runs from these stored positions. InitScene, which would fill them in, is not
        // called here, so they are set by hand to match the layers.
        scene->m_pos_qian = engine::Vector3{512, 0, 0};
        scene->m_pos_hou = engine::Vector3{100, 0, 0};
        scene->m_SSceneSpritehou->get_transform()->set_localPosition(scene->m_pos_hou);
        // Prepares the scroll without moving the layers: it works out m_hou and shifts the grids.
        // OnMoveScene then does the moving.
        scene->onScene();
        EXPECT_FLOAT_EQ(scene->m_hou, c.backScroll);
        const engine::Vector3 cells = scene->m_CellMove->get_transform()->get_localPosition();
        EXPECT_FLOAT_EQ(cells.x, 0.0f) << "shifted right by the coming scroll";
        EXPECT_FLOAT_EQ(cells.y, 7.0f);
        // 0.3 of the way a second, in steps of 0.5 s: done in the seventh.
        int steps = 1;
        // Each step covers 0.3 x 0.5 = 0.15 of the way: six reach 0.9 and the seventh passes 1.
        // The count starts at 1 and grows only after an unfinished step, so it ends as the number
        // of calls made.
        for (; !scene->OnMoveScene(0.5f) && steps < 20; ++steps)
        {
            const float x = scene->m_SSceneSpriteqian->get_transform()->get_localPosition().x;
            EXPECT_GT(x, 0.0f);
            EXPECT_LT(x, 512.0f);
        }
        EXPECT_EQ(steps, 7);
        EXPECT_FLOAT_EQ(scene->m_SSceneSpriteqian->get_transform()->get_localPosition().x, 0.0f);
        EXPECT_FLOAT_EQ(scene->m_SSceneSpritehou->get_transform()->get_localPosition().x, 100.0f - c.backScroll);
        EXPECT_FLOAT_EQ(scene->m_pos_qian.x, 0.0f) << "the next scroll starts here";
        EXPECT_FLOAT_EQ(scene->m_time, 0.0f);
        // World position this time: the local shift of +512 and the front's move of -512 cancel
        // out.
        EXPECT_FLOAT_EQ(scene->m_CellMove->get_transform()->get_position().x, 0.0f) << "the grids end where they stood";
    }
    // Grids beside the layers are left where they are.
    Ref<WarScene> scene = Scene();
    // The back layer is left unset and the grids have no parent, so onScene has to cope with both.
    scene->m_SSceneSpriteqian = Layer(true);
    scene->m_CellMove = MakeObject("cells");
    scene->m_CellMove->get_transform()->set_localPosition(engine::Vector3{-40, 0, 0});
    scene->onScene();
    EXPECT_FLOAT_EQ(scene->m_CellMove->get_transform()->get_localPosition().x, -40.0f);
    EXPECT_FLOAT_EQ(scene->m_hou, 0.0f) << "no back layer";
}

TEST_F(WarSceneTest, TheManagersFinalBlowDarkensTheSceneryUntilItsRelapseLightsItAndTheCameraAgain)
{
    Ref<gamebattle::ZemmoManager> battle = gamebattle::ZemmoManager::Standalone();
    m_Made.push_back(battle->get_gameObject().Get());
    Ref<WarScene> scene = Scene();
    // Built with quads, as the tint is read from the quad's renderer.
    scene->m_SSceneSpriteqian = Layer(true);
    scene->m_SSceneSpritehou = Layer(true);
    battle->warscene = scene;
    Ref<engine::GameObject> camera = MakeObject("battle camera");
    Ref<engine::Camera> lens = engine::ComponentAs<engine::Camera>(camera->AddComponent(engine::TypeObjectOf<engine::Camera>()).Get());
    // The manager reaches the camera through this component, so it sits on the same object as the
    // camera that the relapse must switch on again.
    battle->SceneFollow_GameCamera = engine::ComponentAs<gamebattle::CameraSceneFollow>(
        camera->AddComponent(engine::TypeObjectOf<gamebattle::CameraSceneFollow>()).Get());
    battle->Thefinalblow();
    EXPECT_TRUE(battle->IS_Thefinalblow);
    // Switched off by hand, so that finding it enabled after the relapse proves that the relapse
    // did it.
    lens->set_enabled(false); // as the close-up leaves it
    for (Ref<SceneSprite> layer : {scene->m_SSceneSpriteqian, scene->m_SSceneSpritehou})
    {
        const engine::Color dark = Tint(layer);
        EXPECT_FLOAT_EQ(dark.r, 0.12f);
        EXPECT_FLOAT_EQ(dark.b, 0.12f);
        EXPECT_FLOAT_EQ(dark.a, 0.5f);
    }
    battle->Therelapse();
    EXPECT_FALSE(battle->IS_Thefinalblow);
    EXPECT_TRUE(lens->get_enabled()) << "the battle camera draws again";
    for (Ref<SceneSprite> layer : {scene->m_SSceneSpriteqian, scene->m_SSceneSpritehou})
    {
        EXPECT_FLOAT_EQ(Tint(layer).g, 0.5f);
        EXPECT_FLOAT_EQ(Tint(layer).a, 0.5f);
    }
    // Without a final blow showing, a relapse leaves the scenery as it is.
    scene->m_SSceneSpriteqian->OnSetcolour(engine::Color{1, 1, 1, 1});
    // The front was just set to white, so a relapse that lit the scenery regardless would show
    // here as 0.5 instead of 1.
    battle->Therelapse();
    EXPECT_FLOAT_EQ(Tint(scene->m_SSceneSpriteqian).r, 1.0f);
    // A team falling to the final blow, or the fallen-team state, ends the close-up.
    for (int step = 0; step < 2; ++step)
    {
        SCOPED_TRACE(step == 0 ? "a team falls" : "the fallen-team state");
        // Darkens the scenery again on each pass, so the 0.5 below can only come from the call
        // that ends the close-up.
        battle->Thefinalblow();
        if (step == 0)
            battle->Game_FW(2);
        else
            battle->OnHaswar();
        EXPECT_FALSE(battle->IS_Thefinalblow);
        EXPECT_FLOAT_EQ(Tint(scene->m_SSceneSpriteqian).r, 0.5f);
    }
}
}
}
