/*
 * Turns a hero's skill into effects on the battlefield and passes their hits on to the skill.
 * InitEffObject registers the effect names both skills need; OnInitSkilleff then starts the
 * CreateSteps coroutine for the skill's first effect row. Init3VN spawns a row for a given start
 * and target, either at once or through StaggerSteps, and each path ends in CreatEFF. Isfanhua
 * decides how hits count: off, OnAttack lands the whole skill; on, it lands the hit of one index.
 * Where an effect cannot be made, the hit it would have carried is fired directly.
 */
#include "Game/Battle/EffMessages.tav.h"

#include "Game/Battle/BattleRowLog.h"
#include "Game/Battle/EffectRows.h"
#include "Game/Battle/HerosAnimation.tav.h"
#include "Game/Battle/WarScene.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoEff.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace gamebattle
{
using gamedata::ConfigsData;
using ovrinengine::Object;
using ovrinengine::Vector3;
using TxtEffRef = Ref<ConfigsData::TxtEff>;

namespace
{
// The waits between the effects a creation kind staggers.
constexpr float kHeroStagger = 0.05f;
// With 5 scattered effects, the last appears about 0.08 seconds after the first.
constexpr float kScatterStagger = 0.02f;

// Effects go to the cell in the middle of the near column of a side, as the grids lay cells out.
constexpr int32_t kMiddleCell = 1;

Vector3 EffPositionOf(Ref<ovrinengine::Component> at)
{
    return at->get_transform()->get_position();
}

Vector3 EffLowered(Vector3 at, Ref<ZemmoAtSkill> skill)
{
    // Only the height changes: y 120 with an f_pianyi.y of 50 gives 70. Start positions subtract
    // the whole vector instead.
    at.y -= skill->f_pianyi.y;
    return at;
}

// The cell object of the hero's side at index (0 to 8), else the hero's own position.
Vector3 EffCellPositionOf(Ref<ZemmoHero> hero, int32_t index)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    Ref<WarScene> scene = battle.Get() != nullptr ? Ref<WarScene>(battle->warscene) : Ref<WarScene>();
    // No battle, no scene, an index out of range or a missing cell all end in the hero's own
    // position.
    if (Object::op_Implicit(scene))
    {
        ListOf<ovrinengine::GameObject> cells = hero->TeamID == 1 ? scene->CellLeft : scene->CellRight;
        if (cells.Get() != nullptr && index >= 0 && index < cells->Count())
            if (Ref<ovrinengine::GameObject> cell = cells->Get(index); Object::op_Implicit(cell))
                return cell->get_transform()->get_position();
    }
    return EffPositionOf(hero);
}

// Hit hero i of the skill while it is still there.
Ref<ZemmoHero> EffHitHero(Ref<ZemmoAtSkill> skill, int32_t i)
{
    // Callers take an empty result as a hero to skip, so heroes gone in mid-skill do not stop the
    // others.
    if (skill.Get() == nullptr || i < 0 || i >= skill->listhurt->Count())
        return {};
    Ref<ZemmoHero> hero = skill->listhurt->Get(i);
    return Object::op_Implicit(hero) ? hero : Ref<ZemmoHero>();
}

// The scattered count of a creation kind 3 row: a count read as negative would make no end of
// effects and is taken as the hit count, logged.
int32_t EffScatterCount(TxtEffRef row, int32_t hits)
{
    // The field is unsigned, so 4294967295 casts to -1 and falls through to the hit count.
    if (int32_t(row->num) >= 0)
        return int32_t(row->num);
    LogOncePerBattle("num " + std::to_string(row->id),
                     "effect " + std::to_string(row->id) + " has a negative count: one effect per hit hero");
    return hits;
}
}

void EffMessages::InitEffObject(uint32_t pugong, uint32_t jineng, Ref<ZemmoHero> hero)
{
    herogame = hero;
    pugongID = pugong;
    jinengID = jineng;
    m_ObjectEff = New<corlib::List<Ref<GameEff>>>();
    // An id without a skill row or an effect row is skipped, and the other one is still
    // registered.
    for (uint32_t id : {pugong, jineng})
    {
        Ref<ConfigsData::HeroSkill> row = ConfigsData::Getcfg_heroskill(id);
        if (row.Get() == nullptr)
            continue;
        TxtEffRef effect = ConfigsData::Getcfg_TxtEff(row->eff_id);
        if (effect.Get() == nullptr)
            continue;
        OnfindnameEff(effect->name);
        // Follow-up rows are read until the chain ends or num_dea passes 19, which also stops a
        // chain that leads back to itself. The counter is a field shared by both ids, so the
        // second chain gets what the first left over.
        while (effect.Get() != nullptr && effect->nextid != 0 && num_dea <= 19)
        {
            num_dea += 1;
            effect = ConfigsData::Getcfg_TxtEff(effect->nextid);
            if (effect.Get() != nullptr)
                OnfindnameEff(effect->name);
        }
    }
}

void EffMessages::OnInitSkilleff(Ref<ZemmoAtSkill> zemmoskill)
{
    skill = zemmoskill;
    // Each skill starts in whole-skill mode, so the OnAttack(0) calls below land the skill as a
    // whole; the index is not used then.
    Isfanhua = false;
    if (zemmoskill->eff_id == 0)
    {
        OnAttack(0);
        return;
    }
    E_teff = ConfigsData::Getcfg_TxtEff(zemmoskill->eff_id);
    if (E_teff.Get() == nullptr)
    {
        // An effect table without rows: the hit lands as for a skill without effect.
        LogMissingBattleRow("OnInitSkilleff", "TxtEff", zemmoskill->eff_id);
        OnAttack(0);
        return;
    }
    if (get_gameObject()->get_activeInHierarchy())
        StartCoroutine(Createff(E_teff));
}

void EffMessages::OnNewSkill(Ref<ZemmoAtSkill> zemmoskill)
{
    // Unlike OnInitSkilleff this starts nothing and leaves Isfanhua alone. Coroutines already
    // running keep the skill they took at construction.
    skill = zemmoskill;
}

void EffMessages::Init3VN(Vector3 one, Vector3 tar, Vector3 tarpianyi, int32_t num, TxtEffRef txt)
{
    Ref<ovrinengine::GameObject> prefab = FindObject(txt->name);
    if (txt->shake == 1)
        if (Ref<ZemmoManager> battle = ZemmoManager::_instance; battle.Get() != nullptr)
            battle->SetShake(1.0f);
    // Held locally, so the whole call works with one skill even if the field is replaced
    // meanwhile.
    Ref<ZemmoAtSkill> use = skill;
    if (!Object::op_Implicit(prefab))
    {
        // The rest of the chain cannot play: the hit it would have fired lands now.
        LogMissingEffectPrefab(txt);
        // Only a chain that would have fired a hit does so here; others end silently.
        if (EffectChainHits(txt))
            OnAttack(num);
        return;
    }
    const int32_t hits = use.Get() != nullptr ? use->listhurt->Count() : 0;
    switch (txt->creattype)
    {
    case 1:
        if (num < hits)
            CreatEFF(prefab, txt, one, tar, tarpianyi, num);
        break;
    case 2:
        // With hits already counted per hero, this call stands for one hero and makes one effect.
        // Otherwise the row fans out here: the flag goes up first, and a coroutine makes an effect
        // per hit hero.
        if (Isfanhua)
            CreatEFF(prefab, txt, one, tar, tarpianyi, num);
        else
        {
            Isfanhua = true;
            StartCoroutine(watiEFF(prefab, txt));
        }
        break;
    case 3:
    {
        // As in kind 2, a chain already split makes just its own effect.
        if (Isfanhua)
        {
            CreatEFF(prefab, txt, one, tar, tarpianyi, num);
            break;
        }
        Isfanhua = true;
        Ref<ZemmoHero> first = EffHitHero(use, 0);
        const int32_t count = EffScatterCount(txt, hits);
        // The loop checks this object and its hero each time round, because CreatEFF can land
        // hits. With a count of 5 and 3 hits, k 0 to 2 go to the hit heroes and k 3 and 4 to
        // random spots on their side.
        for (int32_t k = 0; k < count && Object::op_Implicit(this) && Object::op_Implicit(herogame); ++k)
        {
            const Vector3 start = Vector3::op_Subtraction(EffPositionOf(herogame), use->f_pianyi);
            if (k < hits)
            {
                if (Ref<ZemmoHero> hero = EffHitHero(use, k); hero.Get() != nullptr)
                    CreatEFF(prefab, txt, start, EffectCentreOf(hero), EffLowered(EffPositionOf(hero), use), k);
                continue;
            }
            if (first.Get() == nullptr || !Object::op_Implicit(first))
                break;
            const Vector3 cell = EffCellPositionOf(first, ovrinengine::Random::Range(0, 6));
            // The spot varies by up to 200 units to each side of the chosen cell; its height and
            // depth stay the cell's.
            const float x = ovrinengine::Random::Range(cell.x - 200.0f, cell.x + 200.0f);
            CreatEFF(prefab, txt, start, Vector3{x, cell.y, cell.z}, Vector3{x, cell.y - use->f_pianyi.y, cell.z}, k);
        }
        break;
    }
    default:
        break;
    }
}

Ref<corlib::IEnumerator> EffMessages::Createff(TxtEffRef txt)
{
    return New<CreateSteps>(this, txt);
}

Ref<corlib::IEnumerator> EffMessages::watiEFF(Ref<ovrinengine::GameObject> prefab, TxtEffRef txt)
{
    return New<StaggerSteps>(this, prefab, txt);
}

void EffMessages::CreatEFF(Ref<ovrinengine::GameObject> prefab, TxtEffRef txt, Vector3 one, Vector3 tar, Vector3 tarpianyi,
                           int32_t num)
{
    if (!Object::op_Implicit(herogame))
        return;
    // The row's move type picks which of the three points the effect first stands on.
    const Vector3 at = GetPosEFF(one, tar, tarpianyi, num, txt);
    Ref<ovrinengine::GameObject> made =
        As<ovrinengine::GameObject>(Object::Instantiate(prefab, at, ovrinengine::Quaternion::get_identity()).Get());
    Ref<ZemmoEff> effect = Object::op_Implicit(made)
                               ? ovrinengine::ComponentAs<ZemmoEff>(made->GetComponent(ovrinengine::TypeObjectOf<ZemmoEff>()).Get())
                               : Ref<ZemmoEff>();
    // A prefab without a ZemmoEff could neither move nor hit, so the copy is destroyed and its
    // hit, if the chain has one, lands now.
    if (!Object::op_Implicit(effect))
    {
        LogPrefabWithoutEffect(txt);
        if (Object::op_Implicit(made))
            Object::Destroy(made);
        if (EffectChainHits(txt))
            OnAttack(num);
        return;
    }
    Ref<ZemmoHero> owner = herogame;
    Ref<ovrinengine::Transform> weapon = owner->anim.Get() != nullptr ? Ref<ovrinengine::Transform>(owner->anim->m_pos_weapon)
                                                                      : Ref<ovrinengine::Transform>();
    list_eff->Add(made);
    // A chainFirst of 0 means that this row opens the chain, so its own id is used; otherwise the
    // id of the chain's first row is carried on.
    effect->chainFirst = chainFirst != 0 ? chainFirst : txt->id;
    effect->InitAnim(this, txt);
    // The effect is tested again after InitAnim, so one destroyed by then is not used.
    if (Object::op_Implicit(effect))
        effect->Init3VN(one, tar, tarpianyi, num, weapon);
    // Attached last, and only if the effect and the weapon both still exist.
    if (txt->isWeapon == 1 && Object::op_Implicit(made) && Object::op_Implicit(weapon))
        made->get_transform()->set_parent(weapon);
}

Vector3 EffMessages::GetPosEFF(Vector3 one, Vector3 tar, Vector3 tarpianyi, int32_t, TxtEffRef txt)
{
    switch (txt->movetype)
    {
    // Type 0 appears on the target, type 3 on the lowered target, and 1, 2, 4 and 5 at the start
    // point. Unknown types go to the origin.
    case 0:
        return tar;
    case 3:
        return tarpianyi;
    case 1:
    case 2:
    case 4:
    case 5:
        return one;
    default:
        return Vector3{0, 0, 0};
    }
}

Ref<ovrinengine::GameObject> EffMessages::FindObject(StringRef name)
{
    if (name.Get() == nullptr)
        return {};
    // An object found under the name that is not a GameObject gives null, which callers handle as
    // a missing prefab.
    return As<ovrinengine::GameObject>(gamedata::LocalData::get_instance()->FindFinGetObjEff(name).Get());
}

void EffMessages::OnfindnameEff(StringRef name)
{
    if (name.Get() != nullptr)
        gamedata::LocalData::get_instance()->AddHeroEff(name, 1);
}

void EffMessages::OnAttack(int32_t n)
{
    Ref<ZemmoAtSkill> use = skill;
    if (use.Get() == nullptr)
        return;
    // With three heroes hit and the flag on, OnAttack(2) lands the third hero's hit alone; with it
    // off, any n lands the skill once for all.
    if (Isfanhua)
        use->OnAttack(n);
    else
        use->OnAttack();
}

ListOf<ZemmoHero> EffMessages::OnGetAtHero(int32_t n)
{
    Ref<ZemmoAtSkill> use = skill;
    if (use.Get() == nullptr)
        return New<corlib::List<Ref<ZemmoHero>>>();
    // In whole-skill mode this is the skill's own list, not a copy, so changes made by a caller
    // reach the skill.
    return Isfanhua ? use->OnGetAtHero(n) : use->listhurt;
}

bool EffMessages::OnIshasEff()
{
    // One living effect is enough for true. The list is emptied only once all its entries are
    // gone, so dead ones may stay in it meanwhile.
    for (int32_t i = 0; i < list_eff->Count(); ++i)
        if (Object::op_Implicit(list_eff->Get(i)))
            return true;
    list_eff->Clear();
    return false;
}

void EffMessages::OnDestroy()
{
    if (m_ObjectEff.Get() != nullptr)
        m_ObjectEff->Clear();
    m_ObjectEff = nullptr;
    // This drops references only; effects still playing are not destroyed here.
    list_eff->Clear();
}

void EffMessages::CreateSteps::CtorBody(Ref<EffMessages> owner, TxtEffRef row)
{
    m_Owner = owner;
    m_Row = row;
    // Taken now, so that a later OnNewSkill does not switch the skill in the middle of the
    // sequence.
    m_Skill = owner->skill;
}

bool EffMessages::CreateSteps::Begin()
{
    m_Prefab = m_Owner->FindObject(m_Row->name);
    if (m_Row->shake == 1)
        if (Ref<ZemmoManager> battle = ZemmoManager::_instance; battle.Get() != nullptr)
            battle->SetShake(1.0f);
    if (!Object::op_Implicit(m_Owner))
        return false;
    if (!Object::op_Implicit(m_Prefab))
    {
        // No effect can carry the hit: it lands at once, as for a skill without effect.
        LogMissingEffectPrefab(m_Row);
        m_Owner->OnAttack(0);
        return false;
    }
    const int32_t hits = m_Skill->listhurt->Count();
    switch (m_Row->creattype)
    {
    case 1:
    case 4:
        // Without a hit hero there is nothing to aim at, and the coroutine ends without an attack.
        if (hits == 0)
            return false;
        m_Next = 0;
        m_Current = New<ovrinengine::WaitForSeconds>(kHeroStagger);
        return true;
    case 2:
        // Raised before the first effect is made, so that hits count per hero from the start.
        m_Owner->Isfanhua = true;
        m_Next = 0;
        // m_Next is 0 by now, so this goes on to the first effect without a wait and does not come
        // back to Begin.
        return MoveNext();
    case 3:
        m_Owner->Isfanhua = true;
    {
        // The row is shared: the raised count stays for its later uses.
        const int32_t count = EffScatterCount(m_Row, hits);
        // A row count of 2 with 5 hits is raised to 5, giving each hit hero an effect; a count of
        // 8 stays 8.
        if (hits > count || int32_t(m_Row->num) < 0)
            m_Row->num = uint32_t(hits);
        if (std::max(hits, count) == 0)
            return false;
        m_Next = 0;
        m_Current = New<ovrinengine::WaitForSeconds>(kScatterStagger);
        return true;
    }
    default:
        return false;
    }
}

bool EffMessages::CreateSteps::MoveNextBody()
{
    // A negative m_Next marks a sequence not yet begun; Begin sets it to 0 once the row is ready
    // to play.
    if (m_Next < 0)
        return Begin();
    Ref<EffMessages> owner = m_Owner;
    // Time passes between steps, so the owner and its hero are checked again at each one.
    if (!Object::op_Implicit(owner) || !Object::op_Implicit(owner->herogame))
        return false;
    const int32_t hits = m_Skill->listhurt->Count();
    const Vector3 start = Vector3::op_Subtraction(EffPositionOf(owner->herogame), m_Skill->f_pianyi);
    const int32_t k = m_Next++;
    switch (m_Row->creattype)
    {
    case 1:
    case 4:
        // These kinds make a single effect, at index 0, and then end.
        if (Ref<ZemmoHero> hero = EffHitHero(m_Skill, 0); hero.Get() != nullptr)
        {
            // Creation kind 1 aims at the side's middle cell while hits go by the whole skill.
            const bool atCell = m_Row->creattype == 1 && !owner->Isfanhua;
            const Vector3 cell = atCell ? EffCellPositionOf(hero, kMiddleCell) : Vector3{};
            owner->CreatEFF(m_Prefab, m_Row, start, atCell ? cell : EffectCentreOf(hero), atCell ? cell : EffLowered(EffPositionOf(hero), m_Skill),
                            0);
        }
        return false;
    case 2:
        if (Ref<ZemmoHero> hero = EffHitHero(m_Skill, k); hero.Get() != nullptr)
            owner->CreatEFF(m_Prefab, m_Row, start, EffectCentreOf(hero), EffLowered(EffPositionOf(hero), m_Skill), k);
        // For 3 hits this waits after the first and second effect and ends with the third. Heroes
        // gone meanwhile are skipped but keep their index.
        if (m_Next >= hits)
            return false;
        m_Current = New<ovrinengine::WaitForSeconds>(kHeroStagger);
        return true;
    case 3:
    {
        if (Ref<ZemmoHero> first = EffHitHero(m_Skill, 0); first.Get() != nullptr)
        {
            Vector3 cell = EffCellPositionOf(first, kMiddleCell);
            cell.x += float(ovrinengine::Random::Range(-100, 100));
            // One random lift goes to both height and depth, so the two shift together around the
            // middle cell.
            const float lift = float(ovrinengine::Random::Range(-100, 100));
            cell.y += lift;
            cell.z += lift;
            owner->CreatEFF(m_Prefab, m_Row, start, cell, EffLowered(cell, m_Skill), k);
        }
        // The count is read from the row again, including any raise made in Begin.
        if (m_Next >= EffScatterCount(m_Row, hits))
            return false;
        m_Current = New<ovrinengine::WaitForSeconds>(kScatterStagger);
        return true;
    }
    default:
        return false;
    }
}

ObjectRef EffMessages::CreateSteps::get_CurrentBody()
{
    return m_Current;
}

void EffMessages::CreateSteps::ResetBody()
{
}

void EffMessages::StaggerSteps::CtorBody(Ref<EffMessages> owner, Ref<ovrinengine::GameObject> prefab, TxtEffRef row)
{
    m_Owner = owner;
    m_Prefab = prefab;
    m_Row = row;
    m_Skill = owner->skill;
    // The owner's field is set back to 0 after each effect, so the chain's first id is kept here
    // for the later steps.
    m_ChainFirst = owner->chainFirst;
}

bool EffMessages::StaggerSteps::MoveNextBody()
{
    Ref<EffMessages> owner = m_Owner;
    const int32_t hits = m_Skill.Get() != nullptr ? m_Skill->listhurt->Count() : 0;
    // The hit count is read at each step, so a list that has become shorter ends the sequence
    // early.
    if (!Object::op_Implicit(owner) || !Object::op_Implicit(owner->herogame) || m_Next >= hits)
        return false;
    const int32_t i = m_Next++;
    if (Ref<ZemmoHero> hero = EffHitHero(m_Skill, i); hero.Get() != nullptr)
    {
        // Lent to the owner just for this CreatEFF call. Going back to 0 lets an unrelated effect
        // made between two steps open its own chain.
        owner->chainFirst = m_ChainFirst;
        owner->CreatEFF(m_Prefab, m_Row, Vector3::op_Subtraction(EffPositionOf(owner->herogame), m_Skill->f_pianyi), EffPositionOf(hero),
                        EffLowered(EffPositionOf(hero), m_Skill), i);
        if (Object::op_Implicit(owner))
            owner->chainFirst = 0;
    }
    // More than two heroes are spread by a random 0.1 to 0.2 seconds, fewer by the fixed stagger.
    // There is a wait after the last hero too, and the step after it ends the sequence.
    m_Current = New<ovrinengine::WaitForSeconds>(hits > 2 ? ovrinengine::Random::Range(0.1f, 0.2f) : kHeroStagger);
    return true;
}

ObjectRef EffMessages::StaggerSteps::get_CurrentBody()
{
    return m_Current;
}

void EffMessages::StaggerSteps::ResetBody()
{
}
}
