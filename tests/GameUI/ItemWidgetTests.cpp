// The item widget and its variants: the fill of each part from the item table, a row the table
// lacks, the click, the card that turns over and the mail attachment that may be a currency; and
// the colour codes and attribute icons they show.

#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/Items/UIItemCard.tav.h"
#include "Game/UI/Items/UIItem_mail.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/TweenRotation.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "tests/GameUI/GameUITestScreens.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "tests/Support/LogCapture.h"

#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gameui::UIMethod;

// Builds widgets that show "old" in every part, with the sprites on an atlas of their own. A test
// can then see for each part whether Init wrote it and whether the icon moved to the item atlas.
class ItemWidgetTest : public ItemTableTest
{
protected:
    // A widget with every part, each showing "old" until filled.
    template <class T = gameui::UIItemBase> Ref<T> MakeWidget(const char* name = "Item")
    {
        Ref<engine::GameObject> go = MakeObject(name);
        Ref<T> widget = Add<T>(go);
        // This atlas holds none of the item icons, so an icon that ends up on the item atlas must
        // have been switched there.
        Ref<uikit::UIAtlas> prefabAtlas = MakeAtlas("PrefabAtlas", {"old"});
        widget->sp_icon = MakeSprite(go, prefabAtlas, "old", 1);
        widget->sp_color = MakeSprite(go, prefabAtlas, "old", 2);
        widget->sp_lv = MakeSprite(MakeObject("Badge", go), prefabAtlas, "old", 3);
        for (Ref<uikit::UILabel>* label : {&widget->lb_num, &widget->lb_name, &widget->lb_quality, &widget->lb_lv})
        {
            *label = Add<uikit::UILabel>(MakeObject("Label", go));
            (*label)->set_text(Text("old"));
        }
        widget->go_debris = MakeObject("Debris", go);
        return widget;
    }
};

TEST_F(ItemWidgetTest, EachPartShowsTheRowInItsQualityColour)
{
    struct Case
    {
        const char* name;
        uint32_t type, color, debris, num, lv;
        const char* icon;
        bool iconInItemAtlas;
        const char* frame;
        const char* count;
        const char* shownName;
        bool badge;
        const char* badgeSprite;
    };
    // The counts sit around the unit limits: 9999 is shown whole, 12345 becomes 1.23万 (ten
    // thousands), 100000000 becomes 1亿 (hundred millions) and 0 gives an empty text. The colours
    // include 0, which has a frame but no text code, and 6, which has neither.
    const Case cases[] = {
        {"purple equipment", 1, 4, 0, 12345, 7, "icon_sword", true, "ui_bb_tbk_zi", "1.23万", "[ff00f6]Thing", true, "ui_bb_tbk_zi_t"},
        {"blue equipment at level 0", 1, 3, 1, 1, 0, "icon_sword", true, "ui_bb_tbk_lan", "1", "[4e9cfc]Thing", true, "ui_bb_tbk_lan_t"},
        {"grey material: no code", 2, 0, 1, 0, 5, "icon_stone", true, "ui_bb_tbk_hui", "", "Thing", false, "old"},
        {"colour 6: no frame, no code", 2, 6, 2, 9999, 0, "icon_gem", true, "", "9999", "Thing", false, "old"},
        {"an icon no atlas holds", 3, 5, 0, 100000000, 0, "icon_none", false, "ui_bb_tbk_cheng", "1亿", "[ff9000]Thing", false, "old"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AddItem(10, "Thing", c.icon, [&](Row& row) {
            row.Type = c.type;
            row.Color = c.color;
            // Quality stays 4 while Color varies, so the quality label cannot be taking its number
            // from the colour.
            row.Quality = 4;
            row.hasDebrisIcon = c.debris;
        });
        Ref<gameui::UIItemBase> widget = MakeWidget();
        // Read before Init, which may replace it; the check below compares with the atlas the
        // prefab had.
        Ref<uikit::UIAtlas> prefabAtlas = widget->sp_icon->get_atlas();
        widget->itemId = 10;
        widget->itemNum = c.num;
        widget->itemLv = c.lv;
        widget->Init();
        EXPECT_EQ(Utf8(widget->sp_icon->get_spriteName()), c.icon);
        EXPECT_EQ(widget->sp_icon->get_atlas().Get(), c.iconInItemAtlas ? itemAtlas.Get() : prefabAtlas.Get());
        EXPECT_EQ(widget->go_debris->get_activeSelf(), c.debris == 1);
        // A colour without a frame clears the sprite name instead of keeping "old".
        EXPECT_EQ(Utf8(widget->sp_color->get_spriteName()), c.frame);
        EXPECT_EQ(Utf8(widget->lb_num->get_text()), c.count) << "a count of 0 shows nothing";
        EXPECT_EQ(Utf8(widget->lb_name->get_text()), c.shownName);
        EXPECT_EQ(Utf8(widget->lb_quality->get_text()), "品质: 4");
        EXPECT_EQ(widget->sp_lv->get_gameObject()->get_activeSelf(), c.badge) << "only equipment has the badge";
        EXPECT_EQ(Utf8(widget->sp_lv->get_spriteName()), c.badgeSprite);
        // For kinds without a badge the level label is not written at all, so it keeps "old"
        // although the case gives a level.
        EXPECT_EQ(Utf8(widget->lb_lv->get_text()), c.badge ? std::to_string(c.lv) : std::string("old"));
    }
}

// Init has to test each part before using it. The first call has no parts at all; the second has a
// name and a badge but neither the frame nor the level label that go with the badge.
TEST_F(ItemWidgetTest, APrefabWithoutAPartSkipsIt)
{
    AddItem(10, "Thing", "icon_sword", [](Row& row) { row.Type = 1; row.Color = 2; });
    Ref<gameui::UIItemBase> widget = Add<gameui::UIItemBase>(MakeObject("Bare"));
    widget->itemId = 10;
    widget->itemNum = 3;
    widget->Init(); // nothing to fill
    widget->lb_name = Add<uikit::UILabel>(MakeObject("Name"));
    widget->sp_lv = MakeSprite(MakeObject("Badge"), itemAtlas, "old", 1); // no frame, no level label
    widget->Init();
    EXPECT_EQ(Utf8(widget->lb_name->get_text()), "[00ff66]Thing");
    EXPECT_EQ(Utf8(widget->sp_lv->get_spriteName()), "ui_bb_tbk_lv_t") << "the colour's frame names the badge";
}

// The count needs no row: it shows; the parts from the first that needs the row keep what they
// showed, and the miss is logged once.
TEST_F(ItemWidgetTest, AnIdTheTableLacksLeavesThePartsThatNeedItsRow)
{
    GameLogOn log;
    struct Case
    {
        const char* name;
        bool icon;
        const char* count;
    };
    // The icon is handled before the count and needs the row, so with an icon the fill stops
    // before the count is written. Without it the count is reached first, and 15000 shows as 1.5万.
    for (const Case c : {Case{"with an icon: nothing changes", true, "old"}, Case{"without: the count shows", false, "1.5万"}})
    {
        SCOPED_TRACE(c.name);
        Ref<gameui::UIItemBase> widget = MakeWidget();
        if (!c.icon)
        {
            // Both parts come off because each takes its value from the row, the icon from Icon
            // and the frame from Color.
            widget->sp_icon = nullptr;
            widget->sp_color = nullptr;
        }
        widget->itemId = 404;
        widget->itemNum = 15000;
        ovrintest::LogCapture lines;
        widget->Init();
        EXPECT_EQ(lines.CountMessagesContaining("找不到cfg_ItemData ID=404"), 1u);
        EXPECT_EQ(Utf8(widget->lb_num->get_text()), c.count);
        for (uikit::UILabel* label : {widget->lb_name.Get(), widget->lb_quality.Get(), widget->lb_lv.Get()})
            EXPECT_EQ(Utf8(label->get_text()), "old");
        EXPECT_EQ(Utf8(widget->sp_lv->get_spriteName()), "old");
        // The mark was created active and the fill never reached it, so it is still showing.
        EXPECT_TRUE(widget->go_debris->get_activeSelf());
    }
}

TEST_F(ItemWidgetTest, AClickOpensTheInformationOnlyWhereTheWidgetAllowsIt)
{
    for (const bool canClick : {true, false})
    {
        SCOPED_TRACE(canClick);
        // The record is shared by both passes; without this the call from the first would still be
        // there in the second.
        gameui::ClearRecordedCalls();
        Ref<gameui::UIItemBase> widget = MakeWidget();
        widget->itemId = 10;
        widget->itemNum = 4;
        widget->canClick = canClick;
        // Init has not run and the table has no row 10, so the click works from the widget's id
        // and count fields alone.
        widget->get_gameObject()->SendMessage(Text("OnClick"));
        EXPECT_EQ(gameui::RecordedCalls(), canClick ? std::vector<std::string>{"UIPopupManager.ShowItemInfo(10,4)"} : std::vector<std::string>{});
    }
}

TEST_F(ItemWidgetTest, ColourCodesAndAttributeIconsByValue)
{
    // The index is the colour value. 0 and 6 lie on either side of the five colours that have a
    // code.
    const char* codes[] = {"", "[FFFFFF]", "[00ff66]", "[4e9cfc]", "[ff00f6]", "[ff9000]", ""};
    for (uint32_t color = 0; color < std::size(codes); ++color)
        EXPECT_EQ(Utf8(UIMethod::ItemStringColor(color)), codes[color]) << color;
    // The largest 32-bit value is what -1 turns into when stored unsigned; it must give an empty
    // text like any other colour out of range.
    EXPECT_EQ(Utf8(UIMethod::ItemStringColor(4294967295u)), "");
    // The short label 暴伤, which the item information writes for a jewel, has no icon, while the
    // long form 暴击伤害 has one.
    const std::pair<const char*, const char*> icons[] = {
        {"生命", "ui_xxjm_tb_sm"}, {"格挡", "ui_xxjm_tbgd"}, {"暴击伤害", "ui_xxjm_tb_bs"}, {"韧性", "ui_xxjm_tb_rx"},
        {"暴伤", ""},              {"", ""},
    };
    for (const auto& [label, sprite] : icons)
        EXPECT_EQ(Utf8(UIMethod::SetHeroPropertyIcon(Text(label))), sprite) << label;
    EXPECT_EQ(Utf8(UIMethod::SetHeroPropertyIcon(nullptr)), "");
}

// Adds the card around a full item widget. The card has its own frame, turn tween and mark, and
// the widget inside stays hidden until the card has turned.
class ItemCardTest : public ItemWidgetTest
{
protected:
    Ref<gameui::UIItemCard> MakeCard(bool complete = true)
    {
        Ref<engine::GameObject> go = MakeObject("Card");
        Ref<gameui::UIItemCard> card = Add<gameui::UIItemCard>(go);
        // An incomplete card is the bare component with none of its parts set, for the test of a
        // broken prefab.
        if (!complete)
            return card;
        card->tw = Add<uikit::TweenRotation>(go);
        // Disabled until PlayTurn starts it, so that frames run beforehand do not turn the card.
        card->tw->set_enabled(false);
        card->tw->to = engine::Vector3{0.0f, 180.0f, 0.0f};
        card->tw->duration = 0.25f;
        Ref<gameui::UIItemBase> item = MakeWidget("CardItem");
        item->get_gameObject()->SetActive(false);
        card->item = item;
        card->sp_itemColor = MakeSprite(go, itemAtlas, "old", 5);
        card->go_icon = MakeObject("Icon", go);
        card->go_icon->SetActive(false);
        return card;
    }
};

TEST_F(ItemCardTest, ACardTurnsInTheCallersColourAndShowsTheItemAQuarterSecondLater)
{
    // The row's colour 1 differs from both colours passed to PlayTurn, which shows which of the
    // two each part uses.
    AddItem(10, "Thing", "icon_sword", [](Row& row) { row.Color = 1; });
    struct Case
    {
        uint32_t num, color;
        const char* count;
        const char* name;
        const char* frame;
    };
    for (const Case c : {Case{0, 4, "×0", "[ff00f6]Thing", "ui_bb_tbk_zi"}, Case{25000, 6, "×2.5万", "Thing", ""}})
    {
        SCOPED_TRACE(c.num);
        Ref<gameui::UIItemCard> card = MakeCard();
        Frame(); // its Start
        // The texts and the frame are checked before the next frame, so PlayTurn must fill the
        // hidden item at once and leave only its appearance for later.
        card->PlayTurn(10, c.num, c.color);
        Ref<gameui::UIItemBase> item = card->item;
        EXPECT_EQ(Utf8(item->lb_num->get_text()), c.count) << "a card shows every count";
        EXPECT_EQ(Utf8(item->lb_name->get_text()), c.name) << "the caller's colour, not the row's";
        EXPECT_EQ(Utf8(card->sp_itemColor->get_spriteName()), c.frame);
        EXPECT_EQ(Utf8(item->sp_color->get_spriteName()), "ui_bb_tbk_bai") << "the item's own frame keeps the row's";
        EXPECT_TRUE(card->tw->get_enabled());
        std::vector<bool> shown;
        for (int frame = 0; frame < 3; ++frame)
        {
            // Here the frame runs first, so the entries stand for one, two and three frames after
            // the turn began: the item is still hidden after the first and shown from the second.
            Frame();
            shown.push_back(item->get_gameObject()->get_activeSelf());
        }
        EXPECT_EQ(shown, (std::vector<bool>{false, true, true}));
    }
}

TEST_F(ItemCardTest, AClickRaisesTheCardsEventAndSetIconShowsItsMark)
{
    Ref<gameui::UIItemCard> card = MakeCard();
    card->get_gameObject()->SendMessage(Text("OnClick")); // no handler: nothing
    Ref<gameuitest::CardClickRecorder> recorder = tavrec::vm::New<gameuitest::CardClickRecorder>();
    Ref<gameui::UIItemCard::ClickDelegate> handler = gameui::UIItemCard::ClickDelegate::New<&gameuitest::CardClickRecorder::Clicked>(recorder);
    card->add_eventClick(handler);
    card->get_gameObject()->SendMessage(Text("OnClick"));
    // Stops the test if the list is empty, because the next line reads its first element.
    ASSERT_EQ(recorder->clicked->Count(), 1);
    EXPECT_EQ(recorder->clicked->Get(0).Get(), card.Get());
    // The same delegate object that was added is removed; the click after it must leave the count
    // at 1.
    card->remove_eventClick(handler);
    card->get_gameObject()->SendMessage(Text("OnClick"));
    EXPECT_EQ(recorder->clicked->Count(), 1);
    card->SetIcon();
    EXPECT_TRUE(card->go_icon->get_activeSelf());
}

TEST_F(ItemCardTest, ACardPrefabWithoutItsPartsIsLoggedByNameOnceAndStillTurns)
{
    AddItem(10, "Thing", "icon_sword");
    GameLogOn log;
    Ref<gameui::UIItemCard> card = MakeCard(false);
    // The name is set before the first frame, because Start writes it into the message.
    card->get_gameObject()->set_name(Text("BrokenCard"));
    ovrintest::LogCapture lines;
    // Several frames run so that a check repeated in each of them would show up as more than one
    // line.
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(lines.CountMessagesContaining("Item card BrokenCard has no item tw sp_itemColor"), 1u);
    card->PlayTurn(10, 3, 2);
    card->SetIcon();
    Frame();
    Frame();
    // The object's conversion to bool is true while it has not been destroyed, so the card has
    // survived a turn without its parts.
    EXPECT_TRUE(engine::Object::op_Implicit(card));
    EXPECT_EQ(lines.CountMessagesContaining("Item card"), 1u) << "checked once, in Start";
}

TEST_F(ItemCardTest, ACardOfAnItemTheTableLacksKeepsItsNameAndLogsTheMissOnce)
{
    GameLogOn log;
    Ref<gameui::UIItemCard> card = MakeCard();
    ovrintest::LogCapture lines;
    // The fill of the inner item stops at the missing row, but the card writes the count and its
    // own frame from the arguments: 2 gives ×2 and colour 3 the blue frame. The name needs the row
    // and stays "old".
    card->PlayTurn(404, 2, 3);
    EXPECT_EQ(lines.CountMessagesContaining("找不到cfg_ItemData ID=404"), 1u);
    EXPECT_EQ(Utf8(card->item->lb_name->get_text()), "old");
    EXPECT_EQ(Utf8(card->item->lb_num->get_text()), "×2");
    EXPECT_EQ(Utf8(card->sp_itemColor->get_spriteName()), "ui_bb_tbk_lan");
}

// Init has to tell a currency from an item by its id, because the table has no row for the
// currencies and looking one up would log a miss.
TEST_F(ItemWidgetTest, AMailAttachmentIsAnItemOrACurrencyShownWhole)
{
    AddItem(10, "Thing", "icon_sword", [](Row& row) { row.Color = 2; });
    GameLogOn log;
    struct Case
    {
        uint32_t id, num;
        const char* count;
        const char* frame;
        const char* icon;
    };
    // The item's 50000 is shortened to 5万, while the currency's 5000000 is written in full and a
    // currency count of 0 is shown. Id 1003 has no picture: its frame keeps "old" and its icon is
    // cleared.
    const Case cases[] = {
        {10, 50000, "5万", "ui_bb_tbk_lv", "icon_sword"},
        {1001, 5000000, "5000000", "ui_fbjsjm_yb", ""},
        {1002, 12, "12", "ui_bb_tbk_hui", "ui_zjm_jb"},
        {1006, 0, "0", "ui_fbjsjm_exp", ""},
        {1003, 7, "7", "old", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        Ref<gameui::UIItem_mail> mail = MakeWidget<gameui::UIItem_mail>("Attachment");
        mail->itemId = c.id;
        mail->itemNum = c.num;
        ovrintest::LogCapture lines;
        // Goes through a base reference, as code that knows only the common item type would, and
        // must still reach the attachment's own handling.
        Ref<gameui::UIItemBase>(mail)->Init();
        EXPECT_EQ(Utf8(mail->lb_num->get_text()), c.count);
        EXPECT_EQ(Utf8(mail->sp_color->get_spriteName()), c.frame);
        EXPECT_EQ(Utf8(mail->sp_icon->get_spriteName()), c.icon);
        // An empty expected name stands for an icon sprite that is switched off, not just left
        // without a name.
        EXPECT_EQ(mail->sp_icon->get_enabled(), *c.icon != '\0') << "an id without an icon draws none";
        EXPECT_FALSE(lines.HasMessageContaining("找不到")) << "a currency is no miss";
    }
}
}
}
