/*
 * Paints a hero card with icon, quality frame and name, and in the closing variant also the
 * experience gained, with a bar that runs for one second. Both Init paths end in a hero record
 * that InitBody reads. The closing card runs the base InitBody first, then overwrites the name,
 * works out the bar's start and end, and lets iTween drive OnUpdateTween. Its heroExpAdd and lv
 * are read during InitBody, so they have to be set before it runs.
 */
#include "Game/UI/Hero/UIHeroSlotBase.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/TweenKit/iTween.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "libtavrec/vm/corlib/NumberText.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;

namespace
{
constexpr float kClosingBarSeconds = 1.0f;

// The experience that completes the level; 0 for a level the table lacks.
uint32_t ClosingNeedOf(uint32_t level)
{
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::Exp>>> rows = ConfigsData::cfg_Exp;
    Ref<ConfigsData::Exp> row;
    // Level 0 or a level past the end of the table therefore yields 0, and callers pass that on as
    // the need.
    return rows.Get() != nullptr && rows->TryGetValue(level, &row) && row.Get() != nullptr ? row->heroExp : 0;
}
}

void UIHeroSlotBase::Init(uint32_t heroId)
{
    // A record the card already holds is reused: only its actor id changes, and the change is
    // visible to whoever else refers to that record.
    Ref<msg::Hero> shown = hero;
    if (shown.Get() == nullptr)
        hero = shown = New<msg::Hero>();
    shown->set_ActorId(heroId);
    Init(shown);
}

void UIHeroSlotBase::InitBody(Ref<msg::Hero> he)
{
    hero = he;
    // A null hero is painted as id 0; if no row is found, the card falls back to the default icon
    // and quality 0.
    const uint32_t actorId = he.Get() != nullptr ? he->get_ActorId() : 0;
    Ref<ConfigsData::Hero> row = HeroRowOrLog(actorId);
    if (Object::op_Implicit(sp_icon))
    {
        Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
        Ref<uikit::UIAtlas> atlas = Object::op_Implicit(atlases) ? Ref<uikit::UIAtlas>(atlases->heroAtlas.Get()) : Ref<uikit::UIAtlas>();
        sp_icon->set_atlas(atlas);
        // The table's icon name is used only if the atlas really holds it; otherwise the fixed
        // default picture is shown.
        const bool held = row.Get() != nullptr && row->icon.Get() != nullptr && UIMethod::SearchAtlas(atlas, row->icon);
        sp_icon->set_spriteName(held ? StringRef(row->icon.Get()) : u"item_hero_nvjing_09"_managed);
    }
    if (Object::op_Implicit(sp_color))
        sp_color->set_spriteName(UIMethod::SetHeroColorIcon(row.Get() != nullptr ? row->color : 0));
    if (Object::op_Implicit(lb_name))
        lb_name->set_text(UIMethod::SetHeroNameAndColor(actorId));
}

void UIHeroSlotBase::OnClick()
{
    Ref<msg::Hero> shown = hero;
    if (shown.Get() != nullptr)
        UIPopupManager::ShowHero(shown->get_ActorId(), u""_managed, false);
}

void UIHeroSlotBase::OnDestroy()
{
    sp_icon = nullptr;
    sp_color = nullptr;
    hero = nullptr;
    lb_name = nullptr;
}

void UIHeroSlot_Closing::InitBody(Ref<msg::Hero> he)
{
    UIHeroSlotBase::InitBody(he);
    // For a null hero the base call has already painted the defaults, and the steps below read the
    // record, so they must not run.
    if (he.Get() == nullptr || !Object::op_Implicit(this))
        return;
    SetLabelText(lb_expAdd, Utf8Of(UIConstValue::get_Yellow()) + "经验[-] " + Utf8Of(UIConstValue::get_Greed()) + "+" +
                                std::to_string(heroExpAdd));
    Ref<ConfigsData::Hero> row = HeroRowOrLog(he->get_ActorId());
    // This replaces the coloured name set by the base with the plain name from the table.
    SetLabelText(lb_name, row.Get() != nullptr ? Utf8Of(row->name) : std::string());
    SetLabelText(lb_lv, std::to_string(lv));
    const uint32_t exp = he->get_Exp();
    const uint32_t need = ClosingNeedOf(he->get_Lv());
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    to = ExperienceBarValue(exp, need);
    // The gain fits inside the present level. With 300 experience and 100 gained, the bar runs
    // from the value for 200 to the value for 300. The test also keeps the unsigned subtraction
    // from wrapping below zero.
    if (exp >= heroExpAdd)
        from = ExperienceBarValue(double(exp - heroExpAdd), need);
    else
    {
        // A level-up in this battle: the run passes 1.
        if (player.Get() != nullptr && he->get_Lv() == player->get_Lv())
            from = ExperienceBarValue(std::fabs(double(int64_t(need) - int64_t(heroExpAdd))), need);
        else
            from = ExperienceBarValue(double(int32_t(heroExpAdd + ClosingNeedOf(he->get_Lv() - 1) - exp)), need);
        // The extra 1 stands for one full bar. A target of 0.2 becomes 1.2, and OnUpdateTween
        // turns that back into 0.2 after the bar has filled.
        to += 1.0f;
    }
    // The start value is set at once, so the bar doesn't show an old value before the first tween
    // step.
    if (Object::op_Implicit(sl_exp))
        sl_exp->set_value(from);
    LogLine("from" + tavrec::vm::corlib::FormatSingleUtf8(from) + ":to" + tavrec::vm::corlib::FormatSingleUtf8(to));
    // iTween finds the callback by its name, so renaming OnUpdateTween means changing this string
    // too.
    tweenkit::iTween::ValueTo(get_gameObject(), tweenkit::iTween::HashOf("from", from, "to", to, "time", kClosingBarSeconds,
                                                                         "onupdate", "OnUpdateTween"));
}

void UIHeroSlot_Closing::OnUpdateTween(float value)
{
    // Exactly 1 is still a full bar. Only beyond it does the level-up object appear and the bar
    // begin again, so 1.25 is shown as 0.25.
    if (value > 1.0f)
    {
        if (Object::op_Implicit(go_lvUp))
            go_lvUp->SetActive(true);
        value -= 1.0f;
    }
    if (Object::op_Implicit(sl_exp))
        sl_exp->set_value(value);
}

void UIHeroSlot_Closing::OnDestroy()
{
    lb_expAdd = nullptr;
    sl_exp = nullptr;
    go_lvUp = nullptr;
}
}
