// UIMethod's hero formulas (the seven attributes and the table rating) for 10,000 hero-level pairs
// over 50 hero rows, against a plain C++ function of the same formulas over the same rows in
// std::unordered_map, called through a pointer the optimiser cannot see through; both look each
// row up again on every call, as the screens' calls do (goal: within 2x).

#include "Game/Data/ConfigsData.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "bench/Game/GameRuntimeStart.h"
#include "bench/Support/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
using gamedata::ConfigsData;
using gameui::UIMethod;
using tavrec::vm::New;
using tavrec::vm::Ref;

// Ids run from 1 to kHeroRows, so id 0 has no row on either side.
constexpr uint32_t kHeroRows = 50, kPairs = 10000;

// The fields are filled by position in HeroFormulaBenchRow, so their order here must match the
// order of the values there.
struct PlainHero
{
    uint32_t stype;
    float str, dex, inte, addStr, addDex, addInt, con, attack, phydef, magdef, addCon, addAttack, addPhydef, addMagdef;
    float hit, rat, cri, res, blo;
};
struct PlainKind
{
    float con, attack, phydef, magdef;
};
struct PlainTables
{
    std::unordered_map<uint32_t, PlainHero> heroes;
    std::unordered_map<uint32_t, PlainKind> kinds;
};

// Makes a row from its id alone, so both sides can be given equal numbers. Main attributes step by
// quarters to keep fractions in play. Id 4 gives stype 0, str 11, dex 10, inte 9, con 104 and
// attack 44.
PlainHero HeroFormulaBenchRow(uint32_t id)
{
    const float f = float(id);
    // The remainder gives stypes 0 to 3; 0 matches none of the three conversion rows, which
    // exercises the attack formula's last branch.
    return PlainHero{id % 4, 10 + f * 0.25f, 8 + f * 0.5f, 6 + f * 0.75f, 1.5f, 1.25f, 0.75f, 100 + f, 40 + f, 7, 5,
                     10.5f, 3.25f, 0.5f, 0.75f, 1000 + f, 3, 4, 2, 1};
}

// Replaces both config tables with new ones and fills the plain maps from the same values, so a
// differing result can come only from the formulas. It must run before either side is called.
void BuildHeroFormulaTables(PlainTables& plain)
{
    ConfigsData::cfg_hero = New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>>();
    ConfigsData::cfg_properties = New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Properties>>>();
    for (uint32_t id = 1; id <= kHeroRows; ++id)
    {
        const PlainHero h = HeroFormulaBenchRow(id);
        plain.heroes[id] = h;
        auto row = New<ConfigsData::Hero>();
        row->id = id, row->stype = h.stype;
        row->str = h.str, row->dex = h.dex, row->inte = h.inte, row->addStr = h.addStr, row->addDex = h.addDex, row->addInt = h.addInt;
        row->con = h.con, row->attack = h.attack, row->phydef = h.phydef, row->magdef = h.magdef;
        row->addCon = h.addCon, row->addAttack = h.addAttack, row->addPhydef = h.addPhydef, row->addMagdef = h.addMagdef;
        row->hit = h.hit, row->rat = h.rat, row->cri = h.cri, row->res = h.res, row->blo = h.blo;
        ConfigsData::cfg_hero->Set(id, row);
    }
    // Index 0 holds kind 1, which converts strength; kind 2 converts dexterity and kind 3
    // intelligence.
    const PlainKind kinds[] = {{18.5f, 1.5f, 0.3f, 0.1f}, {9.25f, 1.7f, 0.55f, 0.2f}, {7.75f, 2.1f, 0.15f, 0.65f}};
    for (uint32_t kind = 1; kind <= 3; ++kind)
    {
        const PlainKind& k = kinds[kind - 1];
        plain.kinds[kind] = k;
        auto row = New<ConfigsData::Properties>();
        row->Stype = kind, row->con = k.con, row->attack = k.attack, row->phydef = k.phydef, row->Magdef = k.magdef;
        ConfigsData::cfg_properties->Set(kind, row);
    }
}

// The peer: the formulas as a user would write them over the plain rows, one call an attribute.
struct PlainMain
{
    float s, d, i;
    // Borrowed from the tables' map, so they hold only while that map keeps its entries.
    const PlainKind *k1, *k2, *k3;
};
// Level 1 adds no growth, and lv must be at least 1 because the unsigned subtraction wraps at 0.
// Hero 4 at level 3 has g = 2, so s = 11 + 3 = 14, d = 10 + 2.5 = 12.5 and i = 9 + 1.5 = 10.5.
PlainMain PlainMainOf(const PlainTables& t, const PlainHero& h, uint32_t lv)
{
    const float g = float(lv - 1);
    return {h.str + g * h.addStr, h.dex + g * h.addDex, h.inte + g * h.addInt, &t.kinds.at(1), &t.kinds.at(2), &t.kinds.at(3)};
}
// Health, for hero 4 at level 3, is 104 + 21 + 14 * 18.5 + 12.5 * 9.25 + 10.5 * 7.75 = 581. An id
// without a row makes at() throw.
float PlainAttribute(const PlainTables& t, uint32_t id, uint32_t lv, int which)
{
    const PlainHero& h = t.heroes.at(id);
    const PlainMain m = PlainMainOf(t, h, lv);
    const float g = float(lv - 1);
    switch (which)
    {
    case 0: return m.s;
    case 1: return m.d;
    case 2: return m.i;
    case 3: return h.con + g * h.addCon + m.s * m.k1->con + m.d * m.k2->con + m.i * m.k3->con;
    case 4:
        // Unlike the other derived values, attack takes just the one main attribute that stype
        // names. Hero 1 at level 1 gets 41 + 10.25 * 1.5 = 56.375; a hero of stype 0 gets no such
        // share.
        return h.attack + g * h.addAttack +
               (h.stype == 1 ? m.s * m.k1->attack : h.stype == 2 ? m.d * m.k2->attack : h.stype == 3 ? m.i * m.k3->attack : 0.0f);
    case 5: return h.phydef + g * h.addPhydef + m.s * m.k1->phydef + m.d * m.k2->phydef + m.i * m.k3->phydef;
    default: return h.magdef + g * h.addMagdef + m.s * m.k1->magdef + m.d * m.k2->magdef + m.i * m.k3->magdef;
    }
}
[[gnu::noinline]] float PeerPair(const PlainTables& t, uint32_t id, uint32_t lv)
{
    float sum = 0;
    // Adds in the order OursPair does, since float sums depend on order and the two results are
    // compared exactly.
    for (int which = 0; which < 7; ++which)
        sum += PlainAttribute(t, id, lv, which);
    const PlainHero& h = t.heroes.at(id);
    // The rating is summed on its own and then added as one term, as Power's result is. Its four
    // attributes are computed afresh, making eleven PlainAttribute calls a pair.
    sum += PlainAttribute(t, id, lv, 3) + 10.0f * PlainAttribute(t, id, lv, 4) + 5.0f * PlainAttribute(t, id, lv, 5) +
           5.0f * PlainAttribute(t, id, lv, 6) + 1.5f * h.hit + 15.0f * h.rat + 15.0f * h.cri + 15.0f * h.res + 15.0f * h.blo;
    return sum;
}

// These methods take the level first, the reverse of the pair's order.
float OursPair(uint32_t id, uint32_t lv)
{
    return UIMethod::Str(lv, id) + UIMethod::Dex(lv, id) + UIMethod::Int(lv, id) + UIMethod::Con(lv, id) + UIMethod::Attack(lv, id) +
           UIMethod::Phydef(lv, id) + UIMethod::Magdef(lv, id) + UIMethod::Power(lv, id);
}

void BM_HeroFormulas_VsPlainFunction(benchmark::State& state)
{
    const gamebench::GameRuntimeStandIns standIns;
    PlainTables plain;
    BuildHeroFormulaTables(plain);
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    // 37 shares no factor with 100, so each run of 100 pairs meets every level from 1 to 100 once.
    // The first pairs are hero 1 at level 1, hero 2 at level 38 and hero 3 at level 75.
    for (uint32_t n = 0; n < kPairs; ++n)
        pairs.emplace_back(1 + n % kHeroRows, 1 + (n * 37) % 100);
    float (*const peer)(const PlainTables&, uint32_t, uint32_t) = OpaqueValue(&PeerPair);
    // Checked before timing and without a tolerance: one differing bit in a sum that matters to
    // its value ends the benchmark with no ratio measured.
    for (auto [id, lv] : pairs)
        if (OursPair(id, lv) != peer(plain, id, lv))
        {
            state.SkipWithError(("hero " + std::to_string(id) + " at level " + std::to_string(lv) + " differs").c_str());
            return;
        }
    // Both sides walk the same pairs in the same order, so their row lookups follow the same
    // pattern.
    SideBySide(state, 1, 2.0,
               [&] {
                   for (auto [id, lv] : pairs)
                       KeepValue(OursPair(id, lv));
               },
               [&] {
                   for (auto [id, lv] : pairs)
                       KeepValue(peer(plain, id, lv));
               });
    state.counters["pairs"] = kPairs;
}
BENCHMARK(BM_HeroFormulas_VsPlainFunction)->Unit(benchmark::kMillisecond);
}
