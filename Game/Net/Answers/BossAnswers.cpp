// The world boss, guide and achievement answers: the boss's life and the players' damage while the
// fight goes on, its end, the open tutorial guides, and the player's achievements.

#include "Game/Net/Answers/Answers.h"

#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Achievement.tav.h"
#include "Game/Msg/Classes/AchievementData.tav.h"
#include "Game/Msg/Classes/BossChange.tav.h"
#include "Game/Msg/Classes/BossFinish.tav.h"
#include "Game/Msg/Classes/FinishAchievement.tav.h"
#include "Game/Msg/Classes/FinishGuide.tav.h"
#include "Game/Msg/Classes/Guide.tav.h"
#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/Msg/Classes/PlayerBoss.tav.h"
#include "Game/UI/BattleMode/UIBoss.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Main/UIMainMessage.tav.h"
#include "Game/UI/Task/UIAchievement.tav.h"

#include <string>

namespace gamenet::answers
{
namespace
{
using gamebattle::WarType;
using gamebattle::ZemmoManager;
using gameui::UI;
using gameui::UIGlobal;

// Finishing this guide step sends the player back to the main city's guide.
constexpr uint32_t kBackGuideStep = 3008;

// The world boss's unit in the running battle; null outside a boss battle.
Ref<gamebattle::ZemmoHero> BossUnit()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance.Get();
    if (battle.Get() == nullptr)
        return {};
    Ref<gamebattle::InitbossData> boss = battle->BossZemmoHero.Get();
    return boss.Get() != nullptr ? Ref<gamebattle::ZemmoHero>(boss->BossZemmoHero.Get()) : Ref<gamebattle::ZemmoHero>();
}

// Merges one player's standing into the boss screen's ranking: the damage of a listed player
// changes in place, an unlisted player is appended.
void MergeStanding(Ref<gameui::UIBoss> screen, Ref<msg::PlayerBoss> change)
{
    if (change.Get() == nullptr)
    {
        Log("BossChange without a player");
        return;
    }
    ListOf<msg::PlayerBoss> rank = screen->rank.Get();
    if (rank.Get() == nullptr)
    {
        rank = New<corlib::List<Ref<msg::PlayerBoss>>>();
        screen->rank = rank.Get();
    }
    for (int32_t i = 0; i < rank->Count(); ++i)
    {
        Ref<msg::PlayerBoss> entry = rank->Get(i);
        if (entry.Get() != nullptr && entry->get_PlayerId() == change->get_PlayerId())
        {
            entry->set_Damage(change->get_Damage());
            return;
        }
    }
    rank->Add(change);
}

void OnBossChange(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Ref<msg::BossChange> message = msg::BossChange::Deserialize(body);
    const uint64_t life = message->get_Con();
    Log("-==================" + std::to_string(life));
    if (Ref<gamebattle::ZemmoHero> unit = BossUnit(); unit.Get() != nullptr)
    {
        unit->Cur_lift = int32_t(uint32_t(life));
        Log("llllllllllllll===" + std::to_string(life));
    }
    // The battle's stand-in may have closed the screen: look it up again.
    if (Ref<gameui::UIBoss> screen = OpenScreen<gameui::UIBoss>(UI::BOSS); screen.Get() != nullptr)
    {
        MergeStanding(screen, message->get_Change());
        screen->InitFight(UIGlobal::bossId, life);
    }
}

void OnBossFinish(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("BossFinish");
    Ref<msg::BossFinish> message = msg::BossFinish::Deserialize(body);
    if (Ref<ZemmoManager> battle = ZemmoManager::_instance.Get();
        battle.Get() != nullptr && battle->wartype == WarType::BossMode)
        battle->OnJumpOver();
    // Skipping the battle may have destroyed the box manager: Instance looks it up again.
    if (Ref<gameui::UIBoxManager> box = Instance<gameui::UIBoxManager>(); box.Get() != nullptr)
    {
        ListOf<msg::ItemList> rewards = message->get_Items();
        box->BossFinish(message->get_Damage(), message->get_Slot(),
                        rewards.Get() != nullptr ? rewards : New<corlib::List<Ref<msg::ItemList>>>());
    }
}

void OnGuide(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("Guide");
    Ref<msg::Guide> message = msg::Guide::Deserialize(body);
    Ref<corlib::List<uint32_t>> guides = message->get_Guides();
    UIGlobal::UIGuideId = guides.Get() != nullptr ? guides : New<corlib::List<uint32_t>>();
}

void OnFinishGuide(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("FinishGuide");
    Ref<msg::FinishGuide> message = msg::FinishGuide::Deserialize(body);
    const uint32_t id = message->get_Id();
    Log("GuideId" + std::to_string(id));
    Ref<corlib::List<uint32_t>> open = UIGlobal::UIGuideId;
    if (open.Get() == nullptr || !open->Remove(id))
    {
        // The server announces a step it finished on its own too: nothing here changes.
        gamelogin::Debuger::LogWarning(tavrec::vm::String::New(("FinishGuide: guide id " + std::to_string(id) + " is not pending; ignored").c_str()));
        return;
    }
    if (id == kBackGuideStep)
        UIGlobal::backGuide = true;
}

// The held achievements, created empty when the whole list has not come yet.
ListOf<msg::Achievement> HeldAchievements()
{
    Ref<msg::AchievementData> held = RecordOrNew<msg::AchievementData>(UIGlobal::achievementData);
    return ListOrEmpty<msg::Achievement>(held, &msg::AchievementData::get_Aches, &msg::AchievementData::set_Aches);
}

void AchievementSign()
{
    if (Ref<gameui::UIMainMessage> main = OpenScreen<gameui::UIMainMessage>(UI::MAIN); main.Get() != nullptr)
        main->SetAchievementSign();
}

void OnAchievement(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("Achievement");
    Ref<msg::Achievement> message = msg::Achievement::Deserialize(body);
    ListOf<msg::Achievement> held = HeldAchievements();
    int32_t at = 0;
    while (at < held->Count() &&
           (held->Get(at).Get() == nullptr || held->Get(at)->get_AchId() != message->get_AchId()))
        ++at;
    if (at < held->Count())
        held->Set(at, message);
    else
        held->Add(message);
    if (Ref<gameui::UIAchievement> screen = OpenScreen<gameui::UIAchievement>(UI::ACHIEVEMENT);
        screen.Get() != nullptr)
        screen->UpdateAchievement(message);
    AchievementSign();
}

void OnAchievementData(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("AchievementData");
    Ref<msg::AchievementData> message = msg::AchievementData::Deserialize(body);
    if (message->get_Aches().Get() == nullptr)
        message->set_Aches(New<corlib::List<Ref<msg::Achievement>>>());
    UIGlobal::achievementData = message;
    AchievementSign();
}

void OnFinishAchievement(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("FinishAchievement");
    msg::FinishAchievement::Deserialize(body);
}

constexpr Answer kBossAnswers[] = {
    {129, OnBossChange}, {133, OnBossFinish}, {136, OnGuide}, {137, OnFinishGuide},
    {138, OnAchievement}, {139, OnAchievementData}, {140, OnFinishAchievement},
};
}

std::span<const Answer> BossAnswers()
{
    return kBossAnswers;
}
}
