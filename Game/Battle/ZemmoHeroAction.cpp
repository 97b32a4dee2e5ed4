// The battle hero on the field: its set-up and clips, the walk to the place it strikes from, the
// strikes paced by its action clip or by the clip's "skill" triggers, the walk back, the end of the
// action, the dodge step, the final-blow lighting and the death fade.
#include "Game/Battle/ZemmoHero.tav.h"

#include "Game/Battle/CZemmoMove.tav.h"
#include "Game/Battle/EffMessages.tav.h"
#include "Game/Battle/UIShowHp.tav.h"
#include "Game/Battle/FuwenCell.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/HerosAnimation.tav.h"
#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/Rules/CGiftMessages.tav.h"
#include "Game/Battle/Rules/Cringnode.tav.h"
#include "Game/Battle/WarScene.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/Animation/AnimationCurve.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "libtavrec/vm/String.h"

#include <cmath>
#include <cstdint>

namespace gamebattle
{
using ovrinengine::Object;
using ovrinengine::Vector3;

namespace
{
// Trigger-driven strikes: the skill row sets IS_useID 1 or 2.
bool ActionUsesTriggers(Ref<ZemmoAtSkill> use)
{
    // A missing strike or skill row answers false, which sends OnAttackRuning down the clip-paced
    // path. UserTrigger asks the same question, so a strike is driven either by the clip's time or
    // by its triggers, not by both.
    return use.Get() != nullptr && use->skill.Get() != nullptr && use->skill->IS_useID != 0;
}

// Where attackers aim at a hero: its target anchor, else its own place.
Vector3 ActionAimOf(Ref<ZemmoHero> hero)
{
    // The hero itself is read without a check, so the caller must pass a live one; OnplayAttack
    // tests m_target before it asks. A missing anim or anchor falls back to the hero's own
    // position.
    Ref<ovrinengine::Transform> anchor = hero->anim.Get() != nullptr ? Ref<ovrinengine::Transform>(hero->anim->m_pos_target)
                                                                     : Ref<ovrinengine::Transform>();
    return Object::op_Implicit(anchor) ? anchor->get_position() : hero->get_transform()->get_position();
}

// When the weapon anchor is missing, the hero's own position is returned, so the offset that
// callers subtract from it comes out as zero.
Vector3 ActionWeaponOf(ZemmoHero* hero)
{
    Ref<ovrinengine::Transform> anchor = hero->anim->m_pos_weapon;
    return Object::op_Implicit(anchor) ? anchor->get_position() : hero->get_transform()->get_position();
}
}

// The order matters. InitAnim writes a provisional 100 into Cur_lift, so the real life has to be
// set after it, and InitBar reads Mam_lift and GiftMessages, so it follows both. With life 1000,
// talent life 200 and ALLlife 50, Mam_lift stays 1000 while Cur_lift becomes 1250.
void ZemmoHero::InitHero()
{
    m_fury = 0;
    m_Usbobject = 2;
    InitAnim();
    Mam_lift = int32_t(life);
    Ref<CGiftMessages> talents = GiftMessages;
    if (talents.Get() == nullptr)
        talents = GiftMessages = ovrinengine::ComponentAs<CGiftMessages>(
            get_gameObject()->GetComponent(ovrinengine::TypeObjectOf<CGiftMessages>()).Get());
    Cur_lift = int32_t(life) + (talents.Get() != nullptr ? int32_t(talents->life) + int32_t(talents->ALLlife) : 0);
    InitBar();
    if (talents.Get() != nullptr)
        talents->InitHero(GiftID, color, this);
}

// The bar object is made once and kept in herosHp; a later call skips the making and just binds
// the values again. A boss's bar hangs under the battle's main UI, another hero's under the hero
// itself. Without a parent, prefab or instance the method returns and the hero goes on without a
// bar.
void ZemmoHero::InitBar()
{
    if (!Object::op_Implicit(herosHp))
    {
        Ref<ZemmoManager> battle = ZemmoManager::_instance;
        Ref<ovrinengine::Transform> under = get_transform();
        if (Boss)
            under = battle.Get() != nullptr && Object::op_Implicit(battle->mainui) ? battle->mainui->get_transform() : nullptr;
        Ref<ovrinengine::Object> prefab =
            Object::op_Implicit(under) ? ovrinengine::Resources::Load(Boss ? u"GameScene/BOSSHeroPanel"_managed : u"GameScene/HeroPanel"_managed)
                                       : nullptr;
        Ref<ovrinengine::GameObject> made =
            Object::op_Implicit(prefab) ? tavrec::vm::As<ovrinengine::GameObject>(Object::Instantiate(prefab).Get()) : nullptr;
        if (!Object::op_Implicit(made))
            return;
        made->get_transform()->set_parent(under);
        if (Boss)
            made->get_transform()->set_localScale(Vector3{1, 1, 1});
        // A local position is measured from the parent, so HP_vec is applied after set_parent; set
        // earlier, it would be read against the wrong origin.
        made->get_transform()->set_localPosition(HP_vec);
        herosHp = ovrinengine::ComponentAs<UIShowHp>(made->GetComponent(ovrinengine::TypeObjectOf<UIShowHp>()).Get());
    }
    Ref<UIShowHp> bar = herosHp;
    if (!Object::op_Implicit(bar))
        return;
    Ref<CGiftMessages> talents = GiftMessages;
    bar->hero = this;
    // The maximum is the base life plus both talent shares, the same total that InitHero puts in
    // the hero's Cur_lift: 1000 + 200 + 50 gives 1250.
    bar->Mam_lift = (talents.Get() != nullptr ? int32_t(talents->life) : 0) + Mam_lift + (talents.Get() != nullptr ? int32_t(talents->ALLlife) : 0);
    // The bar starts at the base life: its first frame shows the talent-raised one.
    bar->Cur_lift = Mam_lift;
    bar->Onnuqi();
    bar->Init(Leader);
}

// Can be run again: components and strike objects are made or looked up just when absent, while
// the strikes' Init and the clip names are refreshed each time. Everything that needs the bone
// animation comes after the early return.
void ZemmoHero::InitAnim()
{
    if (!Object::op_Implicit(boneAnimation))
        boneAnimation = get_gameObject()->GetComponentInChildren<boneanim::BoneAnimation>();
    Cur_lift = 100;
    if (zemmoatskill.Get() == nullptr)
        zemmoatskill = tavrec::vm::New<ZemmoAtSkill>();
    if (zemmoatpugong.Get() == nullptr)
        zemmoatpugong = tavrec::vm::New<ZemmoAtSkill>();
    // The normal attack is the default strike, so OnplayAttack has something to work with before
    // TakeAction has chosen. A skill id of 0 means that zemmoatskill exists but is not
    // initialised.
    if (useSkill.Get() == nullptr)
        useSkill = zemmoatpugong;
    if (ID_skill != 0)
        zemmoatskill->Init(ID_skill, this);
    zemmoatpugong->Init(ID_pugong, this);
    if (!Object::op_Implicit(ZemmoEffMessages))
        ZemmoEffMessages = ovrinengine::ComponentAs<EffMessages>(get_gameObject()->GetComponent(ovrinengine::TypeObjectOf<EffMessages>()).Get());
    if (Ref<EffMessages> effects = ZemmoEffMessages; Object::op_Implicit(effects))
        effects->InitEffObject(ID_pugong, ID_skill, this);
    anim->HerosAnim(boneAnimation, hero_name.Get() != nullptr ? hero_name : StringRef(u""_managed));
    if (!Object::op_Implicit(boneAnimation))
        return;
    m_heroColor = boneAnimation->mMeshColor;
    // A character of four clips or fewer strikes its skills with its attack clip.
    if (anim->m_animClipCount <= 4)
        anim->m_AnimSkill = anim->m_Animattack;
    // This resting place is what OnRatStep puts back when a dodge ends, so it has to be read while
    // the model stands still.
    m_StateratPos = boneAnimation->get_transform()->get_localPosition();
    // Nothing else hands the clips' "skill" triggers to the hero: without them such skills never hit.
    auto handler = boneanim::UserTriggerDelegate::New<&ZemmoHero::UserTrigger>(this);
    // Taking the handler off first keeps a repeated InitAnim from leaving two registrations, with
    // which one trigger would strike twice.
    boneAnimation->UnregisterUserTriggerDelegate(handler);
    boneAnimation->RegisterUserTriggerDelegate(handler);
}

void ZemmoHero::OnPlayAnimRun()
{
    anim->OnPlayAnimRun();
}

void ZemmoHero::OnPlayAnimStand()
{
    anim->OnPlayAnimStand();
}

void ZemmoHero::OnPlayAnimAttack()
{
    anim->OnPlayAnimAttack();
}

void ZemmoHero::OnPlayAnimSkill()
{
    anim->OnPlayAnimSkill();
}

void ZemmoHero::OnPlayAnimWin()
{
    anim->OnPlayAnimWin();
}

// The hit clip gives way to the hero's own attack or skill clip, because OnSkillTimeAime and
// ActionClipEnded read the progress of the strike from that clip. Dead heroes and characters with
// fewer than four clips do not flinch.
void ZemmoHero::OnPlayAnimShouji()
{
    if (Cur_lift <= 0 || !Object::op_Implicit(boneAnimation) || anim->m_animClipCount < 4)
        return;
    if (boneAnimation->IsPlaying(anim->m_Animattack) || boneAnimation->IsPlaying(anim->m_AnimSkill))
        return;
    if (boneAnimation->IsPlaying(anim->m_Animshouji))
    {
        // A second hit during the flinch moves the running clip to its middle instead of starting
        // it again.
        if (Ref<boneanim::BoneAnimationState> state = boneAnimation->get_Item(anim->m_Animshouji))
            state->set_normalizedTime(0.5f);
        return;
    }
    anim->OnPlayAnimShouji();
}

// FindBuffjizhu runs before the buff manager's OnCleat, so the Spellcaster entries have already
// moved to another hero by then. The rune cell is tested again between its two calls because the
// first may destroy it. A hero already in cleat keeps that state and does not return to dead.
void ZemmoHero::OnPlayAnimdead()
{
    // A fallen hero leaves the field whatever its character: only the clip needs four clips.
    FindBuffjizhu();
    if (Ref<CBuffManager> buffs = c_buffmanager; buffs.Get() != nullptr)
        buffs->OnCleat();
    if (Ref<FuwenCell> cell = m_fuwenCell; Object::op_Implicit(cell))
    {
        cell->Oncleat();
        if (Object::op_Implicit(cell))
            cell->OnCleat();
    }
    if (herostate != ZemmoHeroState::cleat)
        herostate = ZemmoHeroState::dead;
    anim->OnPlayAnimdead();
}

// Death and hit go through the hero's own methods, since those carry the state change, the buff
// hand-over and the guards; calling anim directly for these kinds would play the clip and skip all
// that.
void ZemmoHero::OnPlayAnim(int32_t kind)
{
    switch (kind)
    {
    case HerosAnimation::kDie: return OnPlayAnimdead();
    case HerosAnimation::kHit: return OnPlayAnimShouji();
    default: return anim->OnPlayAnim(kind);
    }
}

void ZemmoHero::OnGongjidongzuo()
{
    if (IsSkillAt)
        OnPlayAnimSkill();
    else
        OnPlayAnimAttack();
}

// Besides returning the clip's normalised time, this starts the strike clip when it is not
// playing. OnAttackRuning relies on that side effect during the walk, where it drops the result.
float ZemmoHero::OnSkillTimeAime()
{
    StringRef clip = IsSkillAt ? anim->m_AnimSkill : anim->m_Animattack;
    Ref<boneanim::BoneAnimationState> state =
        Object::op_Implicit(boneAnimation) ? boneAnimation->get_Item(clip) : Ref<boneanim::BoneAnimationState>();
    // Without the clip every strike point counts as reached.
    if (state.Get() == nullptr)
        return 1.0f;
    if (!boneAnimation->IsPlaying(clip))
        OnGongjidongzuo();
    return state->get_normalizedTime();
}

void ZemmoHero::OnPlayAnimStop()
{
    anim->OnPlayAnimStop();
}

void ZemmoHero::OnPlayAnimRuning()
{
    anim->OnPlayAnim(anim->AnimID);
    if (Object::op_Implicit(boneAnimation) && anim->Animname.Get() != nullptr)
        if (Ref<boneanim::BoneAnimationState> state = boneAnimation->get_Item(anim->Animname))
            state->set_normalizedTime(anim->animtime);
}

// Starts the takesplace wait, which OnUpdate ends once the summed dt is above 1.0. With dt at
// 0.25, four updates reach exactly 1.0 and the fifth moves the hero to stand; m_time must start at
// zero or the wait would be cut short.
void ZemmoHero::Herofix()
{
    Posstart = get_transform()->get_position();
    m_time = 0;
    herostate = ZemmoHeroState::takesplace;
}

void ZemmoHero::OnFainfail()
{
    if (herostate != ZemmoHeroState::cleat)
        herostate = ZemmoHeroState::dead;
}

void ZemmoHero::PlayClip(StringRef clip)
{
    if (Object::op_Implicit(boneAnimation) && boneAnimation->GetClipCount() > 0)
        boneAnimation->Play(clip);
}

// Must come before OnplayAttack, which copies its targets from useSkill. Kind 2 takes the skill
// and kind 1 the normal attack; another value leaves the previous choice in place.
void ZemmoHero::TakeAction(int32_t kind)
{
    if (kind == 2)
    {
        useSkill = zemmoatskill;
        IsSkillAt = true;
        m_rungat = false;
    }
    else if (kind == 1)
    {
        useSkill = zemmoatpugong;
        IsSkillAt = false;
    }
}

// Sets up one action: it copies the targets, works out the place to strike from and hands that to
// C_zemmomove. OnUpdate then carries the action on through attack_runing. The counters and flags
// are reset here because the previous action may have left them set.
void ZemmoHero::OnplayAttack()
{
    m_IsAttack = false;
    m_jingshen = false;
    m_Usbobject = 2;
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle.Get() != nullptr)
        battle->m_at_Zemmo = this;
    Ref<ZemmoAtSkill> use = useSkill;
    m_targetlist->Clear();
    if (use.Get() != nullptr)
        for (int32_t i = 0; i < use->listhurt->Count(); ++i)
            m_targetlist->Add(use->listhurt->Get(i));
    // m_at_Zemmo is already set at this point, since a hero's Thefinalblow compares itself with it
    // to choose between full light and dimming. The targets are relit afterwards; in the reverse
    // order a dimming would cover them again.
    if (IsSkillAt && battle.Get() != nullptr)
    {
        battle->Thefinalblow();
        for (int32_t i = 0; i < m_targetlist->Count(); ++i)
            if (Ref<ZemmoHero> target = m_targetlist->Get(i); Object::op_Implicit(target))
                target->Therelapse();
    }
    // With nothing to hit, the action goes straight to attack_end, so OnAttackEnd still settles
    // the buffs and reports to the battle on the next update.
    if (use.Get() == nullptr || m_targetlist->Count() == 0)
    {
        herostate = ZemmoHeroState::attack_end;
        return;
    }
    use->Setfenliu();
    use->N_Cur = 0;
    H_num = 0;
    m_target = m_targetlist->Get(0);
    herostate = ZemmoHeroState::attack_runing;

    Vector3 self = get_transform()->get_position();
    Vector3 aim = Object::op_Implicit(m_target) ? ActionAimOf(m_target) : self;
    Vector3 place = aim;
    ZemmoAttackType approach = use->get_ZemmoAttack();
    switch (approach)
    {
    case ZemmoAttackType::remote:
        place = self;
        break;
    case ZemmoAttackType::remotetodisseat:
        // Height differences up to 5 count as the same row. At y 100 against an aim at 103 the
        // hero stays where it is; against 140 it goes to x 0, y 140.
        place = std::fabs(self.y - aim.y) <= 5.0f ? self : Vector3{0.0f, aim.y, aim.z};
        break;
    case ZemmoAttackType::disseat:
        place.x = 0;
        break;
    case ZemmoAttackType::middle: {
        Ref<WarScene> scene = battle.Get() != nullptr ? Ref<WarScene>(battle->warscene) : Ref<WarScene>();
        Ref<ovrinengine::GameObject> marker = Object::op_Implicit(scene) ? scene->CellOf(1, 2) : Ref<ovrinengine::GameObject>();
        place = Object::op_Implicit(marker) ? marker->get_transform()->get_position() : aim;
        place.x = 0;
        break;
    }
    default:
        break;
    }
    if (IsSkillAt)
    {
        // The skill offset is mirrored by team, so that the same jn_movepos works from both sides.
        // With an offset of 80, team 1 aiming at x 300 stops at 220, and the other team aiming at
        // -300 stops at -220.
        place.x += TeamID == 1 ? -jn_movepos : jn_movepos;
        place.y += jn_moveposY;
    }
    // The striker is drawn in front.
    place.z -= 10.0f;
    m_EndMovePos = place;
    C_zemmomove->Init(this, place);
}

// dt is kept in m_timeUpdate because the state handlers read it from there. One state is handled
// per call, so a change made by a handler takes effect on the next update. A boss in cleat stays
// active, while other heroes are switched off.
void ZemmoHero::OnUpdate(float dt)
{
    m_timeUpdate = dt;
    switch (herostate)
    {
    case ZemmoHeroState::takesplace:
        m_time += dt;
        if (m_time > 1.0f)
        {
            herostate = ZemmoHeroState::stand;
            OnPlayAnimStand();
        }
        break;
    case ZemmoHeroState::stand:
        OnRatStep();
        break;
    case ZemmoHeroState::attack_runing:
        OnAttackRuning();
        break;
    case ZemmoHeroState::attack_end:
        OnAttackEnd();
        break;
    case ZemmoHeroState::dead:
        OnDeathFade();
        break;
    case ZemmoHeroState::cleat:
        if (!Boss)
            get_gameObject()->SetActive(false);
        break;
    default:
        break;
    }
}

// Without a bone animation the clip counts as over, so an action cannot wait on a clip that will
// not play.
bool ZemmoHero::ActionClipEnded()
{
    if (!Object::op_Implicit(boneAnimation))
        return true;
    return anim->Is_stand() || !boneAnimation->IsPlaying(IsSkillAt ? anim->m_AnimSkill : anim->m_Animattack);
}

// Runs in phases across updates: walk out until m_jingshen is set, strike while GetBool holds,
// walk back once the clip has ended, then wait for the effects. Running out of life or losing the
// strike ends the action from whichever phase it is in.
void ZemmoHero::OnAttackRuning()
{
    if (Cur_lift <= 0)
    {
        herostate = ZemmoHeroState::attack_end;
        return;
    }
    // The skill splash arrives with the effects: until then nothing waits for it.
    m_rungat = true;
    Ref<ZemmoAtSkill> use = useSkill;
    if (use.Get() == nullptr)
    {
        herostate = ZemmoHeroState::attack_end;
        return;
    }
    if (!m_jingshen)
    {
        OnSkillTimeAime();
        if (!C_zemmomove->OnMovegoto(m_timeUpdate))
            return;
        // The clip starts again on arrival: the strike points are reached at the same time whatever the walk.
        if (Object::op_Implicit(boneAnimation))
            boneAnimation->Play(IsSkillAt ? anim->m_AnimSkill : anim->m_Animattack);
        // Fury is spent on arrival, not when the skill is chosen, and the strike's own Fury is
        // added at the end of the action, after this reset.
        if (IsSkillAt)
            m_fury = 0;
        m_jingshen = true;
        C_zemmomove->m_gotoTime = 0;
        return;
    }
    if (use->GetBool())
    {
        // A Creat_Efftime beyond the clip's end, such as 1.2, is pulled back to 0.98, just short
        // of a normalised time of 1.0.
        if (use->Creat_Efftime > 1.0f)
            use->Creat_Efftime = 0.98f;
        if (ActionUsesTriggers(use))
        {
            // The clip's triggers strike (UserTrigger); once the clip is over its strike points are
            // spent, or the hero would wait for them for ever.
            if (ActionClipEnded())
                use->N_Cur = use->open->Count();
            return;
        }
        const float time = OnSkillTimeAime();
        if (time < use->GetOpentime() || m_IsAttack)
            return;
        // The offset is the hero's place minus the weapon's: a hero at (100, 0, 0) with its weapon
        // at (130, 40, 0) gives (-30, -40, 0). It is stored before GetEFF and StartStrike so that
        // both find the current value.
        f_pianyi = Vector3::op_Subtraction(get_transform()->get_position(), ActionWeaponOf(this));
        use->f_pianyi = f_pianyi;
        use->GetEFF();
        StartStrike();
        // The strike's hits may have ended this hero's battle: it is looked up again.
        if (!Object::op_Implicit(this) || useSkill.Get() != use.Get())
            return;
        // The index moves on after the strike, and one strike point is handled per update. If a
        // long frame passes two points, the second is struck on the next update.
        use->N_Cur += 1;
        return;
    }
    // The short-circuit keeps OnMovebreak from being called before the clip has ended, so the hero
    // does not walk home in mid-strike.
    if (!ActionClipEnded() || !C_zemmomove->OnMovebreak(m_timeUpdate))
        return;
    // Home: the action ends once the hero's effects have landed their hits.
    if (Ref<EffMessages> effects = ZemmoEffMessages; Object::op_Implicit(effects) && effects->OnIshasEff())
        return;
    m_fury += use->Fury;
    herostate = ZemmoHeroState::attack_end;
    C_zemmomove->m_gotoTime = 0;
    m_jingshen = false;
}

// With an effect component the strike is passed to it and no hit is dealt here. Without one, each
// index of newHurt is struck at once; the count is read again on each pass because OnAttack may
// change the list.
void ZemmoHero::StartStrike()
{
    Ref<ZemmoAtSkill> use = useSkill;
    if (Ref<EffMessages> effects = ZemmoEffMessages; Object::op_Implicit(effects) && use.Get() != nullptr)
    {
        effects->OnInitSkilleff(use);
        return;
    }
    for (int32_t n = 0; use.Get() != nullptr && n < use->newHurt->Count(); ++n)
        use->OnAttack(n);
}

// Needs m_jingshen because the strike clip also plays during the walk, when its triggers must not
// hit. H_num goes round the targets: with three of them, five triggers strike indexes 0, 1, 2, 0,
// 1.
void ZemmoHero::UserTrigger(Ref<boneanim::UserTriggerEvent> triggerEvent)
{
    if (triggerEvent.Get() == nullptr || triggerEvent->tag.Get() == nullptr ||
        tavrec::vm::String::ToUtf8(triggerEvent->tag) != "skill" || herostate != ZemmoHeroState::attack_runing || !m_jingshen)
        return;
    Ref<ZemmoAtSkill> use = useSkill;
    if (!ActionUsesTriggers(use) || use->newHurt->Count() == 0)
        return;
    if (Object::op_Implicit(boneAnimation) && triggerEvent->boneName.Get() != nullptr)
        EffBonePos = boneAnimation->GetBoneTransform(triggerEvent->boneName);
    m_IsAttack = true;
    const int32_t target = H_num % use->newHurt->Count();
    H_num = target + 1;
    use->OnAttack(target);
}

void ZemmoHero::OnAttackEnd()
{
    if (Ref<CBuffManager> buffs = c_buffmanager; buffs.Get() != nullptr)
    {
        buffs->IsTopAttack = false;
        buffs->OnWeiAttack();
        // The after-attack buffs may have ended the hero: its buff manager is looked up again.
        if (Ref<CBuffManager> again = c_buffmanager; again.Get() != nullptr)
            again->Onsubtract();
    }
    if (Ref<ZemmoAtSkill> use = useSkill; use.Get() != nullptr)
        use->OnFreeBuff();
    if (Ref<ZemmoManager> battle = ZemmoManager::_instance; battle.Get() != nullptr)
        battle->Therelapse();
    // The buff calls above may have changed the state, for example to dead, and that must survive;
    // just an untouched attack_end becomes stand. The battle is told last, after this hero's state
    // is settled.
    if (herostate == ZemmoHeroState::attack_end)
        herostate = ZemmoHeroState::stand;
    if (Ref<ZemmoManager> battle = ZemmoManager::_instance; battle.Get() != nullptr)
        battle->OnSetm_luenhuishu();
}

// Rattime runs at twice the game clock, so a dodge lasts half a second. The curve's value scales a
// sideways shift of 50, mirrored by team: 0.5 gives team 1 an x of -25. The last step puts the
// resting place back.
void ZemmoHero::OnRatStep()
{
    if (!IsRat)
        return;
    Rattime += GameTime::get_deltaTime() * 2.0f;
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    Ref<ovrinengine::AnimationCurve> curve =
        battle.Get() != nullptr ? Ref<ovrinengine::AnimationCurve>(battle->curveRat) : Ref<ovrinengine::AnimationCurve>();
    const float step = curve.Get() != nullptr ? curve->Evaluate(Rattime) : 0.0f;
    ratPos.x = step * (TeamID == 1 ? -50.0f : 50.0f);
    if (Rattime > 1.0f)
    {
        IsRat = false;
        Rattime = 0;
        ratPos = m_StateratPos;
    }
    if (Object::op_Implicit(boneAnimation))
        boneAnimation->get_transform()->set_localPosition(ratPos);
}

// A quarter of dt is added per update, so the fade takes four seconds of dt. A boss keeps its
// colour, but its timer still runs and takes it to cleat.
void ZemmoHero::OnDeathFade()
{
    m_deadtime += m_timeUpdate * 0.25f;
    if (!Boss)
        SetMeshColor(ovrinengine::Color::Lerp(m_heroColor, m_deadColor, m_deadtime));
    if (m_deadtime >= 1.0f)
        herostate = ZemmoHeroState::cleat;
}

void ZemmoHero::SetMeshColor(ovrinengine::Color colour)
{
    if (Object::op_Implicit(boneAnimation))
        boneAnimation->mMeshColor = colour;
}

void ZemmoHero::Thefinalblow()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle.Get() != nullptr && battle->m_at_Zemmo.Get() == this)
    {
        SetMeshColor({1.0f, 1.0f, 1.0f, 1.0f});
        C_zemmomove->is_Thefinalblow = true;
    }
    else
        SetMeshColor({0.4f, 0.4f, 0.4f, 1.0f});
}

// Skips a hero without life, so that the colour of a death fade is not overwritten. It also puts
// the hero back on its cell at once, so a call during a walk would snap it home.
void ZemmoHero::Therelapse()
{
    if (Cur_lift <= 0)
        return;
    SetMeshColor({1.0f, 1.0f, 1.0f, 1.0f});
    C_zemmomove->is_Thefinalblow = false;
    if (Ref<ovrinengine::GameObject> cell = m_pos_cell; Object::op_Implicit(cell))
            get_transform()->set_position(cell->get_transform()->get_position());
}

void ZemmoHero::FindBuffjizhu()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    Ref<CBuffManager> buffs = c_buffmanager;
    if (battle.Get() == nullptr || battle->Heroring.Get() == nullptr || buffs.Get() == nullptr)
        return;
    Ref<ZemmoHero> next = battle->Heroring->FindNext(this);
    // A last hero can be its own successor. It must be turned away here: the loop below would add
    // to the very list it counts and would not end.
    if (!Object::op_Implicit(next) || next.Get() == this || next->c_buffmanager.Get() == nullptr)
        return;
    Ref<CBuffManager> heir = next->c_buffmanager;
    for (int32_t i = 0; i < buffs->Spellcaster->Count(); ++i)
        heir->Spellcaster->Add(buffs->Spellcaster->Get(i));
    // Clearing after the copy leaves each entry with one holder, and a second call then hands over
    // nothing.
    buffs->Spellcaster->Clear();
}

// Refreshes the weapon offset for the normal attack outside a running action; OnAttackRuning
// computes the same difference for the strike in use.
void ZemmoHero::OnAtacckepianyi()
{
    f_pianyi = Vector3::op_Subtraction(get_transform()->get_position(), ActionWeaponOf(this));
    if (Ref<ZemmoAtSkill> normal = zemmoatpugong; normal.Get() != nullptr)
        normal->f_pianyi = f_pianyi;
}

ZemmoHeroState ZemmoHero::Onfinish()
{
    return herostate;
}
}
