// The sprite names and texts the screens show for game values, the hero names in their colours,
// and the atlas that holds a sprite.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <string>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIMethod;
using HeroRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>;

// Keeps no state and restores nothing itself, so a test here that swaps a static table or instance
// has to put it back at its own end.
class IconNameTest : public ScriptFrameTest
{
};

TEST_F(IconNameTest, EachTableNamesItsValuesAndLeavesTheOthersEmptyOrToItsDefault)
{
    using Name = tavrec::vm::StringRef (*)(uint32_t);
    struct Case
    {
        const char* name;
        // All the lookups share one signature, a number in and a string out, so a single table can
        // drive them.
        Name operation;
        uint32_t value;
        const char* result;
    };
    // The values sit at the edges of each lookup: zero, the first and last known value and the one
    // after it, such as quality 12 and 13. Values without a name give an empty string, except
    // where a default exists, as for skill frame 0. The largest value would be -1 if it were taken
    // as a signed index.
    const Case cases[] = {
        {"item colour 0 is grey", &UIMethod::SetItemColorIcon, 0, "ui_bb_tbk_hui"},
        {"item colour 5", &UIMethod::SetItemColorIcon, 5, "ui_bb_tbk_cheng"},
        {"item colour 6", &UIMethod::SetItemColorIcon, 6, ""},
        {"hero colour 0", &UIMethod::SetHeroColorIcon, 0, ""},
        {"hero colour 1", &UIMethod::SetHeroColorIcon, 1, "ui_txk_k_bai"},
        {"model card 1 is green like 2", &UIMethod::SetHeroModelBg, 1, "ui_yxjj_xkp_lv"},
        {"model card 5", &UIMethod::SetHeroModelBg, 5, "ui_yxjj_xkp_cheng"},
        {"quality 1", &UIMethod::SetQualityIcon, 1, "ui_dw_xxjm_b"},
        {"quality 12", &UIMethod::SetQualityIcon, 12, "ui_dw_xxjm_cheng_10"},
        {"quality 13", &UIMethod::SetQualityIcon, 13, ""},
        {"stars of quality 1", &UIMethod::SetHeroStar, 1, "1"},
        {"stars of quality 5", &UIMethod::SetHeroStar, 5, "2"},
        {"stars of quality 12", &UIMethod::SetHeroStar, 12, "3"},
        {"attribute 3", &UIMethod::SetHeroStype, 3, "ui_dw_xxjm_zhi"},
        {"attribute 0", &UIMethod::SetHeroStype, 0, ""},
        {"skill frame 2", &UIMethod::SetHeroSkillIcon, 2, "item_skill_01"},
        {"skill frame 3", &UIMethod::SetHeroSkillIcon, 3, "item_skill_02"},
        {"skill frame 0 takes the default", &UIMethod::SetHeroSkillIcon, 0, "item_skill_03"},
        {"camp 1", &UIMethod::SetCampName, 1, "秩序"},
        {"camp 2", &UIMethod::SetCampName, 2, "混沌"},
        {"camp 0", &UIMethod::SetCampSpName, 0, "ui_kp_zy_hd"},
        {"camp badge 1", &UIMethod::SetCampSpName, 1, "ui_kp_zy_lm"},
        {"honour 1", &UIMethod::HonorLvIcon, 1, "ui_dc_jjc_tb_pm"},
        {"honour 5", &UIMethod::HonorLvIcon, 5, "ui_dc_jjc_tb_ds"},
        {"honour 6 has no badge", &UIMethod::HonorLvIcon, 6, ""},
        {"honour 17", &UIMethod::HonorLvIcon, 17, "ui_dc_jjc_tb_ys"},
        {"the largest value", &UIMethod::SetItemColorIcon, 4294967295u, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8(c.operation(c.value)), c.result);
    }
}

TEST_F(IconNameTest, AHerosNameTakesTheCodeOfItsColour)
{
    Ref<HeroRows> was = ConfigsData::cfg_hero;
    Ref<HeroRows> rows = tavrec::vm::New<HeroRows>();
    // Rows 3 and 4 have colours just outside the range that has codes, 0 below it and 6 above it.
    // Id 9 in the cases has no row at all.
    for (auto [id, color] : {std::pair<uint32_t, uint32_t>{1, 1}, {2, 4}, {3, 0}, {4, 6}})
    {
        Ref<ConfigsData::Hero> row = tavrec::vm::New<ConfigsData::Hero>();
        row->name = Text(("hero" + std::to_string(id)).c_str());
        row->color = color;
        rows->Add(id, row);
    }
    ConfigsData::cfg_hero = rows;
    struct Case
    {
        uint32_t heroId;
        const char* code;
        const char* named;
    };
    const Case cases[] = {
        {1, "[FFFFFF]", "[FFFFFF]hero1[-]"},
        {2, "[ff00f6]", "[ff00f6]hero2[-]"},
        {3, "", ""}, // colour 0
        {4, "", ""}, // colour 6
        {9, "", ""}, // no row
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.heroId);
        EXPECT_EQ(Utf8(UIMethod::SetHeroNameColor(c.heroId)), c.code);
        // Without a code the result is empty and not the bare name, even for heroes 3 and 4, whose
        // rows do have one.
        EXPECT_EQ(Utf8(UIMethod::SetHeroNameAndColor(c.heroId)), c.named);
    }
    // Reached even after a failed check, since EXPECT does not leave the test.
    ConfigsData::cfg_hero = was;
}

// The same search is run over a list, an array and a single atlas.
TEST_F(IconNameTest, TheFirstAtlasInOrderThatHoldsTheExactNameWins)
{
    Ref<uikit::UIAtlas> heroes = MakeAtlas("Heroes", {"icon_a", "shared"});
    Ref<uikit::UIAtlas> items = MakeAtlas("Items", {"shared", "icon_b"});
    auto list = tavrec::vm::New<tavrec::vm::corlib::List<Ref<uikit::UIAtlas>>>();
    list->Add(heroes);
    // The empty entry stands between the two atlases, so finding icon_b in the list means getting
    // past it.
    list->Add(nullptr);
    list->Add(items);
    auto array = tavrec::vm::ArrayOf<Ref<uikit::UIAtlas>>::New(3);
    // The array holds the atlases in the reverse order of the list. Both contain "shared", so the
    // list must answer with the heroes and the array with the items.
    array->Data()[0] = items.Get();
    array->Data()[1] = nullptr;
    array->Data()[2] = heroes.Get();
    struct Case
    {
        const char* name;
        int inList; // 0 heroes, 1 items, -1 none
        int inArray;
    };
    // "Icon_b" differs from a held sprite only in its capital letter and must not be found, and
    // neither must the empty name.
    const Case cases[] = {
        {"shared", 0, 1},
        {"icon_b", 1, 1},
        {"Icon_b", -1, -1},
        {"", -1, -1},
    };
    auto atlasOf = [&](int which) { return which == 0 ? heroes.Get() : which == 1 ? items.Get() : nullptr; };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UIMethod::SearchAtlas(list, Text(c.name)).Get(), atlasOf(c.inList));
        EXPECT_EQ(UIMethod::SearchAtlas(tavrec::vm::ArrayRef<uikit::UIAtlas>(array), Text(c.name)).Get(), atlasOf(c.inArray));
    }
    EXPECT_TRUE(UIMethod::SearchAtlas(heroes, Text("icon_a")));
    // For a single atlas the answer is only yes or no. A null atlas counts as no, and an empty
    // array gives null.
    EXPECT_FALSE(UIMethod::SearchAtlas(heroes, Text("icon_b")));
    EXPECT_FALSE(UIMethod::SearchAtlas(Ref<uikit::UIAtlas>(), Text("icon_a")));
    EXPECT_EQ(UIMethod::SearchAtlas(tavrec::vm::ArrayRef<uikit::UIAtlas>(tavrec::vm::ArrayOf<Ref<uikit::UIAtlas>>::New(0)), Text("shared")).Get(), nullptr);
}
TEST_F(IconNameTest, APlayersHeadShowsItsIconFromTheHeroAtlas)
{
    using HeadRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtHeadIcon>>;
    Ref<HeadRows> was = ConfigsData::cfg_headIcon;
    Ref<HeadRows> rows = tavrec::vm::New<HeadRows>();
    for (auto [id, icon] : {std::pair<uint32_t, const char*>{36, "head_36"}, {7, "head_7"}})
    {
        Ref<ConfigsData::TxtHeadIcon> row = tavrec::vm::New<ConfigsData::TxtHeadIcon>();
        row->id = id;
        row->icon = Text(icon);
        rows->Add(id, row);
    }
    ConfigsData::cfg_headIcon = rows;
    // The manager without its loading start: only its hero atlas is read.
    Ref<engine::GameObject> holder = MakeObject("Atlases");
    // Switched off before the component is added, so that the manager does not start.
    holder->SetActive(false);
    Ref<gameui::UIAtlasManager> atlases = Add<gameui::UIAtlasManager>(holder);
    Ref<gameui::UIAtlasManager> managerWas = gameui::UIAtlasManager::instance;
    gameui::UIAtlasManager::instance = atlases;
    atlases->heroAtlas = MakeAtlas("Heroes", {"head_36", "head_7"});
    // Each sprite begins on this other atlas with the sprite x, so a call that changes nothing can
    // be told from one that sets the icon.
    Ref<uikit::UIAtlas> other = MakeAtlas("Other", {"x"});
    struct Case
    {
        uint32_t head;
        const char* shown;
    };
    // Head 0 has no row of its own and shows the icon of head 36. Head 8 has none either, but gets
    // no such replacement.
    const Case cases[] = {{0, "head_36"}, {7, "head_7"}, {8, "x"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.head);
        // A new sprite for each case, as one left over from head 7 would hide whether head 8
        // changed anything.
        Ref<uikit::UISprite> sprite = MakeSprite(MakeObject("Head"), other, "x", 1);
        UIMethod::SetPlayerHeadIcon(c.head, sprite);
        EXPECT_EQ(sprite->get_atlas().Get(), c.head == 8 ? other.Get() : atlases->heroAtlas.Get());
        EXPECT_EQ(Utf8(sprite->get_spriteName()), c.shown) << "a head the table lacks leaves the sprite as it was";
    }
    UIMethod::SetPlayerHeadIcon(7, nullptr); // no sprite: nothing to set
    // Both statics go back by hand, the manager's instance as well as the table, because the
    // fixture does not cover them.
    gameui::UIAtlasManager::instance = managerWas;
    ConfigsData::cfg_headIcon = was;
}
}
}
