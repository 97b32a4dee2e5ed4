/*
 * Fills a hero's detail sheet, four text labels, from a HeroProperty record. Init() shows the
 * owned hero named by curHeroCid, while Init(heroId) builds a level 1 record from the tables as a
 * preview; both end in Show. isPreview, set by whichever Init ran last, decides whether the
 * level-up, advance and arrow buttons are visible and whether their handlers act. Those handlers
 * work on curHeroCid, which a preview leaves untouched.
 */
#include "Game/UI/Hero/UIHeroMoreInformation.tav.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/HeroRowColumns.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UISetPanelDepth.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"

#include <cstdint>
#include <string>

namespace gameui
{
using gamebattle::CHeroData;
using gamebattle::HeroProperty;
using gamedata::ConfigsData;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
constexpr float kSheetLvUpDelay = 0.2f;
constexpr float kSheetAdvanceDelay = 0.02f;

// The formation counts as open when it is anywhere in the list of open screens, not only on top; a
// missing list counts as closed.
bool SheetFormationOpen()
{
    Ref<corlib::List<UI>> open = UIGlobal::openUI;
    return open.Get() != nullptr && open->Contains(UI::TEAM);
}

void SheetShowButton(Ref<uikit::UIButton> button, bool shown)
{
    if (Object::op_Implicit(button))
        button->get_gameObject()->SetActive(shown);
}
}

void UIHeroMoreInformation::Start()
{
    WireHeroScreenButton(bt_lvUp, EventDelegate::Callback::New<&UIHeroMoreInformation::OnLvUp>(this));
    WireHeroScreenButton(bt_advanced, EventDelegate::Callback::New<&UIHeroMoreInformation::OnAdvanced>(this));
    WireHeroScreenButton(bt_backHero, EventDelegate::Callback::New<&UIHeroMoreInformation::OnBack>(this));
    WireHeroScreenButton(bt_nextHero, EventDelegate::Callback::New<&UIHeroMoreInformation::OnNext>(this));
}

// Also the refresh after Step, so it reads the record anew each time. With the formation open the
// record comes from CHeroData::GetHeroPro instead of the stored one.
void UIHeroMoreInformation::Init()
{
    RecordCall("UIHeroMoreInformation.Init");
    isPreview = false;
    ShowOwnedHeroButtons(true);
    Show(SheetFormationOpen() ? CHeroData::GetHeroPro(curHeroCid) : StoredHeroRecord(curHeroCid));
}

// Builds a hero that the player need not own. The msg::Hero made here lives only in this record
// and gets just an actor id, level 1 and a rating; it is not entered among the player's heroes.
void UIHeroMoreInformation::Init(uint32_t heroId)
{
    isPreview = true;
    ShowOwnedHeroButtons(false);
    Ref<ConfigsData::Hero> row = HeroRowOrLog(heroId);
    // Show(nullptr) blanks the labels, so an unknown id does not leave the previous hero's text
    // standing.
    if (row.Get() == nullptr)
    {
        Show(nullptr);
        return;
    }
    auto hero = New<msg::Hero>();
    hero->set_ActorId(heroId);
    hero->set_Lv(1);
    auto record = New<HeroProperty>();
    record->hero = hero;
    // The literal 1 in these formula calls has to agree with the level set on the hero above, or
    // the sheet would show one level with the values of another.
    record->con = UIMethod::Con(1, heroId);
    record->attack = UIMethod::Attack(1, heroId);
    record->phydef = UIMethod::Phydef(1, heroId);
    record->magdef = UIMethod::Magdef(1, heroId);
    record->str = UIMethod::Str(1, heroId);
    record->dex = UIMethod::Dex(1, heroId);
    record->inte = UIMethod::Int(1, heroId);
    gamebattle::CopyHeroRowColumns(record, row);
    record->needLeader = row->leader;
    record->desc = row->feature;
    record->stype = row->stype;
    record->AttackType = row->AttackType;
    record->camp = row->camp;
    record->sex = row->sex;
    Ref<ConfigsData::HeroSkill> skill;
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::HeroSkill>>> skills = ConfigsData::cfg_HeroSkill;
    // The skill's name and text are joined into one string; "[-]" is NGUI's mark for ending a text
    // colour. If the skill has no row, this is logged and the rest of the preview is still shown.
    if (skills.Get() != nullptr && skills->TryGetValue(row->id_Skill, &skill) && skill.Get() != nullptr)
        record->skillDesc = corlib::Concat(UIMethod::SetHeroNameColor(heroId), StringRef(skill->name), u"：[-]"_managed,
                                           StringRef(skill->shuoming));
    else
        LogLine("UIHeroMoreInformation: cfg_HeroSkill has no skill " + std::to_string(row->id_Skill));
    // AddGift and HeroFight both take the record, so they run only after its values are filled in,
    // and the rating comes last.
    CHeroData::AddGift(record);
    // Truncated towards zero; a negative rating shows 0.
    const float fight = UIMethod::HeroFight(record);
    // A rating of 812.9 is stored as 812 and one of -3.2 as 0. The test comes before the cast
    // because converting a negative float to an unsigned integer is undefined in C++.
    hero->set_FightCapability(fight > 0 ? uint32_t(fight) : 0);
    Show(record);
}

// The one place that writes the labels. It checks that the record has a hero and the hero a table
// row, and the text helpers below rely on this: they use the hero without testing it again.
void UIHeroMoreInformation::Show(Ref<HeroProperty> _hp)
{
    if (HeroOfRecord(_hp).Get() == nullptr || HeroRowOrLog(HeroOfRecord(_hp)->get_ActorId()).Get() == nullptr)
    {
        SetLabelText(lb_info1, std::string());
        SetLabelText(lb_info2, std::string());
        SetLabelText(lb_info3, std::string());
        SetLabelText(lb_info4, std::string());
        return;
    }
    SetLabelText(lb_info1, Info1(_hp));
    SetLabelText(lb_info2, StringRef(_hp->skillDesc.Get()));
    SetLabelText(lb_info3, Info3(_hp));
    SetLabelText(lb_info4, Info4(_hp));
}

// Picks the label from the table row rather than from the record. 3 and 2 have their own words;
// any other value, including the 0 used for a missing row, gives the third.
StringRef UIHeroMoreInformation::setStypeLabel(Ref<HeroProperty> _hp)
{
    Ref<ConfigsData::Hero> row = HeroRowOrLog(HeroOfRecord(_hp)->get_ActorId());
    const uint32_t stype = row.Get() != nullptr ? row->stype : 0;
    return stype == 3 ? u"智力"_managed : stype == 2 ? u"敏捷"_managed : u"力量"_managed;
}

StringRef UIHeroMoreInformation::Info1(Ref<HeroProperty> _hp)
{
    Ref<msg::Hero> hero = HeroOfRecord(_hp);
    return corlib::Concat(u"类型    "_managed, setStypeLabel(_hp), u"\n等级    "_managed, hero->get_Lv(), u"\n战力    "_managed,
                          hero->get_FightCapability());
}

// The attack value is the same field for every hero; only its label differs, with stype 3 shown as
// magic attack and the others as physical attack.
StringRef UIHeroMoreInformation::Info3(Ref<HeroProperty> _hp)
{
    Ref<ConfigsData::Hero> row = HeroRowOrLog(HeroOfRecord(_hp)->get_ActorId());
    const bool magic = row.Get() != nullptr && row->stype == 3;
    const std::string text = "生命    " + WholeNumberText(_hp->con) + "\n" + (magic ? "魔攻    " : "物攻    ") +
                             WholeNumberText(_hp->attack) + "\n" + "物防    " + WholeNumberText(_hp->phydef) + "\n法防    " +
                             WholeNumberText(_hp->magdef) + "\n命中    " + WholeNumberText(_hp->hit) + "\n闪避    " +
                             WholeNumberText(_hp->rat) + "\n暴击    " + WholeNumberText(_hp->cri) + "\n暴伤    " +
                             WholeNumberText(_hp->criadd) + "\n韧性    " + WholeNumberText(_hp->res) + "\n格档    " +
                             WholeNumberText(_hp->blo) + "\n穿透    " + WholeNumberText(_hp->pen);
    return tavrec::vm::String::New(text.c_str());
}

StringRef UIHeroMoreInformation::Info4(Ref<HeroProperty> _hp)
{
    return tavrec::vm::String::New(HeroTalentsText(_hp).c_str());
}

void UIHeroMoreInformation::OnLvUp()
{
    // A preview's hero is not the player's to level up.
    Ref<msg::Hero> hero = HeroOfRecord(StoredHeroRecord(curHeroCid));
    if (isPreview || hero.Get() == nullptr)
        return;
    // The limit is tested here so that a finished hero gets a tip instead of a screen with nothing
    // to gain. OnAdvanced does the same with quality.
    if (hero->get_Lv() >= UIConstValue::get_MaxLv())
    {
        HeroScreenTip("此英雄已满级了");
        return;
    }
    // The hero's id goes along with the call, so the level-up screen can open on the hero shown
    // here.
    StartCoroutine(UIQuickEnter::EnterHeroLvUp(curHeroCid, kSheetLvUpDelay));
}

void UIHeroMoreInformation::OnAdvanced()
{
    Ref<msg::Hero> hero = HeroOfRecord(StoredHeroRecord(curHeroCid));
    if (isPreview || hero.Get() == nullptr)
        return;
    if (hero->get_Quality() >= UIConstValue::get_MaxQuality())
    {
        HeroScreenTip("此英雄已进阶到最强了");
        return;
    }
    StartCoroutine(UIQuickEnter::EnterHeroAdvanced(curHeroCid, kSheetAdvanceDelay));
}

// These four buttons all act on curHeroCid, so a preview hides them together. The handlers test
// isPreview as well and do not depend on the buttons being hidden.
void UIHeroMoreInformation::ShowOwnedHeroButtons(bool shown)
{
    SheetShowButton(bt_lvUp, shown);
    SheetShowButton(bt_advanced, shown);
    SheetShowButton(bt_nextHero, shown);
    SheetShowButton(bt_backHero, shown);
}

void UIHeroMoreInformation::OnBack()
{
    Step(-1);
}

void UIHeroMoreInformation::OnNext()
{
    Step(1);
}

// Moves to the neighbouring owned hero and redraws through Init(). A preview has no place in that
// order, so the step is ignored.
void UIHeroMoreInformation::Step(int32_t by)
{
    if (isPreview)
        return;
    curHeroCid = SteppedHeroCid(curHeroCid, by);
    Init();
}

void UIHeroMoreInformation::OnExit()
{
}

void UIHeroMoreInformation::SetNull()
{
    bt_lvUp = nullptr;
    bt_advanced = nullptr;
    lb_info1 = nullptr;
    lb_info2 = nullptr;
    lb_info3 = nullptr;
    lb_info4 = nullptr;
    ui_self = nullptr;
    bt_nextHero = nullptr;
    bt_backHero = nullptr;
    setPnael = nullptr;
}

void UIHeroMoreInformation::OnDestroy()
{
    SetNull();
}
}
