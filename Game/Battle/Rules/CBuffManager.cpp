/*
 * Holds the buffs one hero carries in a battle, turns them into state records, counters and
 * visible effects, and runs them at set moments of a turn. AddBuff puts a buff in Carrier and
 * copies its numbers into the record of its kind, or changes counters for kinds without one. The
 * pass methods walk Carrier, choose buffs by their result value and hand them to an OnActivate
 * method. Rounds are counted from the caster's list: OnUsedelete marks the entries of Spellcaster,
 * then Onsubtract takes a round from marked ones and has the carrier end those that run out.
 */
#include "Game/Battle/Rules/CBuffManager.tav.h"

#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <utility>

namespace gamebattle
{
namespace
{
using ovrinengine::GameObject;
using ovrinengine::Object;
namespace String = tavrec::vm::String;
using CL_Gamebuff = CBuffManager::CL_Gamebuff;
using CGameState = CBuffManager::CGameState;

// Most states hold no effect: the reference's inline null test (a destroyed object counts as null,
// as for op_Implicit) spares a call on every clear.
bool Alive(Ref<GameObject> object)
{
    return object != nullptr;
}

// The reference is a copy, so the caller's slot is not emptied; later tests rely on a destroyed
// object counting as null.
void DestroyEffect(Ref<GameObject> effect)
{
    if (Alive(effect))
        Object::Destroy(effect);
}

void Send(Ref<GameObject> effect, const char* message, tavrec::vm::ObjectRef value)
{
    // DontRequireReceiver keeps an effect whose scripts lack the handler from raising an error.
    if (Alive(effect))
        effect->SendMessage(String::New(message), value, ovrinengine::SendMessageOptions::DontRequireReceiver);
}

tavrec::vm::ObjectRef Boxed(int32_t value)
{
    return tavrec::vm::ObjectRef(tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<int32_t>(), &value));
}

bool Living(Ref<ZemmoHero> hero)
{
    return hero != nullptr && hero->Cur_lift > 0;
}


// What every timed state's kind reads: the activation passes act on these kinds only.
bool HealOrRageOrSeal(int32_t kind)
{
    // These are the kinds ActOnHealRageSeal handles. OnActivate lets only them through, so a kind
    // added there must be added here to be reached by that path.
    return kind == 6 || kind == 12 || kind == 16 || kind == 17;
}
}

// ---- CBuffBase

void CBuffBase::Sethero(Ref<ZemmoHero> target)
{
    hero->Add(target);
}

// Count is read at each step, so the index stays in range if a handler shortens the list. A hero
// added twice through Sethero is hurt twice.
void CBuffBase::hurthero(int32_t a)
{
    for (int32_t i = 0; i < hero->Count(); ++i)
    {
        Ref<ZemmoHero> target = hero->Get(i);
        if (Living(target) && Alive(target->get_gameObject()))
            target->OnBuffHP(a, 1);
    }
}

// ---- the state records

bool CGameState::GetState()
{
    // The test comes before the countdown: chufa 2 answers twice with Is_State as it was set, and
    // the third call lowers it. This method never raises Is_State; AddBuff does that when it
    // stores a forced state.
    if (chufa <= 0)
    {
        Is_State = false;
        DestroyEffect(effObject);
    }
    chufa -= 1;
    return Is_State;
}

void CGameState::OnCleat()
{
    chufa = 0;
    Is_State = false;
    DestroyEffect(effObject);
}

// Spends one trigger per call and needs both triggers and rounds. With N_trigger 2 and N_bout 1 it
// answers true, true, then false. Calling it just to look therefore changes the state.
bool CL_Gamebuff::GetState()
{
    Is_State = true;
    if (N_trigger <= 0 || N_bout <= 0)
    {
        Is_State = false;
        DestroyEffect(effObject);
    }
    N_trigger -= 1;
    return Is_State;
}

// Looks at rounds only and spends no trigger, so it can be asked repeatedly within a turn with the
// same answer.
bool CL_Gamebuff::GetBout()
{
    Is_State = true;
    if (N_bout <= 0)
    {
        Is_State = false;
        DestroyEffect(effObject);
    }
    return Is_State;
}

// Spends a trigger and hands out its amount: with N_trigger 1 and N_Data 50 the calls give 50,
// then 0. The amount is wiped once spent, so it stays 0 until Store fills the record again.
int32_t CL_Gamebuff::Gettrigger()
{
    if (N_trigger <= 0 || N_bout <= 0)
    {
        N_Data = 0;
        DestroyEffect(effObject);
    }
    N_trigger -= 1;
    return N_Data;
}

// Depends on rounds alone and leaves the triggers as they are, unlike Gettrigger.
int32_t CL_Gamebuff::Getdata()
{
    if (N_bout > 0)
        return N_Data;
    Is_State = false;
    DestroyEffect(effObject);
    N_Data = 0;
    return 0;
}

namespace
{
// A cleared state's effect is told and destroyed; out of line, so that the clear of the many states
// without one (a computed battle clears every state of every hero after each action) stays small.
[[gnu::noinline]] void EndEffectOf(Ref<CL_Gamebuff> state)
{
    // The message goes first, while the effect is still there to receive it.
    Send(state->effObject, "OnCleatHero", {});
    DestroyEffect(state->effObject);
}
}

void CL_Gamebuff::OnCleat()
{
    // All three numbers must go to 0: the readers test different ones, and get_attack and its like
    // read N_Data without testing rounds.
    N_bout = 0;
    N_trigger = 0;
    N_Data = 0;
    Is_State = false;
    // This compares the bare reference and does not ask the engine. An effect that is already
    // destroyed may pass, and is then filtered by Send and DestroyEffect.
    if (effObject.Get() != nullptr) [[unlikely]]
        EndEffectOf(this);
    listhero->Clear();
}

// Reads cell numbers separated by 'F' and links the heroes of the holder's own team who stand
// there. For a holder on cell 5, "3F5F7" links 3 and 7. Found heroes are added to those already in
// listhero.
void CL_Gamebuff::CreatlistHero(Ref<ZemmoHero> holder, StringRef cells)
{
    if (holder.Get() == nullptr || cells.Get() == nullptr)
        return;
    const std::string text = String::ToUtf8(cells);
    // A text of one character links nobody: "3" is ignored, while "3F" gives cell 3.
    if (text.size() < 2)
        return;
    size_t start = 0;
    // The bound includes text.size(), so the text after the last 'F' is handled as well; when that
    // is empty, substr gives an empty piece, which is skipped below.
    while (start <= text.size())
    {
        size_t end = text.find('F', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string piece = text.substr(start, end - start);
        start = end + 1;
        uint32_t cell = 0;
        auto [rest, fault] = std::from_chars(piece.data(), piece.data() + piece.size(), cell);
        // The number must fill the whole piece. An empty piece, "3a" or a value too large for 32
        // bits is skipped, and reading goes on with the next piece.
        if (piece.empty() || fault != std::errc() || rest != piece.data() + piece.size())
            continue;
        // The holder is kept out of his own list, or Gethrat would pass the change back to him.
        if (cell == holder->m_pos_ID)
            continue;
        Ref<ZemmoTeam> team = ZemmoTeam::OfSide(holder->TeamID);
        Ref<ZemmoHero> chained = team.Get() != nullptr ? team->Find(int32_t(cell)) : Ref<ZemmoHero>();
        if (chained.Get() == nullptr)
            continue;
        listhero->Add(chained);
        AddEffbuff();
    }
}

// Sends the whole list each time, so after a second hero is linked the effect is told of the first
// one again. effObject has to be set beforehand, otherwise nothing is sent.
void CL_Gamebuff::AddEffbuff()
{
    if (!Alive(effObject))
        return;
    for (int32_t i = 0; i < listhero->Count(); ++i)
        Send(effObject, "SetHeroEff", tavrec::vm::ObjectRef(listhero->Get(i)));
}

// Each living linked hero gets the full amount a; it is not divided among them.
void CL_Gamebuff::Gethrat(int32_t a, int32_t b)
{
    for (int32_t i = 0; i < listhero->Count(); ++i)
    {
        Ref<ZemmoHero> chained = listhero->Get(i);
        if (chained.Get() != nullptr && chained->Cur_lift > 0)
            chained->OnBuffHP(a, b);
    }
}

void CBuffManager::C_BUff::OnCleat()
{
    S_fashumianyi = S_wulimianyi = S_wudi = S_xisheng = S_jiabaoji = S_jiabaojishanghai = S_jiasanbi = S_jiagedan =
        S_jiashanghai = 0;
}

// ---- kinds: their effect slots and timed states

namespace
{
// The effect slot of a kind; null for a kind without one. Kind 1 shows the poison state's own effect.
Ref<GameObject>* SlotOf(CBuffManager* m, int32_t kind)
{
    // Returns the address of the manager's own field, so callers can fill the slot as well as read
    // it. The pointer is good only as long as the manager lives. For kind 1 slot and record share
    // one field, so storing the effect in the record writes the same value back.
    switch (kind)
    {
    case 1: return &m->poison->effObject;
    case 2: return &m->Object_yun;
    case 3: return &m->Object_hunshui;
    case 4: return &m->Object_fanshang;
    case 5: return &m->Object_xishoushanghai;
    case 6: return &m->Object_huixue;
    case 7: return &m->Object_jiagong;
    case 8: return &m->Object_jiangong;
    case 9: return &m->Object_fashumianyi;
    case 10: return &m->Object_wulimianyi;
    case 11: return &m->Object_wudi;
    case 12: return &m->Object_fengyin;
    case 13: return &m->Object_xixue;
    case 14: return &m->Object_jihou;
    case 15: return &m->Object_xisheng;
    case 16: return &m->Object_jianuqi;
    case 17: return &m->Object_jiannuqi;
    case 18: return &m->Object_jiabaoji;
    case 19: return &m->Object_jiabaojishanghai;
    case 20: return &m->Object_jiasanbi;
    case 21: return &m->Object_jiagedan;
    case 22: return &m->Object_jiashanghai;
    case 23: return &m->Object_jianshanghai;
    case 24: return &m->Object_zhishang;
    case 25: return &m->Object_Blo;
    case 26: return &m->Object_Rat;
    case 27: return &m->Object_Cri;
    case 28: return &m->Objuct_jinnu;
    case 29: return &m->Object_Attack;
    case 30: return &m->Object_Skill;
    case 31: return &m->Object_fossilize;
    case 32: return &m->Object_frozen;
    case 33: return &m->Object_hit;
    case 34: return &m->Object_magdef;
    case 35: return &m->Object_phydef;
    case 36: return &m->Object_jianhit;
    case 37: return &m->Object_chain;
    default: return nullptr;
    }
}

// The timed state each kind stores into, by kind; null for the kinds that change counters or forced
// states. A table, so that the clear of every state walks it without a switch per kind.
using TimedState = Ref<CL_Gamebuff> CBuffManager::*;
// The index is the kind, so the order is fixed and entry 0 only fills the place of a kind that
// does not exist. A shifted entry would make AddBuff write into another kind's record.
constexpr TimedState kTimedStates[38] = {
    nullptr, &CBuffManager::poison, &CBuffManager::faint, &CBuffManager::LSleep, &CBuffManager::LThorns,
    &CBuffManager::Lxishoush, &CBuffManager::Lhpsheng, &CBuffManager::Laddattck, &CBuffManager::Ljianattack,
    nullptr, nullptr, nullptr, &CBuffManager::Lfengyin, &CBuffManager::Lxixue, &CBuffManager::Ljihuo, nullptr,
    &CBuffManager::Lnuqi, &CBuffManager::LCleatnuqi, nullptr, nullptr, nullptr, nullptr, &CBuffManager::Lshanghaigong,
    &CBuffManager::Lshanghaimian, nullptr, nullptr, nullptr, nullptr, &CBuffManager::Ljinnu,
    &CBuffManager::LpgAddshanghai, &CBuffManager::LjnAddshanghai, &CBuffManager::fossilize, &CBuffManager::frozen,
    &CBuffManager::LAddhit, &CBuffManager::Ljianmagdef, &CBuffManager::Ljianphydef, &CBuffManager::Ljianghit,
    &CBuffManager::Lchain};

// Kinds 1 to 36 in order, unrolled: a computed battle clears every state of every hero after each
// call, so the walk's own steps (the table, its gaps, the counter) would cost as much as the clear.
template <size_t Kind> [[gnu::always_inline]] inline void ClearTimedState(CBuffManager* m)
{
    // Kinds with a null entry are dropped at compile time; the test at run time covers a record
    // that has not been set.
    if constexpr (constexpr TimedState member = kTimedStates[Kind]; member != nullptr)
        if (Ref<CL_Gamebuff> state = m->*member; state.Get() != nullptr)
            state->OnCleat();
}

// The sequence starts at 0, hence K + 1: 36 indices give kinds 1 to 36, run from left to right.
template <size_t... K> void ClearTimedStates(CBuffManager* m, std::index_sequence<K...>)
{
    (ClearTimedState<K + 1>(m), ...);
}

Ref<CL_Gamebuff> StateOf(CBuffManager* m, int32_t kind)
{
    // The range test guards the table index; kind 0 or 40 gives an empty reference, as does a kind
    // without a record.
    const TimedState state = kind >= 1 && kind <= 37 ? kTimedStates[kind] : nullptr;
    return state != nullptr ? Ref<CL_Gamebuff>(m->*state) : Ref<CL_Gamebuff>();
}

Ref<CGameState> ForcedOf(CBuffManager* m, int32_t kind)
{
    switch (kind)
    {
    case 25: return m->Blo;
    case 26: return m->Rat;
    case 27: return m->Cri;
    default: return {};
    }
}

// The effect of the kind again when it is gone (a destroyed effect leaves its slot empty).
void Reshow(CBuffManager* m, Ref<CBuffBase> buff)
{
    // If no effect could be made, the slot stays empty and the next tick tries again.
    Ref<GameObject>* slot = SlotOf(m, buff->type);
    if (slot == nullptr || Alive(*slot))
        return;
    *slot = m->InstantiateObject(buff->card);
    // The record needs the new effect too, because its OnCleat destroys through its own reference
    // and not through the slot.
    if (Ref<CL_Gamebuff> state = StateOf(m, buff->type); state.Get() != nullptr)
        state->effObject = *slot;
}

// Heal over time: once the buff's triggers are spent its rounds and the state end; else one heal.
void HealTick(CBuffManager* m, Ref<CBuffBase> buff)
{
    // Zeroing the rounds makes HasRounds refuse this buff in later passes, while the entry itself
    // stays in Carrier until Onsubtract ends it.
    if (buff->i_chufacishu <= 0)
    {
        buff->bout = 0;
        m->Lhpsheng->OnCleat();
        return;
    }
    m->hero->Onreplyhp(m->Lhpsheng->Gettrigger());
    Reshow(m, buff);
    Send(m->Object_huixue, "OnInitBuff", Boxed(buff->bout));
}

// Rage up (sign 1) or down (-1) by the state's trigger.
void RageTick(CBuffManager* m, Ref<CBuffBase> buff, int32_t sign)
{
    // The sign picks both the record and the direction: N_Data 20 with sign -1 calls
    // OnShowFury(-20).
    Ref<CL_Gamebuff> state = sign > 0 ? Ref<CL_Gamebuff>(m->Lnuqi) : Ref<CL_Gamebuff>(m->LCleatnuqi);
    if (buff->i_chufacishu <= 0)
    {
        if (sign < 0)
            buff->bout = 0;
        state->OnCleat();
        return;
    }
    m->hero->OnShowFury(sign * state->Gettrigger());
    Reshow(m, buff);
}

// The kinds every pass but the start of action acts on alike.
void ActOnHealRageSeal(CBuffManager* m, Ref<CBuffBase> buff)
{
    switch (buff->type)
    {
    case 6: HealTick(m, buff); break;
    // The seal is only a flag. OnTopAttack lowers it before its pass, and it rises again for as
    // long as a pass still takes a buff of kind 12.
    case 12: m->fengyin = 1; break;
    case 16: RageTick(m, buff, 1); break;
    case 17: RageTick(m, buff, -1); break;
    default: break;
    }
}

// Replaces the record's values and adds nothing up: 10 followed by 15 leaves 15. From here on the
// record and the buff keep separate counts of triggers and rounds.
void Store(Ref<CL_Gamebuff> state, Ref<GameObject> effect, Ref<CBuffBase> buff)
{
    state->effObject = effect;
    state->N_trigger = buff->i_chufacishu;
    state->N_bout = buff->bout;
    state->N_type = buff->type;
    state->N_Data = buff->buffdata;
}

// One pass over the carried buffs from the last to the first, for those the filter takes. An error
// in one buff is logged once with its id and the pass goes on with the next.
template <class Filter> void Pass(CBuffManager* m, Filter takes, void (CBuffManager::*activate)(Ref<CBuffBase>))
{
    // Walking backwards means that removing the current entry does not shift those still to be
    // visited.
    for (int32_t i = m->Carrier->Count() - 1; i >= 0; --i)
    {
        // A buff's effect may have cleared the list (a death): look again at every step.
        if (i >= m->Carrier->Count())
            continue;
        Ref<CBuffBase> buff = m->Carrier->Get(i);
        if (buff.Get() == nullptr || !takes(buff))
            continue;
        // The filter runs outside this block, and only the runtime's own exceptions are caught;
        // another C++ exception would leave the pass.
        try
        {
            (m->*activate)(buff);
        }
        catch (const TavrecExceptionWrapper& error)
        {
            // The key is the buff's ID, so several buffs with one ID share a single log entry,
            // however often they fail.
            if (m->failedBuffs->Contains(buff->ID))
                continue;
            m->failedBuffs->Add(buff->ID);
            TavrecString* message = tavrec::vm::Exception::MessageOf(error.GetException());
            const std::string text = "CBuffManager: the buff " + std::to_string(buff->ID) + " of kind " +
                                     std::to_string(buff->type) + " failed and is passed over: " +
                                     (message != nullptr ? String::ToUtf8(message) : std::string("(no message)"));
            ovrinengine::Debug::LogError(String::New(text.c_str()));
        }
    }
}

bool HasRounds(Ref<CBuffBase> buff)
{
    return buff->bout >= 1;
}
}

// ---- CBuffManager

void CBuffManager::AddBuff(Ref<CBuffBase> buff)
{
    if (buff.Get() == nullptr)
        return;
    // Onsubtract finds the carrier through this link. A link that is already set is kept.
    if (buff->cbuffmanager.Get() == nullptr)
        buff->cbuffmanager = Ref<CBuffManager>(this);
    bool found = false;
    for (int32_t i = Carrier->Count() - 1; i >= 0; --i)
    {
        Ref<CBuffBase> held = Carrier->Get(i);
        if (held.Get() == nullptr || held->type != buff->type)
            continue;
        found = true;
        // An equal or higher level takes the held buff's place in the list and ends the search. A
        // lower one never replaces: a held buff with rounds left is untouched, and one at 0 is
        // revived with one round and the new trigger count, as when level 2 meets a spent level 3.
        if (buff->LV >= held->LV)
        {
            Carrier->Set(i, buff);
            break;
        }
        if (held->bout > 0)
            continue;
        held->bout += 1;
        held->i_chufacishu = buff->i_chufacishu;
    }
    if (!found)
        Carrier->Add(buff);

    const int32_t kind = buff->type;
    Ref<GameObject>* slot = SlotOf(this, kind);
    // Such a buff stays in Carrier but has no effect, record or counter.
    if (slot == nullptr)
        return;
    // An effect that is still showing is reused. A failed load leaves the slot empty, yet the
    // numbers below are stored all the same.
    if (!Alive(*slot) && buff->card.Get() != nullptr && String::ToUtf8(buff->card) != "")
        *slot = InstantiateObject(buff->card);
    const Ref<GameObject> effect = *slot;
    // The record must be filled before the switch, whose cases read triggers and data from it.
    if (Ref<CL_Gamebuff> state = StateOf(this, kind); state.Get() != nullptr)
        Store(state, effect, buff);
    switch (kind)
    {
    case 1:
        // With addres 1 the buff acts at once, besides its later passes, and this uses up a
        // trigger. Hurt is handed over as a negative amount: N_Data 30 becomes -30.
        if (buff->addres == 1 && poison->GetState())
            hero->OnHurtPoision(-poison->N_Data);
        break;
    case 6:
        if (buff->addres == 1)
        {
            // The buff's count is set first because Gettrigger lowers the record's. From 3
            // triggers both end at 2; the other way round the buff would end at 1.
            buff->i_chufacishu = Lhpsheng->N_trigger - 1;
            hero->Onreplyhp(Lhpsheng->Gettrigger());
        }
        if (!Alive(Object_huixue))
            ovrinengine::Debug::LogError(String::New("==============="));
        else
            Send(Object_huixue, "OnInitBuff", Boxed(buff->bout));
        break;
    case 9:
        // Raised by one for each buff added, but OnsubtractBuff ends the kind by setting the
        // counter to 0, not by taking one away.
        fashumianyi += 1;
        buff_state->S_fashumianyi += 1;
        break;
    case 10:
        wulimianyi += 1;
        buff_state->S_wulimianyi += 1;
        break;
    case 11:
        wudi += 1;
        buff_state->S_wudi += 1;
        break;
    case 15: buff_state->S_xisheng += 1; break;
    case 16:
    case 17:
        if (buff->addres == 1)
        {
            Ref<CL_Gamebuff> state = StateOf(this, kind);
            buff->i_chufacishu = state->N_trigger - 1;
            hero->OnShowFury((kind == 16 ? 1 : -1) * state->Gettrigger());
        }
        break;
    case 18:
        // The value is set here, while rat and blo add up: buffs of 10 and then 5 leave cri at 5
        // but rat at 15.
        cri = buff->buffdata;
        buff_state->S_jiabaoji += 1;
        break;
    case 19:
        criadd = buff->buffdata;
        cribeifenshu = buff->harmratio;
        buff_state->S_jiabaojishanghai += 1;
        break;
    case 20:
        rat += buff->buffdata;
        buff_state->S_jiasanbi += 1;
        break;
    case 21:
        blo += buff->buffdata;
        buff_state->S_jiagedan += 1;
        break;
    case 24:
        if (buff->addres == 1)
        {
            // This kind has no record, so the buff's own trigger count is lowered directly.
            buff->i_chufacishu -= 1;
            hero->OnHurtHp(-buff->buffdata);
        }
        break;
    case 25:
    case 26:
    case 27: {
        Ref<CGameState> forced = ForcedOf(this, kind);
        forced->effObject = effect;
        forced->chufa = buff->i_chufacishu;
        // Has to be raised here, since the forced state's GetState can only lower it.
        forced->Is_State = true;
        break;
    }
    // Store has already given the record its effect, which the linking needs to tell it about each
    // hero.
    case 37: Lchain->CreatlistHero(hero, buff->stru_data); break;
    default: break;
    }
}

void CBuffManager::AddOneSelfBuff(Ref<CBuffBase> buff)
{
    if (buff.Get() != nullptr)
        Spellcaster->Add(buff);
}

int32_t CBuffManager::get_attack()
{
    // Reads the amounts without spending triggers, so a bonus lasts until its record is cleared or
    // its data wiped. 30 up and 10 down give 20; the result can be negative.
    return Laddattck->N_Data - Ljianattack->N_Data;
}

int32_t CBuffManager::get_hit()
{
    return LAddhit->N_Data - Ljianghit->N_Data;
}

int32_t CBuffManager::get_Getphydef()
{
    // The two states pull in opposite directions here and in get_Getmagdef: fossilize 40 with the
    // others at 0 gives 40 here and -40 there.
    return fossilize->N_Data - frozen->N_Data - Ljianphydef->N_Data;
}

int32_t CBuffManager::get_Getmagdef()
{
    return frozen->N_Data - fossilize->N_Data - Ljianmagdef->N_Data;
}

void CBuffManager::Start()
{
    // A hero assigned before Start is kept; the lookup is only a fallback.
    if (hero.Get() == nullptr)
        hero = ovrinengine::ComponentAs<ZemmoHero>(get_gameObject()->GetComponent(ovrinengine::TypeObjectOf<ZemmoHero>()).Get());
}

void CBuffManager::Update()
{
}

bool CBuffManager::HasFindBuff(int32_t kind)
{
    // Only the kind is compared, so a buff whose rounds are spent but which is still listed counts
    // as found.
    for (int32_t i = 0; i < Carrier->Count(); ++i)
        if (Ref<CBuffBase> buff = Carrier->Get(i); buff.Get() != nullptr && buff->type == kind)
            return true;
    return false;
}

Ref<GameObject> CBuffManager::InstantiateObject(StringRef name)
{
    // A buff row without an effect name shows none.
    if (name.Get() == nullptr || tavrec::vm::String::GetLength(name.Get()) == 0)
        return {};
    Ref<Object> prefab = gamedata::LocalData::get_instance()->FindFinGetObjEff(name);
    if (!Object::op_Implicit(prefab))
        return {};
    Ref<ovrinengine::Transform> at = Object::op_Implicit(hero) ? hero->get_transform() : get_transform();
    Ref<GameObject> effect =
        tavrec::vm::As<GameObject>(Object::Instantiate(prefab, at->get_position(), ovrinengine::Quaternion::get_identity()));
    if (!Alive(effect))
        return {};
    effect->get_transform()->set_parent(at);
    if (Object::op_Implicit(hero) && hero->TeamID == 2)
    {
        // Read after the parent is set, because that call keeps the size in the world and may
        // change the local scale. Side 2 is then mirrored: an x of 1 becomes -1.
        ovrinengine::Vector3 scale = effect->get_transform()->get_localScale();
        scale.x = -scale.x;
        effect->get_transform()->set_localScale(scale);
    }
    // OnCleat destroys effects through this list, so each new one is entered. The walk below drops
    // those already gone, backwards so that RemoveAt skips none.
    EffObject->Add(effect);
    for (int32_t i = EffObject->Count() - 1; i >= 0; --i)
        if (!Alive(EffObject->Get(i)))
            EffObject->RemoveAt(i);
    return effect;
}

void CBuffManager::OnUsedelete()
{
    // Only marked buffs lose rounds, so one cast after this call is first counted once a later
    // call has marked it.
    for (int32_t i = 0; i < Spellcaster->Count(); ++i)
        if (Ref<CBuffBase> buff = Spellcaster->Get(i); buff.Get() != nullptr)
            buff->m_Delete = true;
}

void CBuffManager::Onsubtract()
{
    for (int32_t i = Spellcaster->Count() - 1; i >= 0; --i)
    {
        if (i >= Spellcaster->Count())
            continue;
        Ref<CBuffBase> buff = Spellcaster->Get(i);
        if (buff.Get() == nullptr || !buff->m_Delete)
            continue;
        // The mark stays set, so the buff loses a round at each later call: 2 rounds end on the
        // second. Rounds already zeroed elsewhere, as by OnUnSleep, go to -1 here, and the buff is
        // ended just the same.
        buff->bout -= 1;
        if (buff->bout > 0)
            continue;
        // Ending it may run a carrier's handlers: find the entry again before removing it.
        if (Ref<CBuffManager> carrier = buff->cbuffmanager; Object::op_Implicit(carrier))
            carrier->OnsubtractBuff(buff);
        Spellcaster->Remove(buff);
    }
}

void CBuffManager::OnsubtractBuff(Ref<CBuffBase> buff)
{
    // A buff that another has replaced in Carrier is no longer contained, so its end does not
    // clear the state its successor now uses.
    if (buff.Get() == nullptr || !Carrier->Contains(buff))
        return;
    OnsubtractBuff(buff->type);
    Carrier->Remove(buff);
}

void CBuffManager::OnsubtractBuff(int32_t kind)
{
    Ref<GameObject>* slot = SlotOf(this, kind);
    switch (kind)
    {
    // Sleep is ended elsewhere: OnUnSleep clears its record, and OnIsAttack removes the effect
    // once Is_Sleep is 0.
    case 3: return;
    case 9:
        fashumianyi = 0;
        buff_state->S_fashumianyi = 0;
        break;
    case 10:
        wulimianyi = 0;
        buff_state->S_wulimianyi = 0;
        break;
    case 11:
        wudi = 0;
        buff_state->S_wudi = 0;
        break;
    case 15: buff_state->S_xisheng = 0; break;
    case 18:
        cri = 0;
        buff_state->S_jiabaoji = 0;
        break;
    case 19:
        criadd = 0;
        cribeifenshu = 0;
        buff_state->S_jiabaojishanghai = 0;
        break;
    case 20:
        rat = 0;
        buff_state->S_jiasanbi = 0;
        break;
    case 21:
        blo = 0;
        buff_state->S_jiagedan = 0;
        break;
    case 25:
    case 26:
    case 27: ForcedOf(this, kind)->OnCleat(); break;
    default:
        if (Ref<CL_Gamebuff> state = StateOf(this, kind); state.Get() != nullptr)
        {
            // The record destroys its own effect, so this branch returns without going through the
            // slot as the counter kinds do below.
            state->OnCleat();
            if (kind == 32 && slot != nullptr)
                DestroyEffect(*slot);
        }
        return;
    }
    if (slot != nullptr)
        DestroyEffect(*slot);
}

void CBuffManager::OnSetTopAttack()
{
    IsTopAttack = false;
    OnTopAttack();
}

void CBuffManager::OnTopAttack()
{
    // The flags are worked out anew: all three go down first, and the pass raises those whose
    // buffs still hold.
    Is_Sleep = 0;
    Touyun = 0;
    fengyin = 0;
    // Result 5 is taken here and again in OnTakeALast, and result 6 here and again in OnWeiAttack,
    // so such buffs act twice when both passes run.
    Pass(
        this, [](Ref<CBuffBase> b) { return HasRounds(b) && (b->result == 1 || b->result == 5 || b->result == 6); },
        &CBuffManager::OnActivate1);
}

void CBuffManager::OnSeWeiAttack()
{
    IsTopAttack = false;
    OnWeiAttack();
}

void CBuffManager::OnWeiAttack()
{
    Pass(
        this, [](Ref<CBuffBase> b) { return HasRounds(b) && (b->result == 2 || b->result == 6); },
        &CBuffManager::OnActivate2);
    // Set only after the pass, so handlers reached through OnSeWeiAttack still read false.
    IsTopAttack = true;
}

void CBuffManager::OnSeTakeARap()
{
    IsTopAttack = false;
    OnTakeARap();
}

void CBuffManager::OnTakeARap()
{
    // Rounds are not tested here, so a buff with 0 rounds is taken too; for heal and rage the
    // trigger count decides whether anything happens.
    Pass(
        this, [](Ref<CBuffBase> b) { return b->result == 3; }, &CBuffManager::OnActivate3);
    IsTopAttack = true;
}

void CBuffManager::OnSeTakeALast()
{
    IsTopAttack = false;
    OnTakeALast();
}

void CBuffManager::OnTakeALast()
{
    Pass(
        this, [](Ref<CBuffBase> b) { return HasRounds(b) && (b->result == 4 || b->result == 5); },
        &CBuffManager::OnActivate4);
    IsTopAttack = true;
}

void CBuffManager::OnActivate1(Ref<CBuffBase> buff)
{
    switch (buff->type)
    {
    case 1:
        if (poison->GetState())
            hero->OnHurtPoision(-poison->N_Data);
        break;
    case 2:
        // Onsubtract lowers the buff's rounds, not the record's. Without this copy GetBout would
        // go on answering from the count stored when the buff was added.
        faint->N_bout = buff->bout;
        if (faint->GetBout())
            Touyun = 1;
        break;
    case 3:
        LSleep->N_bout = buff->bout;
        if (LSleep->GetBout())
            Is_Sleep = 1;
        break;
    case 24: hero->OnHurtHp(-buff->buffdata); break;
    default: ActOnHealRageSeal(this, buff); break;
    }
}

void CBuffManager::OnActivate2(Ref<CBuffBase> buff)
{
    ActOnHealRageSeal(this, buff);
}

void CBuffManager::OnActivate3(Ref<CBuffBase> buff)
{
    ActOnHealRageSeal(this, buff);
}

void CBuffManager::OnActivate4(Ref<CBuffBase> buff)
{
    switch (buff->type)
    {
    case 2:
        faint->N_bout = buff->bout;
        if (faint->GetBout())
            Touyun = 1;
        break;
    case 3:
        OnUnSleep();
        // OnUnSleep ends the rounds and the record but leaves this flag, which would otherwise
        // still stop OnIsAttack.
        Is_Sleep = 0;
        buff->bout = 0;
        break;
    case 16:
        if (buff->i_chufacishu <= 0)
        {
            Lnuqi->OnCleat();
            break;
        }
        // The amount comes from the buff itself, so no trigger of the record is spent here.
        hero->OnShowFury(buff->buffdata);
        Reshow(this, buff);
        break;
    default: ActOnHealRageSeal(this, buff); break;
    }
}

void CBuffManager::OnActivate(Ref<CBuffBase> buff)
{
    // Runs one buff outside a pass. The test keeps out kinds 2 and 3, for which OnActivate4 would
    // change the stun and sleep flags.
    if (HealOrRageOrSeal(buff->type))
        OnActivate4(buff);
}

void CBuffManager::OnDeatEnd()
{
    Pass(
        this, [](Ref<CBuffBase> b) { return HasRounds(b) && b->result == 7; },
        &CBuffManager::OnActivateDead);
}

void CBuffManager::OnActivateDead(Ref<CBuffBase> buff)
{
    if (buff->type != 15 || hero.Get() == nullptr)
        return;
    // A sacrifice hurts the side its holder fought against.
    Ref<ZemmoTeam> opponents = ZemmoTeam::OfSide(hero->TeamID == 1 ? 2 : 1);
    if (opponents.Get() == nullptr)
        return;
    // The hurt may run handlers that change the team: a copy is walked.
    auto targets = tavrec::vm::New<tavrec::vm::corlib::List<Ref<ZemmoHero>>>();
    opponents->heroteam->ForEach([&targets](int32_t, Ref<ZemmoHero> target) { targets->Add(target); });
    // Whether a target lives is tested just before its turn, since an earlier hurt may have killed
    // it.
    for (int32_t i = 0; i < targets->Count(); ++i)
        if (Ref<ZemmoHero> target = targets->Get(i); Living(target))
            target->OnHurtHp(-buff->buffdata);
}

void CBuffManager::OnUnSleep()
{
    // The entries keep their place in the list; only their rounds go, and Onsubtract removes them
    // later.
    for (int32_t i = 0; i < Carrier->Count(); ++i)
        if (Ref<CBuffBase> buff = Carrier->Get(i); buff.Get() != nullptr && buff->type == 3)
            buff->bout = 0;
    LSleep->OnCleat();
}

bool CBuffManager::OnIsAttack()
{
    // Besides answering, this takes down the effects of states that have ended. Touyun and
    // Is_Sleep are as the last passes left them, while the other two are read from their records'
    // rounds.
    if (Touyun == 0)
        DestroyEffect(Object_yun);
    if (Is_Sleep == 0)
        DestroyEffect(Object_hunshui);
    const bool petrified = fossilize->GetBout();
    if (!petrified)
        DestroyEffect(Object_fossilize);
    const bool frozenNow = frozen->GetBout();
    if (!frozenNow)
        DestroyEffect(Object_frozen);
    // The sum is 0 only when none of the four holds; a stunned and frozen hero gives 2 and may not
    // attack.
    return Touyun + Is_Sleep + (petrified ? 1 : 0) + (frozenNow ? 1 : 0) == 0;
}

bool CBuffManager::GetUseSkill()
{
    // Asking spends a trigger of the seal record, whereas IsUsefengyinSkill only reads the flag.
    return !Lfengyin->GetState();
}

bool CBuffManager::IsUsefengyinSkill()
{
    return fengyin == 0;
}

void CBuffManager::Setfuyuan()
{
    // Only the flags go down. The buffs stay in Carrier, and the next OnTopAttack can raise the
    // flags again.
    Is_Sleep = 0;
    Touyun = 0;
    fengyin = 0;
}

void CBuffManager::OnUnxishoushanghai()
{
    for (int32_t i = 0; i < Carrier->Count(); ++i)
        if (Ref<CBuffBase> buff = Carrier->Get(i); buff.Get() != nullptr)
        {
            buff->type = 5;
            buff->bout = 0;
        }
}

void CBuffManager::OnCleat()
{
    life = rat = cri = criadd = cribeifenshu = res = blo = pen = 0;
    Is_Sleep = Touyun = fashumianyi = wulimianyi = wudi = fengyin = 0;
    // The records go before the effect list below, so that each effect is sent OnCleatHero before
    // it is destroyed.
    ClearTimedStates(this, std::make_index_sequence<36>{});
    Blo->OnCleat();
    Rat->OnCleat();
    Cri->OnCleat();
    for (int32_t i = 0; i < EffObject->Count(); ++i)
        DestroyEffect(EffObject->Get(i));
    EffObject->Clear();
    Spellcaster->Clear();
    Carrier->Clear();
    buff_state->OnCleat();
}
}
