// The jewel screen and its inlay panel: the slots' add mark, red dot and fallback icon, the bonus
// lines, the list by quality with the owned jewel in colour, the inlay and removal requests and
// their tips, the sources of the slot's jewel, the hero stepping, and data larger than the prefab.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/CancelJewel.tav.h"
#include "Game/Msg/Classes/EquiptJewel.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/Jewel.tav.h"
#include "Game/Msg/Classes/JewelSlot.tav.h"
#include "Game/Msg/Classes/Property.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIGetItemGuide.tav.h"
#include "Game/UI/Equipment/UIJewelInlay.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "tests/Support/LogCapture.h"

#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIInlaySlot;
using gameui::UIInlayUI;
using gameui::UIJewelInlay;
using gameui::UIJewelInlayProperty;
using gameui::UIJewelInlaySlot;
using Items = tavrec::vm::corlib::List<Ref<msg::Item>>;

// Kind 1 (slot 1) in four qualities; kind 2 in one.
constexpr uint32_t kRed1 = 5101, kRed2 = 5102, kRed3 = 5103, kRed4 = 5104, kBlue1 = 5201;
// Two ids that are easy to mix up. The hero slot is the team member's position, sent in both
// requests, and it differs from jewel slots 1 and 2. The net id names one owned item and differs
// from its table id, so a request carrying the wrong number fails the comparison.
constexpr uint32_t kHeroSlot = 3, kOwnedNetId = 77;

// Fixture that swaps the game's static tables, bag, team and tip box for small ones of its own,
// builds a wired screen on top and puts the old statics back afterwards. Tests change the data
// through Jewels and Own, refresh the screen with Init or OnEnter, then read the widgets or the
// recorded request.
class JewelInlayTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        gameui::ClearRecordedCalls();
        // The old statics are read before anything below assigns them. A save moved further down
        // would record this fixture's own objects, and TearDown would then leave them behind for
        // the next test.
        m_GemsWas = gameui::UIGlobal::gemData.Get();
        m_HeroesWas = gameui::UIGlobal::heroData.Get();
        m_TeamWas = gameui::UITeamManager::instance.Get();
        m_BoxesWas = gameui::UIBoxManager::instance.Get();
        m_AwakeWas = ConfigsData::cfg_HeroAwakeItem.Get();
        m_SystemsWas = ConfigsData::cfg_itemSystemGuide.Get();
        m_SectionsWas = ConfigsData::cfg_itemGuide.Get();
        gameui::UIGlobal::gemData = tavrec::vm::New<Items>().Get();
        // The atlas knows just these two sprites, so an item row with any other icon name
        // exercises the fallback.
        atlases->item_gem = MakeAtlas("Gems", {"gem_red", "gem_blue"}).Get();

        const uint32_t reds[] = {kRed1, kRed2, kRed3, kRed4};
        // Quality q gets id 5100 + q, colour q and attack 10 * q. For q = 2 that is kRed2 with
        // attack 20, which is where the expected attribute lines of the list test come from.
        for (uint32_t q = 1; q <= 4; ++q)
            AddItem(reds[q - 1], "Red", "gem_red", [q](Row& r) { r.Type = 2, r.Stype = 5, r.Sstype = 1, r.Quality = q, r.Color = q, r.Attack = 10 * q; });
        // The one jewel here with two attributes, 5 and 2, so a tap on its slot must produce two
        // lines in the inlay panel.
        AddItem(kBlue1, "Blue", "gem_blue", [](Row& r) { r.Type = 2, r.Stype = 5, r.Sstype = 2, r.Quality = 1, r.Color = 1, r.Con = 5, r.Rat = 2; });

        Ref<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::HeroAwakeItem>>> awake =
            tavrec::vm::New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::HeroAwakeItem>>>();
        // Supplies the guide items that drive the sources list: item1 answers for jewel slot 1 and
        // item2 for slot 2. A slot number without such an item, like 7 in the sources test, finds
        // nothing here.
        Ref<ConfigsData::HeroAwakeItem> guide = tavrec::vm::New<ConfigsData::HeroAwakeItem>();
        guide->lv = 1, guide->item1 = kRed1, guide->item2 = kBlue1, guide->item3 = 9003;
        awake->Set(1, guide);
        ConfigsData::cfg_HeroAwakeItem = awake.Get();
        // Both source tables start empty; the sources test adds its own rows to them.
        ConfigsData::cfg_itemSystemGuide = tavrec::vm::New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtItemSystemGuide>>>().Get();
        ConfigsData::cfg_itemGuide = tavrec::vm::New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtItemGuide>>>().Get();

        Ref<gameui::UITeamManager> team = tavrec::vm::New<gameui::UITeamManager>();
        member = tavrec::vm::New<msg::TeamData>().Get();
        member->set_Slot(kHeroSlot);
        // Default state: slot 1 empty, slot 2 holding the blue jewel, no bonus. The call writes
        // into member, so member has to exist first.
        Jewels({{1, 0}, {2, kBlue1}}, {});
        team->currentTeamData = member.Get();
        gameui::UITeamManager::instance = team.Get();
        Ref<engine::GameObject> boxes = MakeObject("UIMessageBox");
        // Deactivated before the component is added, so that the box manager does not wake up; the
        // tests need it as an instance, not as a working box.
        boxes->SetActive(false);
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
        // Tips left by an earlier test would otherwise show up in the exact comparisons with
        // PendingTips.
        gameui::UIGlobal::commonTips->Clear();
        // Comes last because activating the screen runs its Awake and Start, which should find the
        // tables, bag and team already in place. The sizes are two slots, four qualities and three
        // attribute lines.
        MakeScreen(2, 4, 3);
    }
    void TearDown() override
    {
        // The statics go back before the base class tears down its own part, mirroring SetUp,
        // where the base ran first.
        ConfigsData::cfg_itemGuide = m_SectionsWas.Get();
        ConfigsData::cfg_itemSystemGuide = m_SystemsWas.Get();
        ConfigsData::cfg_HeroAwakeItem = m_AwakeWas.Get();
        gameui::UIBoxManager::instance = m_BoxesWas.Get();
        gameui::UITeamManager::instance = m_TeamWas.Get();
        gameui::UIGlobal::heroData = m_HeroesWas.Get();
        gameui::UIGlobal::gemData = m_GemsWas.Get();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    // The member's jewel slots (number, inlaid id) and bonus (code, value).
    void Jewels(std::vector<std::pair<uint32_t, uint32_t>> slots, std::vector<std::pair<uint32_t, uint32_t>> bonus)
    {
        // Builds a whole new Jewel message on every call, so slots and bonus from an earlier call
        // do not linger. The screen is not told; the caller refreshes it.
        Ref<msg::Jewel> jewel = tavrec::vm::New<msg::Jewel>();
        jewel->set_Slots(tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::JewelSlot>>>());
        for (auto [number, id] : slots)
        {
            Ref<msg::JewelSlot> slot = tavrec::vm::New<msg::JewelSlot>();
            slot->set_Slot(number);
            slot->set_Id(id);
            jewel->get_Slots()->Add(slot);
        }
        Ref<msg::Property> total = tavrec::vm::New<msg::Property>();
        // Code 2 sets attack, code 6 sets Rat and any other code sets Con, so {1, 5} means Con 5.
        // The values land in named fields, which loses the order of the pairs: a test cannot
        // dictate the display order through its argument.
        for (auto [code, value] : bonus)
            code == 2 ? total->set_Attack(value) : code == 6 ? total->set_Rat(value) : total->set_Con(value);
        jewel->set_Property(total);
        member->set_Jewel(jewel);
    }
    // Appends to the shared bag without merging, so calls add up until the bag is cleared. itemId
    // is the table row, netId the particular item that an inlay request names, and num the count
    // shown on the widget.
    void Own(uint32_t itemId, uint32_t netId, uint32_t num)
    {
        Ref<msg::Item> item = tavrec::vm::New<msg::Item>();
        item->set_ItemId(itemId);
        item->set_NetId(netId);
        item->set_Num(num);
        gameui::UIGlobal::gemData->Add(item);
    }

    // Gives every field its own child object, so a test can look at the visibility of one part,
    // such as the name label, without affecting the others.
    Ref<UIInlaySlot> MakeWidget(Ref<engine::GameObject> parent, const char* name)
    {
        Ref<engine::GameObject> go = MakeObject(name, parent);
        Ref<UIInlaySlot> widget = Add<UIInlaySlot>(go);
        widget->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", go));
        widget->sp_color = Add<uikit::UISprite>(MakeObject("Frame", go));
        widget->lb_num = Add<uikit::UILabel>(MakeObject("Count", go));
        widget->lb_name = Add<uikit::UILabel>(MakeObject("Name", go));
        widget->lb_quality = Add<uikit::UILabel>(MakeObject("Quality", go));
        widget->sp_lv = Add<uikit::UISprite>(MakeObject("Badge", go));
        widget->toggle = Add<uikit::UIToggle>(MakeObject("Toggle", go));
        return widget;
    }
    // Can be called again within a test when it needs other sizes. screen and panel then refer to
    // the new objects, and SlotWidget, Tap and Lines follow them.
    void MakeScreen(int slots, int qualities, int lines)
    {
        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        // The templates sit under an inactive parent, so their components stay asleep while they
        // serve as sources for copies.
        prefabs->SetActive(false);
        Ref<engine::GameObject> lineGo = MakeObject("Line", prefabs);
        Ref<UIJewelInlayProperty> line = Add<UIJewelInlayProperty>(lineGo);
        line->lb_property = Add<uikit::UILabel>(MakeObject("Text", lineGo));
        line->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", lineGo));
        Ref<engine::GameObject> guideGo = MakeObject("Guide", prefabs);
        Add<gameui::UIGetItemGuide>(guideGo);

        Ref<engine::GameObject> go = MakeObject("JewelInlay");
        // Kept inactive while the fields are filled in. Were it active, Awake would run as soon as
        // the component is added, with the lists empty and the references null.
        go->SetActive(false);
        screen = Add<UIJewelInlay>(go).Get();
        screen->rewardsGrid = Add<uikit::UIGrid>(MakeObject("Bonus", go)).Get();
        // The template for the bonus lines, which the screen places under rewardsGrid. The panel's
        // attribute lines further down are fixed widgets instead, so their number is a limit.
        screen->go_heroProperty = lineGo.Get();
        for (int i = 0; i < slots; ++i)
        {
            Ref<engine::GameObject> slotGo = MakeObject("Slot", go);
            Ref<UIJewelInlaySlot> slot = Add<UIJewelInlaySlot>(slotGo);
            slot->go_icon = MakeObject("IconGroup", slotGo);
            slot->go_add = MakeObject("Add", slotGo);
            slot->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", slotGo));
            slot->go_redIcon = MakeObject("Red", slotGo);
            screen->slotList->Add(slot);
        }
        Ref<engine::GameObject> panelGo = MakeObject("Inlay", go);
        panel = Add<UIInlayUI>(panelGo).Get();
        panel->go_ui = MakeObject("Root", panelGo).Get();
        panel->bt_inlay = Add<uikit::UIButton>(MakeObject("InlayButton", panelGo)).Get();
        panel->bt_del = Add<uikit::UIButton>(MakeObject("DelButton", panelGo)).Get();
        panel->itemInlay = MakeWidget(panelGo, "Current").Get();
        for (int i = 0; i < qualities; ++i)
            panel->items->Add(MakeWidget(panelGo, "Quality"));
        for (int i = 0; i < lines; ++i)
        {
            Ref<engine::GameObject> attributeGo = MakeObject("Attribute", panelGo);
            Ref<UIJewelInlayProperty> attribute = Add<UIJewelInlayProperty>(attributeGo);
            attribute->lb_property = Add<uikit::UILabel>(MakeObject("Text", attributeGo));
            attribute->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", attributeGo));
            panel->propertyList->Add(attribute);
        }
        panel->go_links = MakeObject("Links", panelGo).Get();
        panel->guide_grid = Add<uikit::UIGrid>(MakeObject("Sources", panelGo)).Get();
        panel->go_guideMsg = guideGo.Get();
        screen->ui_inlay = panel.Get();
        go->SetActive(true); // Awake
        Frame();             // Start
    }

    Ref<UIJewelInlaySlot> SlotWidget(int i) { return screen->slotList->Get(i); }
    static bool Shown(Ref<engine::GameObject> go) { return go->get_activeSelf(); }
    // Collects the texts of the active attribute lines only. A line that the panel has hidden may
    // still hold old text, and skipping it lets a test compare the exact number of lines as well
    // as their content.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < panel->propertyList->Count(); ++i)
            if (Ref<UIJewelInlayProperty> line = panel->propertyList->Get(i); line->get_gameObject()->get_activeSelf())
                texts.push_back(Utf8(line->lb_property->get_text()));
        return texts;
    }
    // The argument is the widget's index from 0, not the jewel slot's number: with the default
    // data Tap(1) opens slot 2. The click is sent by message name, so the slot's own handler runs.
    void Tap(int slot)
    {
        SlotWidget(slot)->SendMessage(Text("OnClick"));
    }

    tavrec::gc::Root<msg::TeamData> member;
    tavrec::gc::Root<UIJewelInlay> screen;
    tavrec::gc::Root<UIInlayUI> panel;

private:
    // What SetUp displaced. These are gc roots because the statics stop referring to the old
    // objects while a test runs.
    tavrec::gc::Root<Items> m_GemsWas;
    tavrec::gc::Root<msg::HeroData> m_HeroesWas;
    tavrec::gc::Root<gameui::UITeamManager> m_TeamWas;
    tavrec::gc::Root<gameui::UIBoxManager> m_BoxesWas;
    tavrec::gc::Root<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::HeroAwakeItem>>> m_AwakeWas;
    tavrec::gc::Root<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtItemSystemGuide>>> m_SystemsWas;
    tavrec::gc::Root<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtItemGuide>>> m_SectionsWas;
};

TEST_F(JewelInlayTest, ASlotShowsTheAddMarkTheRedDotOrItsJewel)
{
    struct Case
    {
        // The last case puts slot number 2 into widget 0, so the accepted kind must come from the
        // slot's number and not from the widget's position. There the bag holds a red of quality 4
        // against a blue of quality 1, yet no dot appears, because the kind differs.
        const char* name;
        uint32_t number, inlaid;
        std::vector<uint32_t> bag;
        bool icon, add, red;
        const char* sprite;
    } cases[] = {
        {"empty with a jewel of its kind", 1, 0, {kRed2}, false, true, false, nullptr},
        {"empty with another kind only", 1, 0, {kBlue1}, false, false, false, nullptr},
        {"empty with nothing", 1, 0, {}, false, false, false, nullptr},
        {"a better one in the bag", 1, kRed2, {kBlue1, kRed3}, true, false, true, "gem_red"},
        {"an equal one", 1, kRed2, {kRed2}, true, false, false, "gem_red"},
        {"a lower one", 1, kRed2, {kRed1}, true, false, false, "gem_red"},
        {"a better one of another kind", 2, kBlue1, {kRed4}, true, false, false, "gem_blue"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The bag outlives a case, so a jewel from the previous one could light the add mark or
        // the dot.
        gameui::UIGlobal::gemData->Clear();
        for (uint32_t id : c.bag)
            Own(id, 1, 1);
        Jewels({{c.number, c.inlaid}}, {});
        screen->Init();
        EXPECT_EQ(Shown(SlotWidget(0)->go_icon), c.icon);
        EXPECT_EQ(Shown(SlotWidget(0)->go_add), c.add);
        EXPECT_EQ(Shown(SlotWidget(0)->go_redIcon), c.red);
        // Cases with an empty slot carry a null sprite, which must not be compared: the icon is
        // hidden, and its sprite name says nothing about the slot.
        if (c.sprite != nullptr)
            EXPECT_EQ(Utf8(SlotWidget(0)->sp_icon->get_spriteName()), c.sprite);
    }
    // An icon the jewel atlas lacks: the fallback.
    AddItem(5105, "Odd", "no_such_icon", [](Row& r) { r.Type = 2, r.Sstype = 1, r.Quality = 1; });
    Jewels({{1, 5105}}, {});
    screen->Init();
    EXPECT_EQ(Utf8(SlotWidget(0)->sp_icon->get_spriteName()), "item_111001");
}

TEST_F(JewelInlayTest, TheBonusListsEachNonZeroAttributeInCodeOrder)
{
    // The pairs are given with code 6 before code 2, while the expected lines show 2 first, so the
    // order must come from the codes.
    Jewels({{1, 0}, {2, 0}}, {{6, 30}, {2, 120}});
    screen->OnEnter();
    ASSERT_EQ(screen->propertyList->Count(), 2);
    std::vector<std::string> texts;
    for (int32_t i = 0; i < 2; ++i)
        texts.push_back(Utf8(screen->propertyList->Get(i)->GetComponent<UIJewelInlayProperty>()->lb_property->get_text()));
    // 攻击 is attack (code 2) and 闪避 is dodge (code 6, the Rat field). Con stays zero and gets no
    // line.
    EXPECT_EQ(texts, (std::vector<std::string>{"攻击 [00ff66]+120", "闪避 [00ff66]+30"}));
    EXPECT_EQ(Utf8(screen->propertyList->Get(0)->GetComponent<UIJewelInlayProperty>()->sp_icon->get_spriteName()), "ui_xxjm_tb_gj");
    // A refill replaces them; leaving destroys them.
    Jewels({{1, 0}, {2, 0}}, {{1, 5}});
    screen->Init();
    // One line, not three: the two old entries are gone from the list before the new one is added.
    EXPECT_EQ(screen->propertyList->Count(), 1);
    screen->OnExit();
    // Destroyed objects leave the hierarchy with the frame, so the child count is read after one
    // has passed.
    Frame();
    EXPECT_EQ(screen->propertyList->Count(), 0);
    EXPECT_EQ(screen->rewardsGrid->get_transform()->get_childCount(), 0);
}

TEST_F(JewelInlayTest, TheListShowsEveryQualityWithTheOwnedOneInColour)
{
    Own(kRed2, kOwnedNetId, 3);
    screen->Init();
    Tap(0);
    EXPECT_TRUE(Shown(panel->go_ui));
    // The highest owned quality, not the highest listed: four qualities are on show, and the bag
    // holds quality 2.
    EXPECT_EQ(panel->maxQuality, 2);
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        Ref<UIInlaySlot> widget = panel->items->Get(i);
        // Index i stands for quality i + 1, so index 1 is kRed2, the one jewel in the bag.
        const bool owned = i == 1;
        EXPECT_EQ(widget->itemId, kRed1 + uint32_t(i));
        EXPECT_EQ(widget->itemNetId, owned ? kOwnedNetId : 0u);
        EXPECT_EQ(Utf8(widget->lb_num->get_text()), owned ? "3" : "");
        // The red channel of the icon's tint tells the states apart: 1 when owned, 0 when not.
        // Frame and badge follow the same rule, so an unowned jewel of quality 3 or 4 still gets
        // the plain white pair.
        EXPECT_EQ(widget->sp_icon->get_color().r, owned ? 1.0f : 0.0f);
        EXPECT_EQ(Utf8(widget->sp_color->get_spriteName()), owned ? "ui_bb_tbk_lv" : "ui_bb_tbk_bai");
        EXPECT_EQ(Utf8(widget->sp_lv->get_spriteName()), owned ? "ui_bb_tbk_lv_t" : "ui_bb_tbk_bai_t");
        widget->SendMessage(Text("OnClick"));
        EXPECT_EQ(panel->curSlot.Get(), widget.Get());
        EXPECT_EQ(panel->bt_inlay->get_isEnabled(), owned);
        // Attributes are shown for unowned jewels too; index 2 gives 10 * 3, so +30, although the
        // inlay button is disabled.
        EXPECT_EQ(Lines(), std::vector<std::string>{"攻击 [00ff66]+" + std::to_string(10 * (i + 1))});
    }
    // The empty slot's current jewel is blank.
    EXPECT_EQ(Utf8(panel->itemInlay->sp_color->get_spriteName()), "ui_bb_tbk_bai");
    EXPECT_FALSE(panel->itemInlay->lb_name->get_gameObject()->get_activeSelf());
    // The loop above left the last widget selected, so this has to move the choice back from index
    // 3 to index 1 for the next checks to hold.
    panel->SelectMaxQuality();
    EXPECT_EQ(panel->curSlot.Get(), panel->items->Get(1));
    EXPECT_TRUE(panel->items->Get(1)->toggle->get_value());
}

TEST_F(JewelInlayTest, InlayAndRemovalSendOnlyWhatTheyCan)
{
    Own(kRed2, kOwnedNetId, 3);
    screen->Init();
    Tap(0);
    // Nothing owned picked: the tip, no request.
    gamenet::NetworkMgr::recMsgId = 0;
    // Quality 1 is listed but not owned. OnInlay is called directly, past the disabled button, so
    // its own check has to hold the request back.
    panel->items->Get(0)->SendMessage(Text("OnClick"));
    panel->OnInlay();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
    EXPECT_EQ(PendingTips(), std::vector<std::string>{"没有此宝石，不能镶嵌！"});
    panel->items->Get(1)->SendMessage(Text("OnClick"));
    panel->OnInlay();
    // An assertion that stops the test, because SentBody is parsed next and would not hold an
    // inlay request if none had gone out.
    ASSERT_EQ(gamenet::NetworkMgr::recMsgId, 48);
    Ref<msg::EquiptJewel> inlay = msg::EquiptJewel::Deserialize(SentBody());
    EXPECT_EQ(inlay->get_SlotId(), kHeroSlot);
    // The net id 77, not the table id 5102: the server is told which owned item to use.
    EXPECT_EQ(inlay->get_JewelId(), kOwnedNetId);
    // The empty slot has nothing to remove; the occupied one sends its number.
    gameui::UIGlobal::commonTips->Clear();
    // The inlay above left its id here; without the reset the check that nothing was sent would
    // fail.
    gamenet::NetworkMgr::recMsgId = 0;
    panel->OnDel();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
    EXPECT_EQ(PendingTips(), std::vector<std::string>{"当前没装备宝石！"});
    Tap(1);
    EXPECT_EQ(Utf8(panel->itemInlay->sp_icon->get_spriteName()), "gem_blue");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"生命 [00ff66]+5", "闪避 [00ff66]+2"}));
    panel->OnDel();
    ASSERT_EQ(gamenet::NetworkMgr::recMsgId, 35);
    Ref<msg::CancelJewel> removal = msg::CancelJewel::Deserialize(SentBody());
    EXPECT_EQ(removal->get_Slot(), kHeroSlot);
    // The number of the jewel slot, 2, taken from the slot data and not the widget index 1. The
    // field checked before it holds the hero's slot, 3.
    EXPECT_EQ(removal->get_JewelSlot(), 2u);
    EXPECT_EQ(Lines(), std::vector<std::string>{}) << "closing empties the lines";
}

TEST_F(JewelInlayTest, TheSourcesFollowTheSlotsGuideItem)
{
    Ref<ConfigsData::TxtItemSystemGuide> system = tavrec::vm::New<ConfigsData::TxtItemSystemGuide>();
    system->systemId = 4;
    // This table is keyed by system and lists the items it yields, so finding a source for an item
    // means looking through the rows' lists.
    system->itemId = tavrec::vm::New<tavrec::vm::corlib::List<uint32_t>>();
    system->itemId->Add(kBlue1);
    ConfigsData::cfg_itemSystemGuide->Set(4, system);
    // Keyed the other way round, by item, with a list of sections. Two sections must become two
    // entries in the panel.
    Ref<ConfigsData::TxtItemGuide> sections = tavrec::vm::New<ConfigsData::TxtItemGuide>();
    sections->itemId = kRed1;
    sections->chapterId = tavrec::vm::New<tavrec::vm::corlib::List<uint32_t>>();
    sections->chapterId->Add(10101);
    sections->chapterId->Add(10102);
    ConfigsData::cfg_itemGuide->Set(kRed1, sections);
    // Slots 1 and 2 have a guide item and 7 has none. The third slot needs a third widget, hence
    // the larger screen on the next line.
    Jewels({{1, 0}, {2, 0}, {7, 0}}, {});
    MakeScreen(3, 4, 3);
    screen->Init();
    Tap(0);
    EXPECT_EQ(screen->curItemId, kRed1);
    EXPECT_TRUE(Shown(panel->go_links));
    EXPECT_EQ(panel->gudeList->Count(), 2);
    EXPECT_EQ(panel->gudeList->Get(1)->GetComponent<gameui::UIGetItemGuide>()->section_id, 10102u);
    Tap(1);
    EXPECT_EQ(screen->curItemId, kBlue1);
    // The links object shows for the item with sections and hides for the one that has just a
    // system as its source, though the list still gets an entry for that system.
    EXPECT_FALSE(Shown(panel->go_links));
    ASSERT_EQ(panel->gudeList->Count(), 1);
    EXPECT_EQ(panel->gudeList->Get(0)->GetComponent<gameui::UIGetItemGuide>()->systemId, 4u);
    // Slot 7 has no guide item: the last one's sources stay.
    Tap(2);
    EXPECT_EQ(screen->curItemId, kBlue1);
    EXPECT_EQ(panel->gudeList->Count(), 1);
}

TEST_F(JewelInlayTest, TheHeroButtonsWrapAroundTheList)
{
    Ref<msg::HeroData> heroes = tavrec::vm::New<msg::HeroData>();
    heroes->set_Hero(tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Hero>>>());
    for (uint32_t cid : {11u, 12u, 13u})
    {
        Ref<msg::Hero> hero = tavrec::vm::New<msg::Hero>();
        hero->set_Cid(cid);
        heroes->get_Hero()->Add(hero);
    }
    gameui::UIGlobal::heroData = heroes.Get();
    // Starts on the first hero, so one step back must wrap to the last, 13, and the next step
    // forward must wrap to 11 again. The final step checks an ordinary move.
    screen->curHeroCid = 11;
    screen->OnBack();
    EXPECT_EQ(screen->curHeroCid, 13u);
    screen->OnNext();
    EXPECT_EQ(screen->curHeroCid, 11u);
    screen->OnNext();
    EXPECT_EQ(screen->curHeroCid, 12u);
}

TEST_F(JewelInlayTest, DataLargerThanThePrefabShowsWhatFitsLoggedOnce)
{
    GameLogOn logOn;
    // Three slots on a prefab of two, a quality 5 jewel on a list of four, a jewel of four
    // attributes on three lines.
    AddItem(5106, "Red5", "gem_red", [](Row& r) { r.Type = 2, r.Sstype = 1, r.Quality = 5, r.Attack = 1; });
    // Four attributes for three lines: the first three are shown and Hit is the one that drops
    // out.
    AddItem(5107, "Many", "gem_red", [](Row& r) { r.Type = 2, r.Sstype = 3, r.Quality = 1, r.Con = 1, r.Attack = 2, r.Phydef = 3, r.Hit = 4; });
    Own(5106, 90, 1);
    Jewels({{1, 0}, {2, 0}, {3, 5107}}, {});
    ovrintest::LogCapture lines;
    // Every oversize condition occurs twice, so a count of 1 for each message below shows that
    // repeats are not logged.
    for (int i = 0; i < 2; ++i)
    {
        screen->Init();
        Tap(0);
        // Shows the four-attribute jewel directly, since the tap lists kind 1 and this one is of
        // kind 3.
        panel->SetGemInfo(5107);
    }
    EXPECT_EQ(lines.CountMessagesContaining("jewel slots, the prefab 2"), 1u);
    EXPECT_EQ(lines.CountMessagesContaining("jewel quality 5 has no widget"), 1u);
    EXPECT_EQ(lines.CountMessagesContaining("jewel 5107 has more attributes"), 1u);
    EXPECT_EQ(panel->maxQuality, 0) << "the jewel past the list is not counted";
    EXPECT_EQ(Lines(), (std::vector<std::string>{"生命 [00ff66]+1", "攻击 [00ff66]+2", "物防 [00ff66]+3"}));
    // A shorter list: the widget without a slot shows nothing and its tap opens nothing.
    Jewels({{1, 0}}, {});
    screen->Init();
    // This widget showed slot 2 a moment ago, so the refresh has to clear widgets beyond the end
    // of the list too.
    EXPECT_FALSE(Shown(SlotWidget(1)->go_icon));
    EXPECT_FALSE(Shown(SlotWidget(1)->go_add));
    // No team member: no slots, no bonus.
    gameui::UITeamManager::instance = nullptr;
    screen->Init();
    // The bag still holds a jewel of kind 1, which would light the add mark on an empty slot 1. A
    // dark mark therefore means that no slot was filled in at all.
    EXPECT_FALSE(Shown(SlotWidget(0)->go_add));
}
}
}
