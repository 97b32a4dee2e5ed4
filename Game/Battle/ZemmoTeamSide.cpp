/*
 * Carries out battle commands and queries for one team of fighters. The per-fighter commands go
 * through EachTeamHero, which walks heroteam and hands a small lambda the fighters that exist, or
 * just those with Cur_lift of at least 1. Turn order and the attack totals go by board cell
 * instead, looking up cells 1 to 9 with Find. m_rank carries the turn position from one
 * OnrankingAttack call to the next.
 */
#include "Game/Battle/ZemmoTeam.tav.h"

#include "Game/Battle/HeroTerms.h"
#include "Game/Battle/Rules/CGiftMessages.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"

namespace gamebattle
{
namespace
{
// Each fighter that still exists, in the order the fighters were added; living ones only when asked.
template <typename Visit>
void EachTeamHero(ZemmoTeam* team, bool livingOnly, Visit visit)
{
    team->heroteam->ForEach([&](int32_t, Ref<ZemmoHero> hero) {
        // An engine object converts to false once destroyed, even while a reference to it remains,
        // so the null test alone would let destroyed fighters through.
        if (hero.Get() == nullptr || !ovrinengine::Object::op_Implicit(hero))
            return;
        if (!livingOnly || hero->Cur_lift >= 1)
            visit(hero);
    });
}
}

void ZemmoTeam::OnUpdate(float u_time)
{
    EachTeamHero(this, false, [u_time](Ref<ZemmoHero> hero) { hero->OnUpdate(u_time); });
}

void ZemmoTeam::OnFallenUpdate(float u_time)
{
    // OnUpdate already covers the fallen, so running both methods in the same frame would advance
    // a fallen fighter twice.
    EachTeamHero(this, false, [u_time](Ref<ZemmoHero> hero) {
        if (hero->herostate == ZemmoHeroState::dead || hero->herostate == ZemmoHeroState::cleat)
            hero->OnUpdate(u_time);
    });
}

void ZemmoTeam::SetHerofix()
{
    EachTeamHero(this, false, [](Ref<ZemmoHero> hero) { hero->Herofix(); });
}

void ZemmoTeam::InitAt()
{
    EachTeamHero(this, true, [](Ref<ZemmoHero> hero) { hero->herostate = ZemmoHeroState::stand; });
}

void ZemmoTeam::SetTeam(int32_t side)
{
    // A fallen fighter keeps the TeamID it had before.
    EachTeamHero(this, true, [side](Ref<ZemmoHero> hero) { hero->TeamID = side; });
}

void ZemmoTeam::OnStand()
{
    EachTeamHero(this, true, [](Ref<ZemmoHero> hero) { hero->OnPlayAnimStand(); });
}

void ZemmoTeam::IsAnimStop()
{
    // A command, not a question: it returns nothing. The fallen are included, unlike in OnStand
    // and OnRun.
    EachTeamHero(this, false, [](Ref<ZemmoHero> hero) {
        if (hero->anim.Get() != nullptr)
            hero->OnPlayAnimStop();
    });
}

void ZemmoTeam::IsAnimPlay()
{
    EachTeamHero(this, false, [](Ref<ZemmoHero> hero) {
        if (hero->anim.Get() != nullptr)
            hero->OnPlayAnimRuning();
    });
}

void ZemmoTeam::OnRun()
{
    EachTeamHero(this, true, [](Ref<ZemmoHero> hero) { hero->OnPlayAnimRun(); });
}

void ZemmoTeam::OnScenepos()
{
    EachTeamHero(this, true, [](Ref<ZemmoHero> hero) {
        // A fighter without a living cell object stays where it is.
        if (ovrinengine::Object::op_Implicit(hero->m_pos_cell))
            hero->get_transform()->set_position(hero->m_pos_cell->get_transform()->get_position());
    });
}

void ZemmoTeam::OnWin()
{
    EachTeamHero(this, true, [](Ref<ZemmoHero> hero) {
        if (hero->herostate == ZemmoHeroState::stand)
            hero->OnPlayAnimWin();
    });
}

void ZemmoTeam::Thefinalblow()
{
    EachTeamHero(this, true, [](Ref<ZemmoHero> hero) { hero->Thefinalblow(); });
}

void ZemmoTeam::Therelapse()
{
    EachTeamHero(this, true, [](Ref<ZemmoHero> hero) { hero->Therelapse(); });
}

void ZemmoTeam::SetDead()
{
    EachTeamHero(this, false, [](Ref<ZemmoHero> hero) { hero->OnFainfail(); });
}

void ZemmoTeam::OncleatGift()
{
    EachTeamHero(this, false, [](Ref<ZemmoHero> hero) {
        if (hero->GiftMessages.Get() != nullptr)
            hero->GiftMessages->OncleatGift();
    });
}

void ZemmoTeam::Setqidong()
{
    EachTeamHero(this, false, [](Ref<ZemmoHero> hero) {
        if (hero->GiftMessages.Get() != nullptr)
            hero->GiftMessages->Setqidong();
    });
}

void ZemmoTeam::GetguanghuanData()
{
    EachTeamHero(this, false, [](Ref<ZemmoHero> hero) {
        if (hero->GiftMessages.Get() != nullptr)
            hero->GiftMessages->GetguanghuanData();
    });
}

int32_t ZemmoTeam::GetAllATK()
{
    // The totals are rebuilt from zero, so a repeated call doesn't add up. leve first gathers the
    // sum of levels, then becomes the average: living fighters of levels 10, 20 and 30 give 60 / 3
    // = 20. With nobody alive the division is skipped and all four fields stay 0.
    allatk = 0;
    defense = 0;
    leve = 0;
    num_hero = 0;
    for (int32_t cell = 1; cell <= 9; ++cell)
        if (Ref<ZemmoHero> hero = Find(cell); LivingHero(hero))
        {
            allatk += hero->get_getAttacak();
            defense += hero->get_getPhydef() + hero->get_getMagdef();
            leve += hero->lv;
            num_hero += 1;
        }
    if (num_hero > 0)
        leve /= float(num_hero);
    return allatk;
}

bool ZemmoTeam::OnIsFail()
{
    // With a leader the team stands or falls with that one fighter, whoever else lives. Without
    // one, an empty team counts as failed.
    if (Is_hasLeader)
        return Leader.Get() == nullptr || !ovrinengine::Object::op_Implicit(Leader) || Leader->Cur_lift < 1;
    // The first living fighter decides; the battle asks this before and after every turn.
    for (auto entry : *heroteam)
        if (Ref<ZemmoHero> hero = entry.Value; hero.Get() != nullptr && hero->Cur_lift >= 1 && ovrinengine::Object::op_Implicit(hero))
            return false;
    return true;
}

bool ZemmoTeam::OnACState()
{
    // Starts true, so a team with no living fighter counts as idle.
    bool idle = true;
    EachTeamHero(this, true, [&idle](Ref<ZemmoHero> hero) { idle = idle && hero->herostate == ZemmoHeroState::stand; });
    return idle;
}

int32_t ZemmoTeam::OnDeadHero()
{
    int32_t counted = 0;
    EachTeamHero(this, false, [&counted](Ref<ZemmoHero> hero) { counted += hero->Cur_lift >= 0 ? 1 : 0; });
    return counted;
}

Ref<ZemmoHero> ZemmoTeam::OnrankingAttack()
{
    // The search resumes after the last cell served. With m_rank 3 and living fighters in cells 2
    // and 5, it returns the one in 5 and sets m_rank to 5; the next call finds nobody, returns an
    // empty reference and leaves m_rank at 5. Cell 2 comes up again only once m_rank is set back.
    for (uint32_t cell = m_rank + 1; cell <= 9; ++cell)
        if (Ref<ZemmoHero> hero = Find(int32_t(cell)); LivingHero(hero))
        {
            m_rank = cell;
            return hero;
        }
    return {};
}

void ZemmoTeam::initAttackhero()
{
    Ref<ZemmoManager> manager = ZemmoManager::_instance;
    if (manager.Get() == nullptr)
        return;
    // Later cells overwrite earlier ones, so the highest occupied cell remains; with none,
    // m_at_Zemmo is left as it was.
    for (int32_t cell = 1; cell <= 9; ++cell)
        if (Ref<ZemmoHero> hero = Find(cell); hero.Get() != nullptr)
            manager->m_at_Zemmo = hero;
}

ListOf<ZemmoHero> ZemmoTeam::Heroes()
{
    // A new list for each call, so a caller may change it without altering heroteam.
    ListOf<ZemmoHero> heroes = New<tavrec::vm::corlib::List<Ref<ZemmoHero>>>();
    EachTeamHero(this, false, [&heroes](Ref<ZemmoHero> hero) { heroes->Add(hero); });
    return heroes;
}

int32_t ZemmoTeam::HeroCount()
{
    int32_t count = 0;
    EachTeamHero(this, false, [&count](Ref<ZemmoHero>) { ++count; });
    return count;
}
}
