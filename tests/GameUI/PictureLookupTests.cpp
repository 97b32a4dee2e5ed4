// The pictures and models the screens load by table row or name from the packaged resources, each
// name falling back to its folder's fixed file; the colour pictures have no fallback.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Runtime/ScriptBindings/ResourceTableHooks.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIMethod;
// Rows sit in a dictionary under their id, the type that ConfigsData's static tables have, so a
// table built here can be assigned straight to one.
template <class Row> using RowsOf = tavrec::vm::corlib::Dictionary<uint32_t, Ref<Row>>;

// The resources' table of the test's own (paths to instance ids, lowered as the table keys them),
// and a hero, chapter and city table.
class PictureLookupTest : public ScriptFrameTest
{
protected:
    // The base fixture comes up first, since the rows and strings below are made through its
    // script runtime. Hooks and tables are saved before they are replaced, so TearDown can put
    // back what was there.
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        m_HooksWas = GetResourceTableHooks();
        Table().clear();
        // The lambda captures nothing and reaches the entries through the static Table(). It
        // compares the path as given, so it matches only a lowered path. Every id under that path
        // is appended, and an unknown path leaves instanceIDs untouched.
        GetResourceTableHooks().resourcesInPath = [](const std::string& path, std::vector<int32_t>& instanceIDs) {
            for (auto [entry, end] = Table().equal_range(path); entry != end; ++entry)
                instanceIDs.push_back(entry->second);
        };
        GetResourceTableHooks().preloadDependencies = nullptr;
        Ref<RowsOf<ConfigsData::Hero>> heroesWas = ConfigsData::cfg_hero;
        Ref<RowsOf<ConfigsData::FB_Chapter>> chaptersWas = ConfigsData::cfg_FB_Chapter;
        Ref<RowsOf<ConfigsData::TxtCity>> citiesWas = ConfigsData::cfg_city;
        // These roots keep the earlier tables reachable for the collector while the statics point
        // at the test's own.
        m_HeroesWas = heroesWas.Get();
        m_ChaptersWas = chaptersWas.Get();
        m_CitiesWas = citiesWas.Get();
        Ref<RowsOf<ConfigsData::Hero>> heroes = tavrec::vm::New<RowsOf<ConfigsData::Hero>>();
        // The first element spells out the tuple type so that the bare braces after it can convert
        // to it. Hero 1 names pictures that a test can register, hero 2 names ones that are never
        // registered, and hero 3 shares hero 1's names but has color 5.
        for (auto [id, card, bg, color] : {std::tuple<uint32_t, const char*, const char*, uint32_t>{1, "hero_a", "bg_a", 2},
                                           {2, "hero_gone", "bg_gone", 1}, {3, "hero_a", "bg_a", 5}})
        {
            Ref<ConfigsData::Hero> row = tavrec::vm::New<ConfigsData::Hero>();
            row->card = Text(card);
            row->bg = Text(bg);
            row->color = color;
            heroes->Add(id, row);
        }
        ConfigsData::cfg_hero = heroes;
        Ref<RowsOf<ConfigsData::FB_Chapter>> chapters = tavrec::vm::New<RowsOf<ConfigsData::FB_Chapter>>();
        Ref<ConfigsData::FB_Chapter> chapter = tavrec::vm::New<ConfigsData::FB_Chapter>();
        chapter->card = Text("minimap_a");
        chapters->Add(102, chapter);
        ConfigsData::cfg_FB_Chapter = chapters;
        Ref<RowsOf<ConfigsData::TxtCity>> cities = tavrec::vm::New<RowsOf<ConfigsData::TxtCity>>();
        Ref<ConfigsData::TxtCity> city = tavrec::vm::New<ConfigsData::TxtCity>();
        // No test registers a picture of this name, so city 7 has a row and yet must use the
        // fallback.
        city->cityIcon = Text("city_gone");
        cities->Add(7, city);
        ConfigsData::cfg_city = cities;
    }
    // Restores the statics and hooks before the base fixture goes down. Table() outlives each
    // test, so it is emptied here as well as in SetUp.
    void TearDown() override
    {
        ConfigsData::cfg_hero = m_HeroesWas.Get();
        ConfigsData::cfg_FB_Chapter = m_ChaptersWas.Get();
        ConfigsData::cfg_city = m_CitiesWas.Get();
        GetResourceTableHooks() = m_HooksWas;
        Table().clear();
        ScriptFrameTest::TearDown();
    }
    // A picture or a model under the path, named as its path for the test to read.
    void AddPicture(const std::string& path)
    {
        Ref<engine::Texture2D> texture = MakeTexture(4, 4);
        // The name keeps the path's capitals while the key is lowered: "Texture/Hero/hero_a" is
        // found under "texture/hero/hero_a" but still reads back as written.
        texture->set_name(Text(path.c_str()));
        Table().emplace(Lowered(path), texture->GetInstanceID());
    }
    void AddModel(const std::string& path)
    {
        Ref<engine::GameObject> model = MakeObject(path.c_str());
        Table().emplace(Lowered(path), model->GetInstanceID());
    }
    // Changes ASCII capitals only, so 'T' becomes 't' while digits, '_' and '/' pass through. The
    // path is taken by value, leaving the caller's string as it was.
    static std::string Lowered(std::string path)
    {
        for (char& c : path)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return path;
    }
    // The engine's own object test runs before the name is read, so a null result gives "none"
    // instead of a call on null.
    static std::string NameOf(engine::Object* found) { return engine::Object::op_Implicit(found) ? Utf8(found->get_name()) : std::string("none"); }

private:
    // Static because the hook's lambda has no fixture to refer to. As a multimap it keeps both ids
    // when a path is added twice.
    static std::multimap<std::string, int32_t>& Table()
    {
        static std::multimap<std::string, int32_t> s_Table;
        return s_Table;
    }

    ResourceTableHooks m_HooksWas{};
    tavrec::gc::Root<RowsOf<ConfigsData::Hero>> m_HeroesWas;
    tavrec::gc::Root<RowsOf<ConfigsData::FB_Chapter>> m_ChaptersWas;
    tavrec::gc::Root<RowsOf<ConfigsData::TxtCity>> m_CitiesWas;
};

TEST_F(PictureLookupTest, EachNameFallsBackToItsFoldersFixedFile)
{
    // The hero_gone, bg_gone and city_gone pictures are left out on purpose, to force the
    // fallbacks.
    for (const char* path : {"Texture/Hero/hero_a", "Texture/Hero/hero_nvjing_09", "Texture/herobackground/bg_a",
                             "Texture/herobackground/herobg_chengbao_08", "Texture/miniMap/minimap_a",
                             "Texture/miniMap/minimap_chuanbo_06", "Texture/City/item_chengzhen_02", "Texture/heroColor/ui_kp_l",
                             "Texture/herobackground/herobg_cheng_04", "Texture/heroColor/ui_kp_ls"})
        AddPicture(path);
    AddModel("Zemmo/hero_a");
    AddModel("Zemmo/hero_nvjing_09");
    struct Case
    {
        const char* name;
        // Held as a function so that each lookup runs inside the loop, under its own trace.
        std::function<engine::Object*()> lookup;
        const char* found;
    };
    // Brings textures and models to one pointer type so that a single table can hold both kinds of
    // lookup.
    auto picture = [](Ref<engine::Texture> texture) { return static_cast<engine::Object*>(texture.Get()); };
    auto model = [](Ref<engine::GameObject> go) { return static_cast<engine::Object*>(go.Get()); };
    // The colour cases pass hero ids, not colours: heroes 1, 2 and 3 have color 2, 1 and 5, which
    // the case names call green, white and orange. Orange's card must give "none" although other
    // pictures are registered in heroColor, and green's background must not turn into
    // herobg_chengbao_08, the fallback that SearchHeroBGTexture uses in the same folder.
    const Case cases[] = {
        {"a hero's picture", [&] { return picture(UIMethod::SearchHeroTexture(1u)); }, "Texture/Hero/hero_a"},
        {"a hero whose picture is missing", [&] { return picture(UIMethod::SearchHeroTexture(2u)); }, "Texture/Hero/hero_nvjing_09"},
        {"a hero the table lacks", [&] { return picture(UIMethod::SearchHeroTexture(99u)); }, "Texture/Hero/hero_nvjing_09"},
        {"a picture by name", [&] { return picture(UIMethod::SearchHeroTexture(Text("hero_a"))); }, "Texture/Hero/hero_a"},
        {"a background", [&] { return picture(UIMethod::SearchHeroBGTexture(1u)); }, "Texture/herobackground/bg_a"},
        {"a missing background", [&] { return picture(UIMethod::SearchHeroBGTexture(2u)); }, "Texture/herobackground/herobg_chengbao_08"},
        {"a chapter's mini-map", [&] { return picture(UIMethod::SearchChapterMiniMapTexture(102)); }, "Texture/miniMap/minimap_a"},
        {"a chapter the table lacks", [&] { return picture(UIMethod::SearchChapterMiniMapTexture(1)); }, "Texture/miniMap/minimap_chuanbo_06"},
        {"a missing city picture", [&] { return picture(UIMethod::SearchCityTexture(7)); }, "Texture/City/item_chengzhen_02"},
        {"green's colour card", [&] { return picture(UIMethod::SetHeroColorTexture(1)); }, "Texture/heroColor/ui_kp_l"},
        {"white has no colour card", [&] { return picture(UIMethod::SetHeroColorTexture(2)); }, "none"},
        {"orange's card is missing: no fallback", [&] { return picture(UIMethod::SetHeroColorTexture(3)); }, "none"},
        {"orange's background", [&] { return picture(UIMethod::SetHeroBgColorTexture(3)); }, "Texture/herobackground/herobg_cheng_04"},
        {"green's background is missing", [&] { return picture(UIMethod::SetHeroBgColorTexture(1)); }, "none"},
        {"a hero's model", [&] { return model(UIMethod::InsHeroModel(1u)); }, "Zemmo/hero_a"},
        {"a missing model", [&] { return model(UIMethod::InsHeroModel(Text("hero_gone"))); }, "Zemmo/hero_nvjing_09"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The left side is a std::string, so the text is compared, not the pointers. EXPECT lets
        // the remaining cases run after a mismatch.
        EXPECT_EQ(NameOf(c.lookup()), c.found);
    }
}

// Nothing is registered here, so Table() is still empty from SetUp. Hero 1 and city 7 do have
// rows, so their own names are tried, then the fixed files, and both miss. The result must be
// null, not a failure inside the lookup.
TEST_F(PictureLookupTest, AMissingFallbackGivesNone)
{
    EXPECT_EQ(NameOf(UIMethod::SearchHeroTexture(1u)), "none");
    EXPECT_EQ(NameOf(UIMethod::InsHeroModel(1u)), "none");
    EXPECT_EQ(NameOf(UIMethod::SearchCityTexture(7)), "none");
}
}
}
