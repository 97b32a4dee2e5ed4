/*
 * Fills the detail panel for the hero held in UITeamManager's currentHero: type, power, level,
 * experience, combat values, skill and talents. Start subscribes to the slots' change events and
 * to a button, and both paths end in Init, which reads the hero afresh. The Hero message supplies
 * level, experience and power, while the HeroProperty record supplies the combat figures, so the
 * first group can be shown without the second.
 */
#include "Game/UI/Team/UITeamInfo.tav.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/Team/UITeamHeroMsg.tav.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"

#include <cstdint>
#include <string>

namespace gameui
{
using gamebattle::CHeroData;
using gamebattle::HeroProperty;
using gamedata::ConfigsData;
using ovrinengine::Object;

namespace
{
Ref<msg::Hero> TeamInfoCurrentHero()
{
    Ref<UITeamManager> team = UITeamManager::instance;
    // A destroyed manager converts to false, so callers get null rather than the hero of a closed
    // screen.
    return Object::op_Implicit(team) ? Ref<msg::Hero>(team->currentHero.Get()) : Ref<msg::Hero>();
}

// A caption, with its closing code, in the orange code.
std::string TeamInfoCaption(const char* caption)
{
    // The [-] inside the caption ends the colour, so a value appended after it is drawn in the
    // label's normal colour.
    return Utf8Of(UIConstValue::get_Orange()) + caption;
}
}

void UITeamInfo::Start()
{
    instance = this;
    WireHeroScreenButton(bt_enter, uikit::EventDelegate::Callback::New<&UITeamInfo::onChange>(this));
    Ref<UITeamManager> team = UITeamManager::instance;
    // UITeamManager sets its instance in Awake. If none is present when this runs, no slot is
    // subscribed and the panel refreshes just through the button or direct calls to Init.
    for (int32_t i = 0; Object::op_Implicit(team) && team->heroList.Get() != nullptr && i < team->heroList->Count(); ++i)
        if (Ref<UITeamHeroMsg> slot = team->heroList->Get(i); Object::op_Implicit(slot))
            slot->add_onChangeEvent(UITeamHeroMsg::changeDelegate::New<&UITeamInfo::OnChange>(this));
}

void UITeamInfo::Init()
{
    Ref<msg::Hero> hero = TeamInfoCurrentHero();
    // With no hero, or one whose actor id is 0, the labels keep their former text.
    if (hero.Get() == nullptr || hero->get_ActorId() == 0)
        return;
    // The combined record is looked up by Cid, the config row by ActorId; the two ids must not be
    // swapped.
    Ref<HeroProperty> p = CHeroData::GetHeroPro(hero->get_Cid());
    Ref<ConfigsData::Hero> row = HeroRowOrLog(hero->get_ActorId());
    SetLabelText(lb_info1, TeamInfoCaption("类型    [-]") + Utf8Of(setStypeLabel()));
    SetLabelText(lb_info1_2, TeamInfoCaption("战力   [-]") + std::to_string(hero->get_FightCapability()));
    SetLabelText(lb_lv, "Lv." + std::to_string(hero->get_Lv()));
    Ref<ConfigsData::Exp> exp;
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::Exp>>> levels = ConfigsData::cfg_Exp;
    if (levels.Get() == nullptr || !levels->TryGetValue(hero->get_Lv(), &exp) || exp.Get() == nullptr)
    {
        LogMissingRowOnce("ExpLv", hero->get_Lv());
        SetLabelText(lb_exp, std::string());
    }
    else
    {
        // With 120 points at a level whose row has heroExp 500, the label reads 120/500.
        SetLabelText(lb_exp, std::to_string(hero->get_Exp()) + "/" + std::to_string(exp->heroExp));
        if (Object::op_Implicit(sl_exp))
            sl_exp->set_value(ExperienceBarValue(hero->get_Exp(), exp->heroExp));
    }
    // Without the combined record the values, skill and talents stay empty.
    if (p.Get() == nullptr)
    {
        LogMissingRowOnce("the hero cache", hero->get_Cid());
        // The old text has to go, or the previous hero's figures would stand beside the new hero's
        // level and power.
        for (Ref<uikit::UILabel> label : {lb_info2, lb_info2_2, lb_info3, lb_info3_2, lb_info4, lb_info5})
            SetLabelText(label, std::string());
        return;
    }
    // The attack field is the same for both kinds of hero and just its caption changes; type 3
    // gets the magic one, and a missing row counts as physical.
    const bool magic = row.Get() != nullptr && row->stype == 3;
    SetLabelText(lb_info2, TeamInfoCaption("生命   [-]") + WholeNumberText(p->con) + "\n" +
                               TeamInfoCaption(magic ? "魔攻   [-]" : "物攻   [-]") +
                               WholeNumberText(p->attack) + "\n");
    SetLabelText(lb_info2_2, TeamInfoCaption("物防   [-]") + WholeNumberText(p->phydef) + "\n" +
                                 TeamInfoCaption("法防   [-]") + WholeNumberText(p->magdef));
    // The hit value is shown less 1000, so a stored 1050 reads 50. The other values are shown
    // without an offset.
    SetLabelText(lb_info3, TeamInfoCaption("命中   [-]") + WholeNumberText(p->hit - 1000.0f) + "\n" +
                               TeamInfoCaption("闪避   [-]") + WholeNumberText(p->rat) + "\n" +
                               TeamInfoCaption("暴击   [-]") + WholeNumberText(p->cri) + "\n" +
                               TeamInfoCaption("暴伤   [-]") + WholeNumberText(p->criadd));
    SetLabelText(lb_info3_2, TeamInfoCaption("韧性   [-]") + WholeNumberText(p->res) + "\n" +
                                 TeamInfoCaption("格档   [-]") + WholeNumberText(p->blo) + "\n" +
                                 TeamInfoCaption("穿透   [-]") + WholeNumberText(p->pen));
    if (Object::op_Implicit(lb_info4))
        lb_info4->set_text(p->skillDesc.Get() != nullptr ? StringRef(p->skillDesc.Get()) : u""_managed);
    if (Object::op_Implicit(lb_info5))
        lb_info5->set_text(Info5(p));
}

void UITeamInfo::onChange()
{
    Init();
}

void UITeamInfo::OnChange(Ref<msg::TeamData>, Ref<msg::Hero>)
{
    // Both arguments are ignored. Init reads UITeamManager's currentHero, so the new hero appears
    // once the manager's own handler has stored it.
    Init();
}

StringRef UITeamInfo::setStypeLabel()
{
    Ref<msg::Hero> hero = TeamInfoCurrentHero();
    Ref<ConfigsData::Hero> row = hero.Get() != nullptr ? HeroRowOrLog(hero->get_ActorId()) : nullptr;
    const uint32_t stype = row.Get() != nullptr ? row->stype : 0;
    // Type 3 and type 2 have their own captions; type 1, an unknown number and the 0 of a missing
    // row share the last one.
    return stype == 3 ? u"智力"_managed : stype == 2 ? u"敏捷"_managed : u"力量"_managed;
}

StringRef UITeamInfo::Info5(Ref<HeroProperty> hp)
{
    // The talent text is built as native text and copied into a managed string, which is what the
    // label takes.
    return tavrec::vm::String::New(HeroTalentsText(hp).c_str());
}

void UITeamInfo::SetNull()
{
    lb_info1 = nullptr;
    lb_info1_2 = nullptr;
    lb_info2 = nullptr;
    lb_info2_2 = nullptr;
    lb_info3 = nullptr;
    lb_info3_2 = nullptr;
    lb_info4 = nullptr;
    lb_info5 = nullptr;
    tg_info = nullptr;
    bt_enter = nullptr;
    lb_name = nullptr;
    lb_lv = nullptr;
    sl_exp = nullptr;
    lb_exp = nullptr;
    panel = nullptr;
}

void UITeamInfo::OnDestroy()
{
    SetNull();
    // The instance is cleared only if it still points here, so a newer panel that has taken it
    // over stays reachable.
    if (Ref<UITeamInfo> shown = instance; shown.Get() == this)
        instance = nullptr;
}
}
