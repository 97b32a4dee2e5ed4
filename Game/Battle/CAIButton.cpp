/*
 * Runs the battle's button for speed and automatic play, along with some overlays whose clicks
 * jump over the battle or load MainUI. Start picks the button's state from the battle type and
 * Init paints it. In a boss battle OnClick raises the battle's AIData and removes the button;
 * otherwise OnAIplay climbs the speed levels. The automatic play flag lives in LocalData with a
 * copy in the rune AI, and the speed is the engine's global time scale, so OnDestroy puts the flag
 * and the speed back.
 */
#include "Game/Battle/CAIButton.tav.h"

#include "Game/Battle/CRunebaseAI.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "libtavrec/vm/String.h"

#include <cstdint>

namespace gamebattle
{
using ovrinengine::Object;
namespace String = tavrec::vm::String;

namespace
{
// The time scales of speed levels 1 to 3.
constexpr float kLevelSpeeds[] = {2.0f, 2.6f, 3.2f};

Ref<gamedata::LocalData> Local()
{
    return gamedata::LocalData::get_instance();
}

// With no LocalData the result is an empty string, so a label goes blank rather than the call
// failing.
StringRef Text(const char* key)
{
    Ref<gamedata::LocalData> local = Local();
    return local != nullptr ? local->GetLocalString(String::New(key)) : StringRef(String::New(""));
}

// False also when there is no battle or no Servercline, so the button then offers the speed levels
// of a local battle.
bool Networked()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    return battle != nullptr && battle->Servercline != nullptr && battle->Servercline->GetInternet();
}

// The player's level reaches the table's threshold (a missing key reads as 0, which passes).
bool LevelReaches(const char* key)
{
    Ref<gamedata::LocalData> local = Local();
    const float needed = local != nullptr ? local->GetLocalUint(String::New(key)) : 0.0f;
    Ref<msg::PlayerData> player = gameui::UIGlobal::playerdata;
    const float level = player != nullptr ? float(player->get_Lv()) : 0.0f;
    return level >= needed;
}

bool GuideStepPending()
{
    auto pending = gameui::UIGlobal::UIGuideId.Get();
    return pending.Get() != nullptr && pending->Contains(CAIButton::kSpeedGuideStep);
}

void Tip(const char* key)
{
    if (Ref<gameui::UIBoxManager> boxes = gameui::UIBoxManager::instance; Object::op_Implicit(boxes))
        boxes->CommonTips(Text(key));
}

void ShowText(Ref<uikit::UILabel> label, const char* key)
{
    if (Object::op_Implicit(label))
        label->set_text(Text(key));
}

// Keeps two copies of the flag in step: LocalData's, which the button reads back, and the rune
// AI's, set when that object exists. Without LocalData neither changes.
void SetRunePlay(bool on)
{
    Ref<gamedata::LocalData> local = Local();
    if (local == nullptr)
        return;
    local->m_IaAIplay = on;
    if (Ref<CRunebaseAI> ai = local->cRunebaseAI; Object::op_Implicit(ai))
        ai->SetAIplay(on);
}
}

void CAIButton::Start()
{
    // Cleared ahead of Init, which reads the flag back, so automatic play starts off.
    if (Ref<gamedata::LocalData> local = Local(); local != nullptr)
        local->m_IaAIplay = false;
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle != nullptr && battle->wartype == WarType::BossMode)
    {
        // Must be set before Init, whose Speed_SWar branch paints the button and leaves the rune
        // AI alone.
        Warstate = E_stateWar::Speed_SWar;
        get_gameObject()->SetActive(false);
        Init();
        return;
    }
    Warstate = E_stateWar::AI_AIWar;
    if (Networked())
    {
        if (Object::op_Implicit(label) && Local() != nullptr)
            label->set_text(Local()->get_AI_AIWar());
    }
    else
    {
        Playspeed = SpeedX::None;
        if (Object::op_Implicit(label))
            label->set_text(Text("Speed_Swar0"));
        CheckGuide();
    }
    Init();
}

// The guide mark needs both the first speed level within the player's reach and the guide step
// still pending. The first climb in OnAIplay hides it again.
void CAIButton::CheckGuide()
{
    if (Object::op_Implicit(go_guide))
        go_guide->SetActive(LevelReaches("Speed_lv1") && GuideStepPending());
}

void CAIButton::Init()
{
    if (Warstate == E_stateWar::Speed_SWar)
    {
        if (Object::op_Implicit(S_SpriteBG))
            S_SpriteBG->set_color(colorone);
        return;
    }
    const bool on = Local() != nullptr && Local()->m_IaAIplay;
    SetRunePlay(on);
    if (Object::op_Implicit(S_SpriteBG))
        S_SpriteBG->set_color(on ? colorone : colorzero);
}

void CAIButton::OnClick()
{
    if (Warstate == E_stateWar::Speed_SWar)
    {
        if (Ref<ZemmoManager> battle = ZemmoManager::_instance; battle != nullptr)
            battle->AIData = true;
        Object::Destroy(get_gameObject());
        return;
    }
    OnAIplay();
}

void CAIButton::AutoOn()
{
    SetRunePlay(true);
    if (Object::op_Implicit(S_SpriteBG))
        S_SpriteBG->set_color(colorone);
}

// Resets the speed as well as the flag, so a fall to level 0 in OnAIplay has just the label and
// Playspeed left to set.
void CAIButton::AutoOff()
{
    SetRunePlay(false);
    ovrinengine::Time::set_timeScale(kNormalSpeed);
    if (Object::op_Implicit(S_SpriteBG))
        S_SpriteBG->set_color(colorzero);
}

// In a local battle each press climbs one level, and a press at level 3 returns to 0. At level 1
// the press tests Speed_lv2: when the player reaches it, the time scale becomes 2.6, the label
// takes Speed_Swar2 and Playspeed becomes 2. When not, the tip open_Swar2 appears and the button
// drops to 0.
void CAIButton::OnAIplay()
{
    if (Networked())
    {
        // No speed levels in a networked battle: automatic play toggles, the speed stays.
        if (Local() != nullptr && !Local()->m_IaAIplay)
            AutoOn();
        else
            AutoOff();
        return;
    }
    static const char* const kGates[] = {"Speed_lv1", "Speed_lv2", "Speed_lv3"};
    static const char* const kTexts[] = {"Speed_Swar0", "Speed_Swar1", "Speed_Swar2", "Speed_Swar3"};
    static const char* const kTips[] = {"open_Swar1", "open_Swar2", "open_Swar3"};
    const int32_t level = int32_t(Playspeed);
    Ref<uikit::UILabel> text = label;
    // Comes before the gate test because the gate, tip and speed tables end at index 2; level 3
    // would read past them.
    if (level >= 3)
    {
        AutoOff();
        ShowText(text, kTexts[0]);
        Playspeed = SpeedX::None;
        return;
    }
    if (!LevelReaches(kGates[level]))
    {
        Tip(kTips[level]);
        // From level 0 nothing else changes; a higher level falls back to 0.
        if (level > 0)
        {
            AutoOff();
            ShowText(text, kTexts[0]);
            Playspeed = SpeedX::None;
        }
        return;
    }
    // Reported after the gate has passed, so a press refused for the player's level leaves the
    // guide step pending.
    if (level == 0 && GuideStepPending())
    {
        if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send != nullptr)
            send->SEND_CG_REQ_REQ_FINISH_GUIDE(kSpeedGuideStep);
        if (Object::op_Implicit(go_guide))
            go_guide->SetActive(false);
    }
    AutoOn();
    ovrinengine::Time::set_timeScale(kLevelSpeeds[level]);
    ShowText(text, kTexts[level + 1]);
    Playspeed = SpeedX(level + 1);
}

void CAIButton::OnDestroy()
{
    // The time scale is global: left at 3.2, it would go on speeding up whatever follows the
    // battle.
    ovrinengine::Time::set_timeScale(kNormalSpeed);
    if (Ref<gamedata::LocalData> local = Local(); local != nullptr)
        local->m_IaAIplay = false;
}

void CButtonStop::OnClick()
{
}

void CUIjumpover::OnClick()
{
    if (Ref<ZemmoManager> battle = ZemmoManager::_instance; battle != nullptr)
        battle->OnJumpOver();
    if (Object::op_Implicit(S_SpriteBG))
    {
        S_SpriteBG->set_alpha(0.0f);
        S_SpriteBG->set_color(ovrinengine::Color{0.0f, 0.0f, 0.0f, 1.0f});
    }
}

void CUIOnWait::Start()
{
    if (Ref<gamedata::LocalData> local = Local(); local != nullptr && Object::op_Implicit(label))
        label->set_text(local->get_OnWaitplayer());
}

void CUIOnWait::Update()
{
    // The wait ends once: IS_leave stops the count here and is also what lets OnClick through, so
    // a click before kWaitSeconds have passed does nothing.
    if (IS_leave)
        return;
    waittime += ovrinengine::Time::get_deltaTime();
    if (waittime > kWaitSeconds)
    {
        IS_leave = true;
        if (Ref<gamedata::LocalData> local = Local(); local != nullptr && Object::op_Implicit(label))
            label->set_text(local->get_OnWait());
    }
}

void CUIOnWait::OnClick()
{
    if (!IS_leave)
        return;
    if (Object::op_Implicit(S_SpriteBG))
    {
        S_SpriteBG->set_alpha(0.0f);
        S_SpriteBG->set_color(ovrinengine::Color{0.0f, 0.0f, 0.0f, 1.0f});
    }
    gameui::UIGlobal::OnLoade2(String::New("MainUI"));
}

void CUIdiaoxian::OnClick()
{
    if (Object::op_Implicit(S_SpriteBG))
    {
        S_SpriteBG->set_alpha(0.0f);
        S_SpriteBG->set_color(ovrinengine::Color{0.0f, 0.0f, 0.0f, 1.0f});
    }
    gameui::UIGlobal::OnLoade2(String::New("MainUI"));
}
}
