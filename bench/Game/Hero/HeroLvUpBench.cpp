// The level-up screen's auto-use run of a level-1 hero to level 100 (600 pieces of 1,000
// experience; 505 used, one a step) against the same loop in plain C++. Ours is the screen as the
// player runs it: its step coroutine, woken every half second by the engine's frames, uses a piece,
// levels up under the cap and shows the bar and the level's and the next level's values, then
// sends one request (no connection here); the flying icons are left out (drawing, not the run).
// The peer copies the stacks into a vector and, per piece, adds its value found in an
// std::unordered_map, levels up over a vector of needs and writes the bar's share and the same two
// texts from the same formulas over plain rows, then counts what was used. Goal: at most 2.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Hero/UIHeroLvUp.tav.h"
#include "Game/UI/Hero/UILvUPMsg.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "bench/Game/GameEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"
#include "libtavrec/gc/Root.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
namespace engine = ovrinengine;
using gamebattle::CHeroData;
using gamebattle::HeroProperty;
using gamedata::ConfigsData;
using gameui::UIGlobal;
using gameui::UIHeroLvUp;
using tavrec::vm::New;
using tavrec::vm::Ref;

constexpr float kStepSeconds = 0.5f;
constexpr uint32_t kMaxLv = 100;
constexpr uint32_t kPieceId = 2002, kPieceValue = 1000, kPieces = 600;
// 100 x (1 + ... + 100) experience reaches level 100 with a full bar.
constexpr int kStepsToTheTop = 505;
constexpr int kFramesAtMost = 2000;

template <class T>
Ref<T> AddTo(engine::GameObject* go)
{
    return engine::ComponentAs<T>(go->AddComponent(engine::TypeObjectOf<T>()).Get());
}

Ref<engine::GameObject> MakeObject(const char* name, engine::GameObject* parent)
{
    auto go = New<engine::GameObject>(tavrec::vm::String::New(name));
    if (parent != nullptr)
        go->get_transform()->set_parent(parent->get_transform());
    return go;
}

uint32_t NeedOf(uint32_t lv)
{
    return 100 * lv;
}

// The peer's rows: the hero's and the three conversion rows' four values.
struct PlainHero
{
    uint32_t stype;
    float str, dex, inte, addStr, addDex, addInt, con, attack, phydef, magdef, addCon, addAttack, addPhydef, addMagdef;
};
struct PlainKind
{
    float con, attack, phydef, magdef;
};
constexpr PlainHero kHero{1, 10, 8, 6, 2, 1.5f, 1, 100, 50, 8, 6, 10, 4, 1, 0.5f};
constexpr PlainKind kKinds[3] = {{10, 1.5f, 0.5f, 0.25f}, {9, 1.25f, 0.4f, 0.3f}, {8, 1.75f, 0.2f, 0.6f}};

void SetUpTables(engine::GameObject* root)
{
    auto exp = New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Exp>>>();
    for (uint32_t lv = 1; lv <= kMaxLv; ++lv)
    {
        auto row = New<ConfigsData::Exp>();
        row->lv = lv;
        row->heroExp = NeedOf(lv);
        exp->Set(lv, row);
    }
    ConfigsData::cfg_Exp = exp;
    auto heroes = New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>>();
    auto hero = New<ConfigsData::Hero>();
    hero->id = 1, hero->stype = kHero.stype;
    hero->str = kHero.str, hero->dex = kHero.dex, hero->inte = kHero.inte;
    hero->addStr = kHero.addStr, hero->addDex = kHero.addDex, hero->addInt = kHero.addInt;
    hero->con = kHero.con, hero->attack = kHero.attack, hero->phydef = kHero.phydef, hero->magdef = kHero.magdef;
    hero->addCon = kHero.addCon, hero->addAttack = kHero.addAttack, hero->addPhydef = kHero.addPhydef, hero->addMagdef = kHero.addMagdef;
    heroes->Set(1u, hero);
    ConfigsData::cfg_hero = heroes;
    auto kinds = New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Properties>>>();
    for (uint32_t kind = 1; kind <= 3; ++kind)
    {
        const PlainKind& k = kKinds[kind - 1];
        auto row = New<ConfigsData::Properties>();
        row->Stype = kind, row->con = k.con, row->attack = k.attack, row->phydef = k.phydef, row->Magdef = k.magdef;
        kinds->Set(kind, row);
    }
    ConfigsData::cfg_properties = kinds;
    auto items = New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::ItemDateTxt>>>();
    auto piece = New<ConfigsData::ItemDateTxt>();
    piece->ID = kPieceId, piece->Type = 2, piece->Stype = 2, piece->Sstype = 1007, piece->Value = kPieceValue, piece->Color = 3;
    piece->Name = tavrec::vm::String::New("Experience");
    piece->Icon = tavrec::vm::String::New("icon_exp");
    items->Set(kPieceId, piece);
    ConfigsData::cfg_ItemData = items;
    Ref<engine::GameObject> holder = MakeObject("Atlases", root);
    holder->SetActive(false);
    gameui::UIAtlasManager::instance = AddTo<gameui::UIAtlasManager>(holder);

    // The player at level 100 owns the level-1 hero and the pieces.
    auto player = New<msg::PlayerData>();
    player->set_Lv(kMaxLv);
    UIGlobal::playerdata = player;
    auto shown = New<msg::Hero>();
    shown->set_Cid(1);
    shown->set_ActorId(1);
    shown->set_Lv(1);
    auto record = New<HeroProperty>();
    record->hero = shown;
    CHeroData::heros = New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<HeroProperty>>>();
    CHeroData::heros->Set(1u, record);
    auto stack = New<msg::Item>();
    stack->set_NetId(41);
    stack->set_ItemId(kPieceId);
    stack->set_Num(kPieces);
    auto bag = New<msg::ItemData>();
    bag->set_Items(New<tavrec::vm::corlib::List<Ref<msg::Item>>>());
    bag->get_Items()->Add(stack);
    UIGlobal::itemData = bag;
}

// The screen as its prefab lays it out, but for the flying icon's template.
Ref<UIHeroLvUp> MakeScreen(engine::GameObject* root)
{
    Ref<engine::GameObject> tile = MakeObject("Tile", root);
    tile->SetActive(false);
    Ref<gameui::UILvUPMsg> msg = AddTo<gameui::UILvUPMsg>(tile);
    msg->lb_num = AddTo<uikit::UILabel>(MakeObject("Num", tile));
    msg->sp_icon = AddTo<uikit::UISprite>(MakeObject("Icon", tile));
    msg->sp_color = AddTo<uikit::UISprite>(MakeObject("Frame", tile));
    Ref<engine::GameObject> go = MakeObject("HeroLvUp", root);
    Ref<UIHeroLvUp> screen = AddTo<UIHeroLvUp>(go);
    screen->lvItem = tile;
    screen->heroCard = MakeObject("Card", go);
    screen->grid = AddTo<uikit::UIGrid>(MakeObject("Grid", go));
    screen->lb_BfLvUp = AddTo<uikit::UILabel>(MakeObject("Before", go));
    screen->lb_AfLvUp = AddTo<uikit::UILabel>(MakeObject("After", go));
    screen->lb_auUseLabel = AddTo<uikit::UILabel>(MakeObject("AutoCaption", go));
    screen->bt_auUse = AddTo<uikit::UIButton>(MakeObject("Auto", go));
    screen->bt_exit = AddTo<uikit::UIButton>(MakeObject("Exit", go));
    screen->sl_exp = AddTo<uikit::UISlider>(MakeObject("Bar", go));
    screen->sl_exp->foregroundWidget = AddTo<uikit::UISprite>(MakeObject("Fill", screen->sl_exp->get_gameObject())).Get();
    screen->curHeroCid = 1;
    return screen;
}

// One frame: the clock, the behaviours' updates, then the coroutines due.
void Frame()
{
    GetTimeManager().Update();
    GetBehaviourManager()->Update();
    GetDelayedCallManager().Update(kRunDynamicFrameRate);
}

// Ours: a tap on auto-use, then frames until the run has ended.
[[gnu::noinline]] int RunOurs(UIHeroLvUp* screen)
{
    screen->OnAuUse();
    int frames = 0;
    while (!screen->isUse && frames < kFramesAtMost)
    {
        Frame();
        ++frames;
    }
    return frames;
}

// The peer.
GlibcString Whole(float value)
{
    const double whole = std::round(double(value));
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", whole == 0 ? 0.0 : whole);
    return text;
}

GlibcString PlainLines(uint32_t lv)
{
    const PlainHero& h = kHero;
    const float g = float(lv - 1);
    const float s = h.str + g * h.addStr, d = h.dex + g * h.addDex, i = h.inte + g * h.addInt;
    const PlainKind &k1 = kKinds[0], &k2 = kKinds[1], &k3 = kKinds[2];
    const float con = h.con + g * h.addCon + s * k1.con + d * k2.con + i * k3.con;
    const float attack = h.attack + g * h.addAttack +
                         (h.stype == 1 ? s * k1.attack : h.stype == 2 ? d * k2.attack : h.stype == 3 ? i * k3.attack : 0.0f);
    const float phydef = h.phydef + g * h.addPhydef + s * k1.phydef + d * k2.phydef + i * k3.phydef;
    const float magdef = h.magdef + g * h.addMagdef + s * k1.magdef + d * k2.magdef + i * k3.magdef;
    return GlibcString(std::to_string(lv).c_str()) + "\n" + Whole(con) + "\n" + Whole(attack) + "\n" + Whole(phydef) + "\n" + Whole(magdef) + "\n";
}

struct PlainRun
{
    uint32_t lv = 1, exp = 0;
    float bar = 0;
    GlibcString before, after;
    GlibcVector<std::pair<uint32_t, uint32_t>> used;
};

[[gnu::noinline]] void RunPeer(const std::vector<std::pair<uint32_t, uint32_t>>& bag, const std::unordered_map<uint32_t, uint32_t>& values,
                               const std::vector<uint32_t>& needs, PlainRun& run)
{
    GlibcVector<std::pair<uint32_t, uint32_t>> left(bag.begin(), bag.end());
    run.lv = 1, run.exp = 0;
    while (run.exp < needs[kMaxLv] && !left.empty())
    {
        left.front().second -= 1;
        run.exp += values.at(left.front().first);
        for (;;)
        {
            const uint32_t need = needs[run.lv];
            if (run.exp <= need)
                break;
            if (run.lv >= kMaxLv)
            {
                run.exp = needs[kMaxLv];
                break;
            }
            run.exp -= need;
            run.lv += 1;
        }
        run.bar = float(run.exp) / float(needs[run.lv]);
        run.before = PlainLines(run.lv);
        run.after = run.lv < kMaxLv ? PlainLines(run.lv + 1) : GlibcString();
        if (left.front().second == 0)
            left.erase(left.begin());
    }
    run.used.clear();
    for (const auto& [id, num] : bag)
    {
        uint32_t now = 0;
        for (const auto& [leftId, leftNum] : left)
            if (leftId == id)
                now = leftNum;
        if (now != num)
            run.used.emplace_back(id, num - now);
    }
}

void BM_AutoUseToLevel100_VsPlainLoop(benchmark::State& state)
{
    StartGameEngineForBench(1.0f / 30.0f);
    // One step of the run a frame.
    GetTimeManager().SetFixedFrameStep(kStepSeconds);
    gamelogin::Debuger::EnableLog = false;
    tavrec::gc::Root<engine::GameObject> root;
    root = MakeObject("Level-up", nullptr).Get();
    SetUpTables(root.Get());
    tavrec::gc::Root<UIHeroLvUp> screen;
    screen = MakeScreen(root.Get()).Get();
    Frame(); // Start
    screen->ShowItem();
    std::vector<uint32_t> needs(kMaxLv + 1, 0);
    for (uint32_t lv = 1; lv <= kMaxLv; ++lv)
        needs[lv] = NeedOf(lv);
    const std::unordered_map<uint32_t, uint32_t> values{{kPieceId, kPieceValue}};
    const std::vector<std::pair<uint32_t, uint32_t>> bag{{kPieceId, kPieces}};
    PlainRun peer;
    int frames = 0;
    PairedSideBySide(
        state, 3, kStepsToTheTop, 2.0, [&] { frames = RunOurs(screen.Get()); }, [&] { RunPeer(bag, values, needs, peer); },
        [] { gameui::ClearRecordedCalls(); });
    // Both runs end at the top with the same values shown and the same pieces used.
    const std::string shown = tavrec::vm::String::ToUtf8(screen->lb_BfLvUp->get_text());
    if (screen->tempLv != kMaxLv || peer.lv != kMaxLv || shown != peer.before.c_str() || frames >= kFramesAtMost ||
        peer.used.size() != 1 || peer.used[0].second != uint32_t(kStepsToTheTop))
        state.SkipWithError(("the runs differ: ours at " + std::to_string(screen->tempLv) + " showing \"" + shown + "\", the peer at " +
                             std::to_string(peer.lv) + " showing \"" + peer.before.c_str() + "\"")
                                .c_str());
    state.counters["frames"] = frames;
    engine::Object::DestroyImmediate(root.Get());
}
BENCHMARK(BM_AutoUseToLevel100_VsPlainLoop)->Unit(benchmark::kMillisecond);
}
