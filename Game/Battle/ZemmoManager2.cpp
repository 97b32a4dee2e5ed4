/*
 * Runs a scripted tutorial battle as a state machine driven by ZemmoUpdateBody. Ready sets up the
 * camera, music, rune bars and preloading, then Init waits until the HeroSpawn coroutine has
 * filled both teams and raised IS_loadOk. In War, OnNestWar decides when the next recorded step is
 * due, and OnWar plays it within the same update. The two share m_warIDdata, the cursor into
 * DicCplayback, and cplayback, the step waiting to be played. The hero lists must be built before
 * the spawn coroutine starts, and the teams must be assigned before War, which uses them
 * unchecked.
 */
#include "Game/Battle/ZemmoManager2.tav.h"

#include "Game/Battle/BattleManagerSteps.h"
#include "Game/Battle/CGameGuidelines.tav.h"
#include "Game/Battle/FuwenSkill.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/WarFuwenBase.tav.h"
#include "Game/Battle/WarScene.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoRuneField.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/UI/Common/SoundBase.tav.h"
#include "Game/UI/Guide/CUIGuide.tav.h"
#include "Managed/BoneKit/BoneAnimation.tav.h"
#include "Managed/Engine/Application/Input.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace gamebattle
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using ovrinengine::Vector3;
namespace String = tavrec::vm::String;

namespace
{
void StoryLog(const std::string& line)
{
    gamelogin::Debuger::LogError(String::New(line.c_str()));
}

// A row whose ID has no hero entry is dropped, so the result can be shorter than the input and its
// indexes need not match. The cell therefore travels in formatSlot rather than in the list
// position.
ListOf<HeroProperty> PropertiesOf(ListOf<ZemmoManager2::GuideData> rows)
{
    ListOf<HeroProperty> made = New<tavrec::vm::corlib::List<Ref<HeroProperty>>>();
    for (int32_t i = 0; i < rows->Count(); ++i)
    {
        Ref<ZemmoManager2::GuideData> row = rows->Get(i);
        Ref<ConfigsData::Hero> hero = ConfigsData::Getcfg_heros2(uint32_t(row->ID));
        if (hero == nullptr)
        {
            StoryLog("ZemmoManager2: no hero row " + std::to_string(row->ID) + " for the story's cell " + std::to_string(row->cell) +
                     ": the hero is left out");
            continue;
        }
        auto property = New<HeroProperty>();
        property->cardName = hero->card;
        property->shouji_soundname = hero->shouji_soundname;
        property->id_Skill = hero->id_Skill;
        property->id_Pugong = hero->id_Pugong;
        property->con = float(row->Lift);
        property->formatSlot = uint32_t(row->cell);
        property->name = row->hero_name;
        made->Add(property);
    }
    return made;
}

// A null team or hero table counts as empty, and entries that fail the engine's object test are
// skipped, so visitors may use the hero unchecked.
template <class Visit> void EachHero(Ref<ZemmoTeam> team, Visit visit)
{
    if (team == nullptr || team->heroteam == nullptr)
        return;
    team->heroteam->ForEach([&](int32_t, Ref<ZemmoHero> hero) {
        if (Object::op_Implicit(hero))
            visit(hero);
    });
}

void Mirror(Ref<ZemmoHero> hero)
{
    managersteps::FaceUnit(hero, -1.0f);
}
}

void ZemmoManager2::Awake()
{
    gamedata::LocalData::get_instance()->m_IaAIplay = false;
    // Published here so that code reading the shared instance, such as StoryHeroAt, reaches this
    // battle. The Ready state set below makes the first update run OnReady.
    _instance = this;
    Chapter_num = uint32_t(Test_Chapter);
    warstate = Ready;
}

void ZemmoManager2::Start()
{
    wartype = WarType::Guide;
}

void ZemmoManager2::OnDestroy()
{
    // Cleared only while it still points here, so a manager that has registered itself in the
    // meantime keeps its place.
    if (ReferenceEquals(_instance.Get(), this))
        _instance = nullptr;
    ovrinengine::Resources::UnloadUnusedAssets();
    gamedata::LocalData::get_instance()->OnCleat();
}

void ZemmoManager2::ZemmoUpdateBody(float u_time)
{
    (void)u_time;
    switch (warstate)
    {
    case Ready:
        OnReady();
        break;
    case War:
        // War runs on GameTime's delta, not on the u_time passed in, which is ignored.
        OnWar(GameTime::get_deltaTime());
        break;
    case Init:
        OnInit();
        break;
    case Takesplace:
        OnStoryID();
        break;
    default:
        break;
    }
    // The state handler above may have destroyed this object, so it is tested again before the key
    // is handled.
    if (!Object::op_Implicit(this))
        return;
    // F1 is only a request: EndGameGuideBody ignores it until the guide reports its run as ended.
    if (ovrinengine::Input::GetKeyDown(ovrinengine::KeyCode::F1))
        EndGameGuide();
}

void ZemmoManager2::OnReady()
{
    if (Object::op_Implicit(GameCamera))
    {
        GameCamera->get_transform()->set_position(Vector3{0.0f, 1000.0f, -600.0f});
        GameCamera->get_transform()->set_rotation(ovrinengine::Quaternion::get_identity());
    }
    else
    {
        GameCamera = GameObject::Find(String::New("Main Camera"));
        // The size is half the visible height, so this keeps the visible half width at 512 units
        // on every screen shape: an aspect of 1.6 gives 320, and 4:3 gives 384. It is applied only
        // when the camera had to be looked up by name.
        if (Object::op_Implicit(GameCamera))
            if (Ref<ovrinengine::Camera> camera = GameCamera->get_camera(); Object::op_Implicit(camera))
                camera->set_orthographicSize(1.6f / camera->get_aspect() * 320.0f);
    }
    OnPlaySoundBG();
    // Set ahead of the remaining setup, so the next update goes to OnInit and this one-time work
    // is not entered again.
    warstate = Init;
    Initfuwen();
    if (Ref<ovrinengine::TextAsset> heroes = ConfigsData::heroDatalianmeng.Get(); Object::op_Implicit(heroes))
        OnHeroData(heroes->get_text());
    StartCoroutine(SetHoerDara());
    StartCoroutine(AddfewenEff());
}

Ref<tavrec::vm::corlib::IEnumerator> ZemmoManager2::SetHoerDara()
{
    // Kind 0 preloads the hero models and, at its end, sets the cache's Load flag.
    return New<Preload>(this, 0);
}

Ref<tavrec::vm::corlib::IEnumerator> ZemmoManager2::AddfewenEff()
{
    // Kind 1 preloads the rune effects in a single go and leaves the Load flag alone.
    return New<Preload>(this, 1);
}

namespace
{
// The card of every story hero, then the boss's (of the monster table it is made from).
void ModelNames(Ref<ZemmoManager2> story, ListOf<TavrecString> names)
{
    // Heroes without a config row are passed over silently here, as PropertiesOf logs them. A card
    // used by two heroes is added twice.
    for (ListOf<ZemmoManager2::GuideData> rows : {story->H_GuideDataL, story->H_GuideDataR})
        for (int32_t i = 0; i < rows->Count(); ++i)
            if (Ref<ConfigsData::Hero> hero = ConfigsData::Getcfg_heros2(uint32_t(rows->Get(i)->ID)); hero != nullptr)
                names->Add(hero->card);
    Ref<ConfigsData::Monster> boss;
    if (story->BossHoer != nullptr && ConfigsData::cfg_Monster != nullptr && ConfigsData::cfg_Monster->TryGetValue(uint32_t(story->BossHoer->ID), &boss))
        names->Add(boss->card);
}

// The effect of each rune of the list, the effects it chains to, and its buffs' effects; false with
// the row that is missing logged.
bool EffectNames(ListOf<int32_t> runes, ListOf<TavrecString> names)
{
    // Returning false lets each caller log and leave in one statement. Names gathered so far stay
    // in the list, but Preload then stops without caching them.
    const auto missing = [](const char* table, uint32_t id) {
        StoryLog("ZemmoManager2: the rune effects are not cached: no " + std::string(table) + " row " + std::to_string(id));
        return false;
    };
    for (int32_t i = 0; i < runes->Count(); ++i)
    {
        Ref<ConfigsData::TxtRuneSkill> rune;
        if (ConfigsData::cfg_runeSkill == nullptr || !ConfigsData::cfg_runeSkill->TryGetValue(uint32_t(runes->Get(i)), &rune))
            return missing("rune skill", uint32_t(runes->Get(i)));
        Ref<ConfigsData::TxtEff> effect;
        // Follows the chain from the rune's own effect; a nextid of 0 or 1 ends it. If effect 7
        // has nextid 9 and effect 9 has nextid 1, the names of 7 and 9 are added. A procedureEff
        // of 0 adds nothing. The limit of 1000 below counts the whole list, shared by all runes,
        // not the single chain.
        for (uint32_t id = rune->procedureEff; id != 0; id = effect->nextid >= 2 ? effect->nextid : 0)
        {
            if (ConfigsData::cfg_TxtEff == nullptr || !ConfigsData::cfg_TxtEff->TryGetValue(id, &effect))
                return missing("effect", id);
            if (id != rune->procedureEff)
                gamelogin::Debuger::Log(String::New(("txtEff" + String::ToUtf8(effect->name)).c_str()));
            names->Add(effect->name);
            // A chain that comes back on itself ends here.
            if (names->Count() > 1000)
                return missing("effect chain's end after", id);
        }
        // A buff id of 0 means an unused slot and is skipped, while any other id without a row
        // fails the whole gathering.
        for (uint32_t buffId : {rune->buff1, rune->buff2, rune->buff3})
        {
            Ref<ConfigsData::HeroBuff> buff;
            if (buffId == 0)
                continue;
            if (ConfigsData::cfg_HeroBuff == nullptr || !ConfigsData::cfg_HeroBuff->TryGetValue(int32_t(buffId), &buff))
                return missing("hero buff", buffId);
            if (buff->buffeff != nullptr && buff->buffeff->length > 0)
                names->Add(buff->buffeff);
        }
    }
    return true;
}
}

void ZemmoManager2::Preload::CtorBody(Ref<ZemmoManager2> owner, int32_t kind)
{
    m_Owner = owner;
    m_Kind = kind;
}

// m_Next holds the progress: negative before the first wait, then the index of the next model.
// With three names and kind 0, the first call only waits, the next three each hand over one model,
// and the fifth sets Load and ends.
bool ZemmoManager2::Preload::MoveNextBody()
{
    Ref<ZemmoManager2> owner = m_Owner;
    // Tested at every resume, since the manager can be destroyed during a wait.
    if (!Object::op_Implicit(owner))
        return false;
    Ref<gamedata::LocalData> cache = gamedata::LocalData::get_instance();
    if (m_Next < 0)
    {
        // The first wait: the names are gathered once it is over.
        m_Next = 0;
        m_Current = New<ovrinengine::WaitForSeconds>(m_Kind == 0 ? 0.01f : 0.02f);
        return true;
    }
    if (m_Next == 0 && m_Names->Count() == 0)
    {
        if (m_Kind == 0)
            ModelNames(owner, m_Names);
        else if (!EffectNames(owner->Fewenid, m_Names))
            return false;
    }
    if (m_Kind == 1)
    {
        for (int32_t i = 0; i < m_Names->Count(); ++i)
            cache->AddHeroEff(m_Names->Get(i), 0);
        return false;
    }
    // One model per resume spreads the loading over time instead of stalling one frame. With no
    // names at all this is skipped and Load is set at once.
    if (m_Next < m_Names->Count())
    {
        cache->AddHeromoxing(m_Names->Get(m_Next++), 1);
        m_Current = New<ovrinengine::WaitForSeconds>(0.01f);
        return true;
    }
    cache->Load = true;
    return false;
}

ObjectRef ZemmoManager2::Preload::get_CurrentBody()
{
    return m_Current;
}

void ZemmoManager2::Preload::ResetBody()
{
}

void ZemmoManager2::OnPlaySoundBG()
{
    Battle_bgm = tavrec::vm::As<ovrinengine::AudioClip>(ovrinengine::Resources::Load(String::New("Audio/bg_zhanduo")));
    if (Object::op_Implicit(Battle_bgm))
        gameui::SoundBase::SoleBGAudioClip(Battle_bgm);
}

void ZemmoManager2::OnInitBody()
{
    // Polled at every update in the Init state; HeroSpawn raises the flag once it has gone through
    // both hero lists.
    if (!IS_loadOk)
        return;
    // The spawn coroutine fills Zemmoheros and ZemmoherosArena. From here on they are the battle's
    // teams, which Sethero and OnWar need.
    ZemmoTeamLeft = Zemmoheros;
    ZemmoTeamRight = ZemmoherosArena;
    // The guided runes fire from the battle's queue as in any battle, freeing their cells; the
    // story deals no hands of its own.
    MakeRuneField();
    Sethero();
    warstate = Takesplace;
    // Groups 4 and 2 start at their own story ID; any other group keeps the StoryID it already
    // has.
    if (storygroup == 4)
        StoryID = 4;
    else if (storygroup == 2)
        StoryID = 2;
    gamedata::LocalData::get_instance()->OnCleat2(0);
}

void ZemmoManager2::OnSetm_luenhuishuBody()
{
}

void ZemmoManager2::InitfuwenBody()
{
    if (Object::op_Implicit(mainui))
    {
        // The first three ids are the runes whose buffs OnYindao01Body to OnYindao03Body lay.
        mainui->InitCreatFuwen(10040, 1);
        mainui->InitCreatFuwen(10030, 1);
        mainui->InitCreatFuwen(10090, 2);
        mainui->InitCreatFuwen(10110, 2);
    }
    if (Ref<ZemmoManager> battle = _instance; battle != nullptr)
        battle->UPdataFuwen = true;
}

// Logs each step id once; later calls with the same id do nothing.
void ZemmoManager2::SkipStep(int32_t id, StringRef why)
{
    if (m_SkippedSteps->Contains(id))
        return;
    m_SkippedSteps->Add(id);
    StoryLog("ZemmoManager2: recorded step " + std::to_string(id) + " " + String::ToUtf8(why) + ": skipped");
}

// Leaves only runes with this id usable and records whether one was found, which OnWar reads
// straight after. If several match, all are enabled and Guide_fuwenpos keeps the last one's
// position. An id that no rune has, such as the 0 passed by OnNestWar, locks both bars.
void ZemmoManager2::Suoding(int32_t p_fuwenID)
{
    m_GuidedSourceFound = false;
    if (!Object::op_Implicit(mainui))
        return;
    for (ListOf<WarFuwenBase> bar : {mainui->m_ObjectFuwenLeft, mainui->m_ObjectFuwenRight})
        for (int32_t i = 0; i < bar->Count(); ++i)
        {
            Ref<WarFuwenBase> item = bar->Get(i);
            if (!Object::op_Implicit(item))
                continue;
            if (item->ID == p_fuwenID)
            {
                m_GuidedSourceFound = true;
                item->SetCanUse(true);
                Guide_fuwenpos = item->get_transform()->get_position();
            }
            else
                item->can_use = false;
        }
}

// Needs a preceding Suoding that found its rune, because Guide_fuwenpos is set there. The position
// is handed over before InitGuide starts the hand.
void ZemmoManager2::SetGuidelinesPos(int32_t team)
{
    if (!Object::op_Implicit(Guidelines))
    {
        StoryLog("ZemmoManager2: the scene sets no pointing hand: the tutorial step shows none");
        return;
    }
    Guidelines->m_posFuwen = Guide_fuwenpos;
    Guidelines->InitGuide(team);
}

namespace
{
// The hero under the cell of the side's team, or null.
Ref<ZemmoHero> StoryHeroAt(int side, int32_t cell)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    // Side 1 is the left team; any other value is read as the right one.
    Ref<ZemmoTeam> team = battle == nullptr ? nullptr : side == 1 ? battle->ZemmoTeamLeft : battle->ZemmoTeamRight;
    Ref<ZemmoHero> hero;
    if (team != nullptr && team->heroteam != nullptr)
        team->heroteam->TryGetValue(cell, &hero);
    return Object::op_Implicit(hero) ? hero : nullptr;
}

// A tutorial skill laying the first buff of the rune's row on the hero, with the value given.
Ref<FuwenSkill> TutorialBuff(uint32_t runeId, int side, int32_t cell, int32_t value)
{
    Ref<ConfigsData::TxtRuneSkill> rune = ConfigsData::Getcfg_runeSkill(runeId);
    Ref<ConfigsData::HeroBuff> row = rune != nullptr ? ConfigsData::Getcfg_herobuff(int32_t(rune->buff1)) : nullptr;
    Ref<ZemmoHero> hero = StoryHeroAt(side, cell);
    if (rune == nullptr || row == nullptr || hero == nullptr)
    {
        StoryLog("ZemmoManager2: the tutorial skill of rune " + std::to_string(runeId) + " lacks its rune row, buff row or hero");
        return nullptr;
    }
    auto skill = New<FuwenSkill>();
    skill->ID_war = 0;
    skill->runeId = runeId;
    auto buff = New<ZemmoBuff>(row);
    buff->bout = 1;
    buff->i_chufacishu = 1;
    // The value is written to this buff object after it is built from the row, so it takes
    // precedence over what the constructor set.
    buff->buffdata = value;
    auto entry = New<FuwenSkill::bufflist>();
    entry->hero = hero;
    entry->buff = buff;
    skill->Buffhurt1->Add(entry);
    return skill;
}
}

Ref<FuwenSkill> ZemmoManager2::OnYindao01Body()
{
    return TutorialBuff(10040, 1, 2, 10000);
}

Ref<FuwenSkill> ZemmoManager2::OnYindao02Body()
{
    return TutorialBuff(10030, 1, 2, 80);
}

Ref<FuwenSkill> ZemmoManager2::OnYindao03Body()
{
    return TutorialBuff(10090, 2, 5, 0);
}

// Unlike the other three, this is a direct hit of 60000 with no buff, and it reads no rune row, so
// only a missing hero makes it null.
Ref<FuwenSkill> ZemmoManager2::OnYindao04Body()
{
    Ref<ZemmoHero> hero = StoryHeroAt(2, 5);
    if (hero == nullptr)
    {
        StoryLog("ZemmoManager2: the tutorial's last skill finds no hero on the right cell 5");
        return nullptr;
    }
    auto skill = New<FuwenSkill>();
    skill->ID_war = 0;
    skill->runeId = 10111;
    auto hit = New<FuwenSkill::Hurtlist>();
    hit->hero = hero;
    hit->hurt = 60000;
    skill->listhurt->Add(hit);
    return skill;
}

// The order matters: the spawn coroutine reads the sizes of listHers and listHersArena on its very
// first resume, so both must be built before it starts.
void ZemmoManager2::OnStoryBody()
{
    initCsv();
    Oncherosdata_text();
    StartCoroutine(WaitInitHero(0.01f));
}

void ZemmoManager2::Oncherosdata_text()
{
    listHers = PropertiesOf(H_GuideDataL);
    listHersArena = PropertiesOf(H_GuideDataR);
}

Ref<tavrec::vm::corlib::IEnumerator> ZemmoManager2::WaitInitHero(float waitTime)
{
    return New<HeroSpawn>(this, waitTime);
}

// Works in passes: each hero is parked at x -600 or 600, given its cell, fitted and activated;
// then the cells are told of their heroes; finally InitDatahero moves the heroes onto the cells.
// ZemmoTeamLeft and ZemmoTeamRight must be set beforehand.
void ZemmoManager2::Sethero()
{
    Ref<WarScene> scene = warscene;
    ZemmoTeamLeft->SetTeam(1);
    EachHero(ZemmoTeamLeft, [&](Ref<ZemmoHero> hero) {
        if (Object::op_Implicit(scene))
            hero->m_pos_cell = scene->CellOf(1, hero->m_pos_ID);
        hero->get_transform()->set_position(Vector3{-600.0f, 0.0f, 0.0f});
        if (Object::op_Implicit(scene))
            scene->FitUnit(hero->get_transform());
        Mirror(hero);
        hero->get_gameObject()->SetActive(true);
        hero->m_fury = 50;
    });
    ZemmoTeamRight->SetTeam(2);
    EachHero(ZemmoTeamRight, [&](Ref<ZemmoHero> hero) {
        hero->get_transform()->set_position(Vector3{600.0f, 0.0f, 0.0f});
        if (Object::op_Implicit(scene))
        {
            hero->m_pos_cell = scene->CellOf(2, hero->m_pos_ID);
            scene->FitUnit(hero->get_transform());
        }
        hero->get_gameObject()->SetActive(true);
        hero->m_fury = 50;
    });
    // Tells the cell which hero stands on it. DontRequireReceiver keeps a cell without a handler
    // from raising an error.
    const auto bind = [](Ref<ZemmoHero> hero) {
        if (Object::op_Implicit(hero->m_pos_cell))
            hero->m_pos_cell->SendMessage(String::New("SendHero2"), hero, ovrinengine::SendMessageOptions::DontRequireReceiver);
    };
    EachHero(ZemmoTeamLeft, bind);
    EachHero(ZemmoTeamRight, bind);
    InitDatahero();
}

void ZemmoManager2::InitDatahero()
{
    const auto place = [](Ref<ZemmoHero> hero) {
        // A hero without a cell object is logged and stays where Sethero parked it, 600 units to
        // the side.
        if (Object::op_Implicit(hero->m_pos_cell))
            hero->get_transform()->set_position(hero->m_pos_cell->get_transform()->get_position());
        else
            StoryLog("ZemmoManager2: " + String::ToUtf8(hero->In_name) + " has no cell object for cell " + std::to_string(hero->m_pos_ID));
        Mirror(hero);
    };
    EachHero(ZemmoTeamLeft, place);
    EachHero(ZemmoTeamRight, place);
}

void ZemmoManager2::Onjuqing()
{
    if (storygroup == 4)
        StoryID = 4;
    else if (storygroup == 2)
        StoryID = 2;
}

void ZemmoManager2::OnWar(float u_time)
{
    ZemmoTeamLeft->OnUpdate(u_time);
    ZemmoTeamRight->OnUpdate(u_time);
    // The D key fetches the next step directly, without the waits OnNestWar imposes.
    if (ovrinengine::Input::GetKeyDown(ovrinengine::KeyCode::D))
        cplayback = GetCplayback(m_warIDdata++);
    OnNestWar();
    Ref<Cplayback> step = cplayback;
    if (step == nullptr)
        return;
    // Cleared before playing so that a step plays only once, even if it fails. The stuck timer
    // restarts with each step.
    cplayback = nullptr;
    m_SinceStep = 0.0f;
    Ref<Cplayback::StateType> data = step->data;
    switch (data->playtype)
    {
    case Cplayback::PlayType::Dialouge:
        if (Object::op_Implicit(mainui))
        {
            auto line = New<ConfigsData::TxtDialogue>();
            line->Car_ID = data->dialouge->Car_ID;
            line->Aspect = data->dialouge->Aspect;
            line->Dialoguebase = data->dialouge->Dialoguebase;
            line->Hero_name = data->dialouge->Hero_name;
            mainui->OnSetDialogueOne(line);
        }
        break;
    case Cplayback::PlayType::Attack:
        try
        {
            Cplayback::OnplayAttack(step);
        }
        catch (const TavrecExceptionWrapper&)
        {
            // A step naming a cell without a hero plays nothing; the story goes on.
            SkipStep(step->ID, String::New("names a cell without a hero"));
        }
        break;
    case Cplayback::PlayType::Zhidao:
        // A nonzero cell position in GameTime holds OnNestWar back, which is how the battle waits
        // for the player. Suoding must run before SetGuidelinesPos, as it supplies both the found
        // flag and the hand's position.
        GameTime::GetZhidao(data->zhidao->ID, data->zhidao->Team, data->zhidao->Cell_pos, data->zhidao->YindaoID);
        Suoding(data->zhidao->ID);
        if (!m_GuidedSourceFound)
        {
            // No rune of the id is on the bars: the player could never place it and the battle
            // would wait for ever; it goes on without the guidance.
            SkipStep(step->ID, String::New("guides a rune no bar holds"));
            GameTime::set_cell_pos(0);
            break;
        }
        SetGuidelinesPos(data->zhidao->Team);
        break;
    case Cplayback::PlayType::Fewen:
        // Changes the pause before the next step only; OnNestWar restores kStepPause when it
        // fetches that step.
        wariNesttime = kRuneStepPause;
        break;
    case Cplayback::PlayType::Buff:
        // Only state 3 on team 1 has an effect, removing the buff type from the hero; other buff
        // steps pass without action.
        if (data->buff->buffstate == 3 && data->buff->Team == 1)
        {
            Ref<ZemmoHero> hero;
            if (ZemmoTeamLeft->heroteam->TryGetValue(data->buff->Cell_pos, &hero) && Object::op_Implicit(hero) &&
                hero->c_buffmanager != nullptr)
                hero->c_buffmanager->OnsubtractBuff(data->buff->bufftype);
        }
        break;
    case Cplayback::PlayType::newFuwen:
        if (Object::op_Implicit(mainui))
            mainui->Getupdataui(uint32_t(data->newfuwen->ID), 1);
        wariNesttime = kRuneStepPause;
        break;
    case Cplayback::PlayType::End:
        Invoke(String::New("OnWinfail1"), 1.0f);
        // Keeps the timeout in OnNestWar from ending the story a second time while OnWinfail1 is
        // pending.
        m_Ending = true;
        break;
    default:
        break;
    }
}

// Fetches the next step once nothing holds the battle: no open dialogue, no running attack, no
// awaited placement and no queued rune. While any of these holds, neither the pause nor the stuck
// timer advances.
void ZemmoManager2::OnNestWar()
{
    if (Object::op_Implicit(mainui) && mainui->GethasDialogue())
        return;
    if (Object::op_Implicit(m_at_Zemmo) && m_at_Zemmo->IsOnAttack())
        return;
    if (GameTime::get_cell_pos() != 0)
        return;
    if (runefield != nullptr)
    {
        runefield->GetG_Fuwen(ID_war);
        if (!runefield->Gethasfuwen(ID_war))
            return;
    }
    const float dt = GameTime::get_deltaTime();
    // Past the last step without an ending (a step that could not play): the name panel takes over.
    int32_t last = -1;
    // The highest recorded id marks the end. An empty table leaves -1, so the cursor counts as
    // past the end from 0 on.
    DicCplayback->ForEach([&](int32_t id, Ref<Cplayback>) { last = std::max(last, id); });
    if (m_warIDdata > last)
    {
        if (m_Ending)
            return;
        // Grows only past the last step with nothing holding the battle, so it measures idle time
        // and not the length of the final step.
        m_SinceStep += dt;
        if (m_SinceStep > kStuckTimeout)
        {
            m_Ending = true;
            EndStoryEarly(String::New("the recorded battle ended without its last step"));
        }
        return;
    }
    wariNesttime1 += dt;
    if (wariNesttime1 > wariNesttime)
    {
        wariNesttime = kStepPause;
        wariNesttime1 = 0.0f;
        Suoding(0);
        // The cursor moves on even if the id has no step. With ids 1, 2 and 4, the fetch of 3
        // gives null, nothing plays, and 4 follows after one more pause.
        cplayback = GetCplayback(m_warIDdata++);
    }
}

void ZemmoManager2::EndStoryEarly(StringRef why)
{
    StoryLog("ZemmoManager2: " + String::ToUtf8(why) + "; the story ends");
    if (Object::op_Implicit(cuiGuide))
        cuiGuide->SetPlayHero();
    // ZemmoUpdateBody has no case for Win, so the recorded battle stops advancing here.
    warstate = Win;
}

Ref<Cplayback> ZemmoManager2::GetCplayback(int32_t p_id)
{
    Ref<Cplayback> step;
    DicCplayback->TryGetValue(p_id, &step);
    return step;
}

void ZemmoManager2::EndGameGuideBody()
{
    if (!Object::op_Implicit(cuiGuide) || !cuiGuide->GetIsRunend())
        return;
    cuiGuide->SetPlayHero();
    warstate = Win;
}

void ZemmoManager2::HeroSpawn::CtorBody(Ref<ZemmoManager2> owner, float waitTime)
{
    m_Owner = owner;
    m_Wait = waitTime;
}

// Adds one hero per resume, with m_Next running across both lists: with three left and two right
// heroes, 0 to 2 are left and 3 and 4 become right 0 and 1. The first resume only waits, unless
// both lists are empty, in which case loading finishes at once.
bool ZemmoManager2::HeroSpawn::MoveNextBody()
{
    Ref<ZemmoManager2> owner = m_Owner;
    if (!Object::op_Implicit(owner))
        return false;
    const int32_t left = owner->listHers->Count();
    const int32_t all = left + owner->listHersArena->Count();
    if (m_Waited && m_Next < all)
    {
        const bool isLeft = m_Next < left;
        Ref<HeroProperty> record = isLeft ? owner->listHers->Get(m_Next) : owner->listHersArena->Get(m_Next - left);
        // A missing model falls back on the unit only: the property keeps its card name.
        if (Ref<ZemmoHero> unit = owner->AddHeroToTeam(record, isLeft ? owner->Zemmoheros : owner->ZemmoherosArena); unit != nullptr)
        {
            owner->heroswar = unit;
            owner->instance = unit->get_gameObject();
        }
        // Advances even when no unit could be made, so one failed hero cannot keep IS_loadOk from
        // being set.
        ++m_Next;
    }
    if (m_Next >= all)
    {
        owner->IS_loadOk = true;
        return false;
    }
    m_Waited = true;
    m_Current = New<ovrinengine::WaitForSeconds>(m_Wait);
    return true;
}

ObjectRef ZemmoManager2::HeroSpawn::get_CurrentBody()
{
    return m_Current;
}

void ZemmoManager2::HeroSpawn::ResetBody()
{
}
}
