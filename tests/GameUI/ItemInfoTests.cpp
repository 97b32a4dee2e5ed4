// The item information: the common part, each kind's description (equipment grown by its level
// with its refine lines, jewels, the text-only kinds), a row or widget missing; and the item box
// over it (its hero button, its opening and closing).

#include "Game/Msg/Classes/Refine.tav.h"
#include "Game/UI/Items/UIItemInfoBase.tav.h"
#include "Game/UI/Popups/UIBox_ItemMsg.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Managed/UIKit/TweenScale.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "tests/Support/LogCapture.h"

#include <string>
#include <utility>
#include <vector>

namespace uikittest
{
namespace
{
using Refines = tavrec::vm::corlib::List<Ref<msg::Refine>>;

// Builds item information objects whose labels and sprites all start as "old". That third value
// lets a test tell a part left untouched from one that was cleared to an empty text and from one
// that was written.
class ItemInfoTest : public ItemTableTest
{
protected:
    // Every widget set, each showing "old".
    template <class T = gameui::UIItemInfoBase> Ref<T> MakeInfo(const char* name = "ItemInfo")
    {
        Ref<engine::GameObject> go = MakeObject(name);
        Ref<T> info = Add<T>(go);
        info->sp_itemIcon = MakeSprite(go, itemAtlas, "old", 1);
        info->sp_itemColor = MakeSprite(go, itemAtlas, "old", 2);
        info->sp_lv = MakeSprite(MakeObject("Badge", go), itemAtlas, "old", 3);
        // The list holds pointers to the component's own fields, so assigning through them sets
        // the fields themselves and not copies.
        for (Ref<uikit::UILabel>* label : {&info->lb_lv, &info->lb_quality, &info->lb_name, &info->lb_info, &info->lb_function,
                                           &info->lb_sellMoney, &info->lb_num, &info->lb_stype})
        {
            *label = Add<uikit::UILabel>(MakeObject("Label", go));
            (*label)->set_text(Text("old"));
        }
        info->go_stype = MakeObject("Stype", go);
        info->go_debris = MakeObject("Debris", go);
        return info;
    }
    // Turns (type, value) pairs into message objects in the given order. An empty argument gives
    // an empty list.
    static Ref<Refines> MakeRefines(std::initializer_list<std::pair<uint32_t, uint32_t>> lines)
    {
        Ref<Refines> list = tavrec::vm::New<Refines>();
        for (auto [type, value] : lines)
        {
            Ref<msg::Refine> refine = tavrec::vm::New<msg::Refine>();
            refine->set_Type(type);
            refine->set_Value(value);
            list->Add(refine);
        }
        return list;
    }
};

// Runs one table of kinds through Init. Type chooses the kind and Stype the slot or sub-kind; for
// equipment the level and Strent make the attribute grow, and the refine lines follow the
// attribute lines in green.
TEST_F(ItemInfoTest, EachKindWritesItsDescription)
{
    struct Case
    {
        const char* name;
        uint32_t type, stype;
        std::function<void(Row&)> set;
        uint32_t lv;
        std::vector<std::pair<uint32_t, uint32_t>> refines;
        // Separates two states an empty refines vector cannot tell apart: false leaves the field
        // of the information as it was created, true sets a list, which may be empty.
        bool refineList;
        const char* info;
        const char* quality;
        const char* shownName;
        const char* stypeText;
        bool stypeShown;
        bool badge;
    };
    // The inner lambda captures by copy because it is stored in the case table and runs after the
    // outer call, with its parameters, has ended.
    auto attack = [](uint32_t value, float strent) { return [=](Row& row) { row.Attack = value; row.Strent = strent; }; };
    // Equipment shows the table's value plus level times Strent: 100 + 9 × 12.5 = 212.5 and 120 +
    // 3 × 7.5 = 142.5. At level 0 the 150 stays 150, and without Strent the 0.5 stays 0.5 at level
    // 4. A refine line of type 7 and value 25 reads 暴击 +25, and the green tag opened before it is
    // closed only after the description.
    const Case cases[] = {
        {"attack at level 9 grown by 12.5", 1, 1, attack(100, 12.5f), 9, {}, false,
         "[FFFFFF]攻击+[00ff66]212.5[-]\n", "品质：4", "[ff00f6]Thing +9", "武器", true, true},
        {"a refine line opens its green block", 1, 2,
         [](Row& row) { row.Attack = 120; row.Strent = 7.5f; row.desc = Text("D"); row.function = Text("F"); }, 3, {{7, 25}}, true,
         "[FFFFFF]攻击+[00ff66]142.5[-]\n[00ff66]暴击+[00ff66]25[-]\nD[-]\nF", "品质：4", "[ff00f6]Thing +3", "铠甲", true, true},
        {"level 0 shows the table's value", 1, 6, [](Row& row) { row.Con = 150; row.Strent = 3.0f; }, 0, {}, false,
         "[FFFFFF]生命+[00ff66]150[-]\n", "品质：4", "[ff00f6]Thing +0", "坐骑", true, true},
        {"all zero", 1, 3, {}, 2, {}, false, "[FFFFFF]", "品质：4", "[ff00f6]Thing +2", "项链", true, true},
        {"an empty refine list adds nothing", 1, 4, {}, 0, {}, true, "[FFFFFF]", "品质：4", "[ff00f6]Thing +0", "靴子", true, true},
        {"refine types 0 and 12 are skipped", 1, 5, {}, 0, {{0, 5}, {12, 6}, {3, 7}}, true,
         "[FFFFFF][00ff66]物防+[00ff66]7[-]\n", "品质：4", "[ff00f6]Thing +0", "翅膀", true, true},
        {"magic defence 0.5 without growth", 1, 1, [](Row& row) { row.Magdef = 0.5f; }, 4, {}, false,
         "[FFFFFF]法防+[00ff66]0.5[-]\n", "品质：4", "[ff00f6]Thing +4", "武器", true, true},
        {"negative magic defence, critical, damage and toughness never show", 1, 1,
         [](Row& row) { row.Magdef = -2.0f; row.Cri = 5; row.Criadd = 6; row.Res = 7; row.Pen = 8; }, 1, {}, false,
         "[FFFFFF]穿透+[00ff66]8[-]\n", "品质：4", "[ff00f6]Thing +1", "武器", true, true},
        {"a slot outside 1 to 6 keeps the slot text; a function follows the lines", 1, 7,
         [](Row& row) { row.Hit = 3; row.function = Text("F"); }, 0, {}, false, "[FFFFFF]命中+[00ff66]3[-]\nF", "品质：4",
         "[ff00f6]Thing +0", "old", true, true},
        {"consumable", 2, 1, [](Row& row) { row.desc = Text("D"); row.function = Text("F"); row.Attack = 9; }, 5, {}, false,
         "[FFFFFF]D[-]\nF", "品质：4", "[ff00f6]Thing", "old", false, false},
        {"material without function", 2, 2, [](Row& row) { row.desc = Text("D"); }, 0, {}, false, "[FFFFFF]D[-]\n", "品质：4",
         "[ff00f6]Thing", "old", false, false},
        {"fragment", 2, 3, [](Row& row) { row.desc = Text("D"); row.function = Text("F"); }, 0, {}, false, "[FFFFFF]D\nF",
         "品质：4", "[ff00f6]Thing", "old", false, false},
        {"hero soul", 2, 4, [](Row& row) { row.function = Text("F"); }, 0, {}, false, "[FFFFFF]F", "品质：4", "[ff00f6]Thing",
         "old", false, false},
        {"jewel: ten attributes, no growth, no toughness", 2, 5,
         [](Row& row) { row.Magdef = 1.5f; row.Cri = 5; row.Criadd = 6; row.Res = 9; row.Strent = 2.0f; row.Con = 16777217; row.desc = Text("D"); },
         3, {}, false, "[FFFFFF]生命+[00ff66]16777217[-]\n法防+[00ff66]1.5[-]\n暴击+[00ff66]5[-]\n暴伤+[00ff66]6[-]\nD\n", "品质：4",
         "[ff00f6]Thing", "old", false, false},
        {"treasure", 2, 6, [](Row& row) { row.desc = Text("D"); }, 0, {}, false, "[FFFFFF]D\n", "品质：4", "[ff00f6]Thing", "old",
         false, false},
        {"sub-kind 7 writes no description", 2, 7, [](Row& row) { row.desc = Text("D"); }, 0, {}, false, "", "old",
         "[ff00f6]Thing", "old", false, false},
        {"virtual: no quality", 3, 0, [](Row& row) { row.desc = Text("D"); row.function = Text("F"); }, 0, {}, false,
         "[FFFFFF]D[-]\nF", "", "[ff00f6]Thing", "old", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each pass stores its row under the same id 20, replacing the one before. The shared
        // fields are set first, so a case may still override them.
        AddItem(20, "Thing", "icon_sword", [&](Row& row) {
            row.Type = c.type;
            row.Stype = c.stype;
            row.Color = 4;
            row.Quality = 4;
            // Some cases give no setter, and calling an empty std::function would throw.
            if (c.set)
                c.set(row);
        });
        Ref<gameui::UIItemInfoBase> info = MakeInfo();
        info->itemId = 20;
        info->itemNum = 12;
        info->itemLv = c.lv;
        if (c.refineList)
        {
            Ref<Refines> list = tavrec::vm::New<Refines>();
            // MakeRefines takes an initializer list, which cannot be made from a vector at run
            // time, so each pair goes through it alone and its single element is moved to the real
            // list.
            for (auto [type, value] : c.refines)
                list->Add(MakeRefines({{type, value}})->Get(0));
            info->refines = list;
        }
        // Init reads id, count, level and refines from the fields, so they all have to be set
        // before it.
        info->Init();
        // Filled means the row and widgets were found, not that a description was written:
        // sub-kind 7 leaves the description empty and still counts as filled.
        EXPECT_TRUE(info->filled);
        // The jewel's 16777217 is 2^24 + 1, the first whole number a 32-bit float cannot hold, so
        // it comes out exact only if the value does not pass through one. Its 1.5 also stays 1.5
        // at level 3 with Strent 2, since jewels do not grow.
        EXPECT_EQ(Utf8(info->lb_info->get_text()), c.info);
        EXPECT_EQ(Utf8(info->lb_quality->get_text()), c.quality);
        EXPECT_EQ(Utf8(info->lb_name->get_text()), c.shownName);
        // Slot 7 has no name of its own: the slot object is shown, but its label keeps "old".
        EXPECT_EQ(Utf8(info->lb_stype->get_text()), c.stypeText);
        EXPECT_EQ(Utf8(info->lb_function->get_text()), "") << "cleared, never written";
        EXPECT_EQ(info->go_stype->get_activeSelf(), c.stypeShown) << "a virtual item leaves it as it was";
        EXPECT_EQ(info->sp_lv->get_gameObject()->get_activeSelf(), c.badge);
        if (c.type == 1)
        {
            // The badge sprite is the frame of the row's colour with "_t" added; colour 4 has the
            // frame ui_bb_tbk_zi.
            EXPECT_EQ(Utf8(info->sp_lv->get_spriteName()), "ui_bb_tbk_zi_t");
            EXPECT_EQ(Utf8(info->lb_lv->get_text()), std::to_string(c.lv));
        }
    }
}

// Checks the parts that do not depend on the kind, with two rows that differ in every column. A
// count or price of 0 is written out as 0, not left blank.
TEST_F(ItemInfoTest, TheCommonPartShowsCountPriceFrameIconAndFragmentMark)
{
    struct Case
    {
        uint32_t num, price, color, debris;
        const char* icon;
        const char* count;
        const char* sale;
        const char* frame;
        bool iconInItemAtlas;
        bool debrisShown;
    };
    const Case cases[] = {
        {0, 0, 0, 1, "icon_gem", "[000000]数量：[-][00ff66]0", "出售获得 0", "ui_bb_tbk_hui", true, true},
        {12, 350, 5, 2, "icon_missing", "[000000]数量：[-][00ff66]12", "出售获得 350", "ui_bb_tbk_cheng", false, false},
    };
    GameLogOn logOn;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.icon);
        AddItem(30, "Thing", c.icon, [&](Row& row) {
            row.Type = 2;
            row.Stype = 1;
            row.Color = c.color;
            row.SalePrice = c.price;
            row.hasDebrisIcon = c.debris;
        });
        Ref<gameui::UIItemInfoBase> info = MakeInfo();
        // MakeInfo already puts the icon on the item atlas, so without this swap the atlas check
        // would pass even if Init never set an atlas.
        Ref<uikit::UIAtlas> prefabAtlas = MakeAtlas("Prefab", {"old"});
        info->sp_itemIcon->set_atlas(prefabAtlas);
        info->itemId = 30;
        info->itemNum = c.num;
        ovrintest::LogCapture log;
        info->Init();
        EXPECT_EQ(Utf8(info->lb_num->get_text()), c.count);
        EXPECT_EQ(Utf8(info->lb_sellMoney->get_text()), c.sale);
        EXPECT_EQ(Utf8(info->sp_itemColor->get_spriteName()), c.frame);
        // The sprite name changes even when no atlas has the icon. In that case the atlas is what
        // stays as the prefab had it, and one line is logged.
        EXPECT_EQ(Utf8(info->sp_itemIcon->get_spriteName()), c.icon);
        EXPECT_EQ(info->sp_itemIcon->get_atlas().Get(), c.iconInItemAtlas ? itemAtlas.Get() : prefabAtlas.Get());
        EXPECT_EQ(log.CountMessagesContaining("can't find icon_missing"), c.iconInItemAtlas ? 0u : 1u);
        EXPECT_EQ(info->go_debris->get_activeSelf(), c.debrisShown) << "only 1 shows the mark";
    }
}

// Both failures must be found before the first widget is written, or the information would show a
// mixture of two items.
TEST_F(ItemInfoTest, AMissingRowOrWidgetChangesNothingAndIsLogged)
{
    // This row is complete enough to be shown, so the case that uses it fails for its missing
    // label alone.
    AddItem(40, "Thing", "icon_sword", [](Row& row) { row.Type = 1; });
    GameLogOn logOn;
    struct Case
    {
        const char* name;
        uint32_t id;
        bool dropInfo;
        const char* logged;
    };
    const Case cases[] = {
        {"an id the table lacks", 404, false, "找不到cfg_ItemData ID=404"},
        {"a prefab without lb_info", 40, true, "Item information BrokenInfo has no lb_info"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The object's name matters here, because the message about a missing widget quotes it.
        Ref<gameui::UIItemInfoBase> info = MakeInfo("BrokenInfo");
        if (c.dropInfo)
            info->lb_info = nullptr;
        info->itemId = c.id;
        ovrintest::LogCapture log;
        info->Init();
        EXPECT_FALSE(info->filled);
        EXPECT_EQ(log.CountMessagesContaining(c.logged), 1u);
        // Name, count, price and quality belong to different steps of the fill; all four still
        // reading "old" shows that none of them ran.
        for (uikit::UILabel* label : {info->lb_name.Get(), info->lb_num.Get(), info->lb_sellMoney.Get(), info->lb_quality.Get()})
            EXPECT_EQ(Utf8(label->get_text()), "old");
        EXPECT_EQ(Utf8(info->sp_itemIcon->get_spriteName()), "old");
    }
}

// The item box carries the same widgets as the plain information, so MakeInfo builds it too, and
// MakeBox adds what belongs to the box: the tween and two buttons.
class ItemBoxTest : public ItemInfoTest
{
protected:
    Ref<gameui::UIBox_ItemMsg> MakeBox(bool tween)
    {
        Ref<gameui::UIBox_ItemMsg> box = MakeInfo<gameui::UIBox_ItemMsg>("ItemBox");
        Ref<engine::GameObject> go = box->get_gameObject();
        if (tween)
        {
            box->ts = Add<uikit::TweenScale>(go);
            // The tween starts disabled so that it does not play by itself in the first frame;
            // Show is what has to enable it.
            box->ts->set_enabled(false);
            box->ts->from = engine::Vector3{0.5f, 0.5f, 0.5f};
            box->ts->duration = 0.25f;
        }
        box->bt_close = Add<uikit::UIButton>(MakeObject("Close", go));
        box->bt_heroInfo = Add<uikit::UIButton>(MakeObject("HeroInfo", go));
        return box;
    }
};

TEST_F(ItemBoxTest, TheHeroButtonShowsForAHeroSoulAndOpensItsSheet)
{
    struct Case
    {
        uint32_t type, stype;
        bool button;
    };
    // The two negative cases each share one value with the hero soul, 2/5 the type and 1/4 the
    // sub-kind, so a check of only one of the two would fail.
    for (const Case c : {Case{2, 4, true}, Case{2, 5, false}, Case{1, 4, false}})
    {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.stype));
        AddItem(50, "Soul", "icon_stone", [&](Row& row) {
            row.Type = c.type;
            row.Stype = c.stype;
            row.compose = 301;
        });
        Ref<gameui::UIBox_ItemMsg> box = MakeBox(true);
        // The button starts in the opposite state to the expected one, so Init has to change it in
        // every case.
        box->bt_heroInfo->get_gameObject()->SetActive(!c.button);
        box->itemId = 50;
        // Called through a base reference, so the button comes out right only if the call reaches
        // the box's own code.
        Ref<gameui::UIItemInfoBase>(box)->Init();
        EXPECT_EQ(box->bt_heroInfo->get_gameObject()->get_activeSelf(), c.button);
    }
    Frame(); // the boxes' Start
    gameui::ClearRecordedCalls();
    Ref<gameui::UIBox_ItemMsg> box = MakeBox(true);
    // Row 50 is by now the one from the last case, type 1 with sub-kind 4. The click still passes
    // on its compose value 301, so it does not depend on the kind.
    box->itemId = 50;
    Frame();
    box->bt_heroInfo->get_gameObject()->SendMessage(Text("OnClick"));
    EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIPopupManager.ShowHeroMoreInfo(301)"});
}

TEST_F(ItemBoxTest, TheBoxOpensWithItsTweenAndClosesWhenItHasPlayedBack)
{
    struct Case
    {
        bool tween;
        // Entry i is whether the box is still active i frames after the click on close.
        std::vector<bool> shownAfterClose;
    };
    for (const Case& c : {Case{true, {true, true, false, false}}, Case{false, {false, false, false, false}}})
    {
        SCOPED_TRACE(c.tween);
        Ref<gameui::UIBox_ItemMsg> box = MakeBox(c.tween);
        // Hidden first, so that being active afterwards is the work of Show.
        box->get_gameObject()->SetActive(false);
        box->Show();
        EXPECT_TRUE(box->get_gameObject()->get_activeSelf());
        if (c.tween)
        {
            EXPECT_TRUE(box->ts->get_enabled()) << "playing forward";
        }
        // Three frames let the opening run to its end before the box is closed; the same quarter
        // second played back is over after two.
        for (int frame = 0; frame < 3; ++frame)
            Frame();
        box->bt_close->get_gameObject()->SendMessage(Text("OnClick"));
        std::vector<bool> shown;
        for (int frame = 0; frame < 4; ++frame)
        {
            // The state is taken before the frame runs, so the first entry is the moment right
            // after the click. With a tween the box is still there then and one frame later, and
            // gone from the second frame on; without one the click hides it at once.
            shown.push_back(box->get_gameObject()->get_activeSelf());
            Frame();
        }
        EXPECT_EQ(shown, c.shownAfterClose) << "a quarter second back, then hidden";
    }
}
}
}
