// The battle rules' bookkeeping against the plain C++ a user would write for the same work:
// - the attribute records of 500 owned heroes and a team of 6 slots rebuilt from the fixture tables
//   (level formulas, talents, skill text, equipment, refine lines, jewels, slot talents), against a
//   loop of the same formulas over structs of the same rows into a map of glibc-allocated records;
// - 10,000 steps of the turn ring over 18 heroes with deaths between steps, against an index walk
//   over a std::vector of the same order that erases the dead it passes.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/Rules/Cringnode.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "bench/Game/GameEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Battle/Tool/PlayerJson.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
namespace engine = ovrinengine;
using gamebattle::CHeroData;
using gamebattle::Cringnode;
using gamebattle::HeroProperty;
using gamebattle::SlotProperty;
using gamebattle::ZemmoHero;
using gamedata::ConfigsData;
using tavrec::vm::ListOf;
using tavrec::vm::New;
using tavrec::vm::Ref;

constexpr int kOwnedHeroes = 500;
constexpr const char* kTables[] = {"Hero", "HeroPto", "HeroSkill", "Gift", "Giftlist", "Equipt"};

// Reads the file byte for byte. A file that can't be opened gives an empty string and no error.
std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// ---- the peer's rows and records: plain structs, glibc's heap

using PeerString = std::basic_string<char, std::char_traits<char>, GlibcAllocator<char>>;
// The allocator's value type has to be the map's own pair with a const key, which is why the alias
// spells the pair out instead of reusing V.
template <class V>
using PeerMap = std::unordered_map<uint32_t, V, std::hash<uint32_t>, std::equal_to<uint32_t>, GlibcAllocator<std::pair<const uint32_t, V>>>;
template <class V>
using PeerVector = std::vector<V, GlibcAllocator<V>>;

// The attributes have codes 1 to 11 and sit at index code - 1, in the order con, attack, phydef,
// magdef, hit, rat, cri, criadd, res, blo, pen. Each array of this size keeps that order, so index
// 1 is attack in a hero row, an item, a jewel and a bonus alike.
constexpr int kCodes = 11;

// PeerRows fills this by position in a braced list, so reordering fields here means reordering
// that list too. Several neighbours share a type, and the compiler would accept a swapped pair
// silently.
struct PeerHeroRow
{
    float str, dex, inte, addStr, addDex, addInt, addCon, addAttack, addPhydef, addMagdef;
    float values[kCodes]; // con .. pen
    uint32_t stype, color, leader, skill, pugong, attackType, gift, sex, camp;
    PeerString name, card, icon, feature, hitSound, deadSound, about;
};
struct PeerCoefficients
{
    // How much one point of a primary attribute adds to each of these four values.
    float con, attack, phydef, magdef;
};
struct PeerGift
{
    int kind, percent, amount, code;
    // Positions of worn equipment the talent applies to when it is used as a slot talent;
    // PeerSlotBonuses matches them against PeerWorn::position.
    PeerVector<int> targets;
};
struct PeerGiftEntry
{
    // The level is a threshold compared with the hero's colour, not with the hero's own level.
    int gift, level;
};
struct PeerItem
{
    float values[kCodes];
    // Added once per item level, and just to values that are not zero in the row.
    float grow;
};
struct PeerSkill
{
    PeerString name, text;
};
struct PeerTables
{
    PeerMap<PeerHeroRow> heroes;
    // Indexed directly by table keys 1 to 3, which stand for str, dex and inte in the formulas;
    // entry 0 takes no part.
    PeerCoefficients coefficients[4];
    PeerMap<PeerSkill> skills;
    PeerMap<PeerGift> gifts;
    PeerMap<PeerVector<PeerGiftEntry>> lists;
    PeerMap<PeerItem> items;
};
struct PeerHero
{
    uint32_t cid, actor, level;
};
struct PeerWorn
{
    uint32_t position, item, level;
    PeerVector<std::pair<uint32_t, uint32_t>> refines; // type, value
};
struct PeerSlot
{
    uint32_t slot, hero, leader, lock, capability;
    PeerVector<PeerWorn> worn;
    uint32_t jewel[kCodes];
};
// The string pointers refer into the PeerTables rows and are not owned, so the tables must outlive
// the records and their hero rows must stay in place. skillDesc is the one text a record builds
// and owns.
struct PeerRecord : GlibcHeapObject
{
    float str, dex, inte;
    float values[kCodes];
    uint32_t stype, color, needLeader, skill, pugong, attackType, gift, sex, camp;
    const PeerString *name, *card, *icon, *feature, *hitSound, *deadSound, *about;
    PeerString skillDesc;
};
// Serves both as a slot's equipment bonus and as a hero's slot talent bonus; the latter fills in
// hero and values and leaves the rest zero.
struct PeerBonus : GlibcHeapObject
{
    uint32_t slot, hero, leader, lock;
    float capability;
    float values[kCodes];
};

// A null managed string becomes an empty one. The characters end up on glibc's heap, so the peer
// touches no managed strings while it is timed.
PeerString Copy(tavrec::vm::StringRef text)
{
    const std::string utf8 = text.Get() != nullptr ? tavrec::vm::String::ToUtf8(text) : std::string();
    return PeerString(utf8.begin(), utf8.end());
}

// Copies the loaded configuration tables into plain structs, so it has to run after the tables
// have been read. Doing it once up front keeps managed lookups and text conversion out of the
// peer's runs.
PeerTables PeerRows()
{
    PeerTables t;
    for (auto entry : *ConfigsData::cfg_hero.Get().Get())
    {
        Ref<ConfigsData::Hero> r = entry.Value;
        // The inner braces list the attributes in code order; a value out of place would be
        // changed by the wrong talent code later.
        PeerHeroRow row{r->str, r->dex, r->inte, r->addStr, r->addDex, r->addInt, r->addCon, r->addAttack, r->addPhydef, r->addMagdef,
                        {r->con, r->attack, r->phydef, r->magdef, r->hit, r->rat, r->cri, r->criadd, r->res, r->blo, r->pen},
                        r->stype, r->color, r->leader, r->id_Skill, r->id_Pugong, r->AttackType, r->Gift, r->sex, r->camp,
                        Copy(r->name.Get()), Copy(r->card.Get()), Copy(r->icon.Get()), Copy(r->feature.Get()),
                        Copy(r->shouji_soundname.Get()), Copy(r->sound_Dead.Get()), Copy(r->about.Get())};
        t.heroes.emplace(entry.Key, std::move(row));
    }
    // The row is read straight after the lookup, so the table has to hold keys 1, 2 and 3.
    for (uint32_t key = 1; key <= 3; ++key)
    {
        Ref<ConfigsData::Properties> p;
        ConfigsData::cfg_properties->TryGetValue(key, &p);
        t.coefficients[key] = {p->con, p->attack, p->phydef, p->Magdef};
    }
    for (auto entry : *ConfigsData::cfg_HeroSkill.Get().Get())
        t.skills.emplace(entry.Key, PeerSkill{Copy(Ref<ConfigsData::HeroSkill>(entry.Value)->name.Get()),
                                              Copy(Ref<ConfigsData::HeroSkill>(entry.Value)->shuoming.Get())});
    for (auto entry : *ConfigsData::cfg_Gift.Get().Get())
    {
        Ref<ConfigsData::TxtGift> g = entry.Value;
        PeerGift gift{g->I_GiftType, g->IS_percentage, g->I_baifangshishu, g->I_ADDType, {}};
        for (int32_t i = 0; i < g->Target->Count(); ++i)
            gift.targets.push_back(g->Target->Get(i));
        t.gifts.emplace(uint32_t(entry.Key), std::move(gift));
    }
    for (auto entry : *ConfigsData::cfg_Giftlist.Get().Get())
    {
        // The order of the team is kept, because PeerSlotBonuses picks the entry at index 1 and
        // the talents in PeerHeroRecords are applied in sequence.
        PeerVector<PeerGiftEntry> list;
        ListOf<ConfigsData::GiftTeam> team = Ref<ConfigsData::TxtGiftlist>(entry.Value)->Giftteam.Get();
        for (int32_t i = 0; i < team->Count(); ++i)
            list.push_back({Ref<ConfigsData::GiftTeam>(team->Get(i))->Gift_id, Ref<ConfigsData::GiftTeam>(team->Get(i))->Juexing_LV});
        t.lists.emplace(entry.Key, std::move(list));
    }
    for (auto entry : *ConfigsData::cfg_ItemData.Get().Get())
    {
        Ref<ConfigsData::ItemDateTxt> r = entry.Value;
        t.items.emplace(entry.Key, PeerItem{{float(r->Con), float(r->Attack), float(r->Phydef), r->Magdef, float(r->Hit), float(r->Rat),
                                             float(r->Cri), float(r->Criadd), float(r->Res), float(r->Blo), float(r->Pen)},
                                            r->Strent});
    }
    return t;
}

// The range test comes before the indexing, so colour 0 and anything above 5 give an empty tag.
// Colour 3 gives "[4e9cfc]".
const char* PeerColour(uint32_t color)
{
    static const char* const codes[] = {"", "[FFFFFF]", "[00ff66]", "[4e9cfc]", "[ff00f6]", "[ff9000]"};
    return color >= 1 && color <= 5 ? codes[color] : "";
}

// Makes one heap record per cid, and the caller owns the records in the returned map. The lookups
// use at(), so a hero whose actor, skill or needed talent list is absent from the tables throws
// instead of yielding a partial record.
[[gnu::noinline]] PeerMap<PeerRecord*> PeerHeroRecords(const PeerTables& t, const PeerVector<PeerHero>& heroes)
{
    PeerMap<PeerRecord*> records;
    for (const PeerHero& h : heroes)
    {
        const PeerHeroRow& row = t.heroes.at(h.actor);
        const PeerSkill& skill = t.skills.at(row.skill);
        auto* r = new PeerRecord{};
        // Growth counts from level 1: level 1 gives 0 steps and level 11 gives 10. The subtraction
        // is unsigned, so levels must be at least 1.
        const float steps = float(uint32_t(h.level - 1));
        const PeerCoefficients* p = t.coefficients;
        // Primary attributes come first because the derived values below are built from them. With
        // str 20 and addStr 2, a level 11 hero has s = 20 + 2 * 10 = 40.
        const float s = row.str + row.addStr * steps, d = row.dex + row.addDex * steps, i = row.inte + row.addInt * steps;
        r->str = s;
        r->dex = d;
        r->inte = i;
        // con, phydef and magdef take a share from all three primaries. With s = 40 and a con
        // coefficient of 5 for str, str alone adds 200 here.
        r->values[0] = row.values[0] + row.addCon * steps + s * p[1].con + d * p[2].con + i * p[3].con;
        r->values[2] = row.values[2] + row.addPhydef * steps + s * p[1].phydef + d * p[2].phydef + i * p[3].phydef;
        r->values[3] = row.values[3] + row.addMagdef * steps + s * p[1].magdef + d * p[2].magdef + i * p[3].magdef;
        // Attack, unlike the other three, takes its share from a single primary chosen by stype: 1
        // for str, 2 for dex, 3 for inte. Any other stype adds nothing.
        const float primary = row.stype == 1 ? s * p[1].attack : row.stype == 2 ? d * p[2].attack : row.stype == 3 ? i * p[3].attack : 0.0f;
        r->values[1] = row.values[1] + row.addAttack * steps + primary;
        // The values from hit onwards don't grow with level and are copied as they stand, before
        // talents change them.
        for (int k = 4; k < kCodes; ++k)
            r->values[k] = row.values[k];
        r->stype = row.stype;
        r->color = row.color;
        r->needLeader = row.leader;
        r->skill = row.skill;
        r->pugong = row.pugong;
        r->attackType = row.attackType;
        r->gift = row.gift;
        r->sex = row.sex;
        r->camp = row.camp;
        r->name = &row.name;
        r->card = &row.card;
        r->icon = &row.icon;
        r->feature = &row.feature;
        r->hitSound = &row.hitSound;
        r->deadSound = &row.deadSound;
        r->about = &row.about;
        // The text is assembled in place in the record's own string. A colour 2 hero gets
        // "[00ff66]", the skill's name, the closing tag with a line break, then the skill's text.
        r->skillDesc = PeerColour(row.color);
        r->skillDesc += skill.name;
        r->skillDesc += "：[-]\n";
        r->skillDesc += skill.text;
        // Colour 0 skips the talents entirely, so such a hero needs no entry in the lists table.
        if (row.color != 0)
            for (const PeerGiftEntry& entry : t.lists.at(row.gift))
            {
                // A talent counts once the hero's colour has reached its level: at colour 3,
                // entries of level 1 to 3 apply and one of level 4 is passed over. Gift 0 marks an
                // empty place and must not reach the lookup below.
                if (entry.level > int(row.color) || entry.gift == 0)
                    continue;
                const PeerGift& gift = t.gifts.at(uint32_t(entry.gift));
                // Just kind 1 changes attributes here. The code bounds keep the index below within
                // values, and code 8, criadd, is left out, so that value stays as the row gives
                // it.
                if (gift.kind != 1 || gift.code < 1 || gift.code > kCodes || gift.code == 8)
                    continue;
                float& value = r->values[gift.code - 1];
                // A percentage works on the value as earlier talents left it, so the order of the
                // list matters. From 200, ten percent and then a flat 50 gives 270, while the flat
                // 50 first gives 275.
                value += gift.percent == 1 ? value * float(gift.amount) / 100.0f : float(gift.amount);
            }
        // If a cid occurs twice the later hero wins. emplace leaves the old pointer in place, so
        // the old record is deleted before its entry is overwritten.
        auto [at, fresh] = records.emplace(h.cid, r);
        if (!fresh)
        {
            delete at->second;
            at->second = r;
        }
    }
    return records;
}

// Splits one worn item into its refine part and its levelled base part, overwriting both output
// arrays in full. PeerSlotBonuses calls it for the slot's total and again for items a slot talent
// covers.
void PeerItemParts(const PeerTables& t, const PeerWorn& worn, float refine[kCodes], float base[kCodes])
{
    const PeerItem& item = t.items.at(worn.item);
    uint32_t merged[kCodes] = {};
    // Lines of the same type are summed as integers before the conversion to float, and types
    // outside 1 to 11 are ignored. Two attack lines of 15 and 10 give refine[1] = 25.
    for (const auto& [type, value] : worn.refines)
        if (type >= 1 && type <= kCodes)
            merged[type - 1] += value;
    for (int k = 0; k < kCodes; ++k)
    {
        refine[k] = float(merged[k]);
        // An attribute the item lacks stays at zero whatever its level. A value of 30 with grow
        // 2.5 at level 4 becomes 40, while a value of 0 remains 0 instead of becoming 10.
        base[k] = item.values[k] != 0 ? item.values[k] + item.grow * float(worn.level) : 0.0f;
    }
}

// Adds new bonuses to slots, keyed by slot number, and to gifts, keyed by hero cid; the caller
// owns them. records must already hold the team's heroes. Slot numbers and hero cids must be
// distinct within the team, as emplace keeps an existing entry rather than replacing it.
[[gnu::noinline]] void PeerSlotBonuses(const PeerTables& t, const PeerVector<PeerSlot>& team, const PeerMap<PeerRecord*>& records,
                                       PeerMap<PeerBonus*>& slots, PeerMap<PeerBonus*>& gifts)
{
    for (const PeerSlot& slot : team)
    {
        // The braces zero the values, which the sums below start from.
        auto* b = new PeerBonus{};
        b->slot = slot.slot;
        b->hero = slot.hero;
        b->leader = slot.leader;
        b->lock = slot.lock;
        b->capability = float(slot.capability);
        for (const PeerWorn& worn : slot.worn)
        {
            float refine[kCodes], base[kCodes];
            PeerItemParts(t, worn, refine, base);
            for (int k = 0; k < kCodes; ++k)
                b->values[k] += refine[k];
            for (int k = 0; k < kCodes; ++k)
                b->values[k] += base[k];
        }
        for (int k = 0; k < kCodes; ++k)
            b->values[k] += float(slot.jewel[k]);
        slots.emplace(slot.slot, b);
        // An empty slot still gets its equipment and jewel bonus above, but has no hero to look up
        // and so no talent bonus.
        if (slot.hero == 0)
            continue;
        auto* g = new PeerBonus{};
        g->hero = slot.hero;
        const PeerRecord* hero = records.at(slot.hero);
        // The slot talent is the second entry of the hero's list and needs colour 2 or more. The
        // size test guards index 1, and gift 0 there means no talent.
        const PeerVector<PeerGiftEntry>* list = hero->color >= 2 ? &t.lists.at(hero->gift) : nullptr;
        if (list != nullptr && list->size() > 1 && (*list)[1].gift != 0)
        {
            const PeerGift& gift = t.gifts.at(uint32_t((*list)[1].gift));
            // The amount is a percentage: 20 gives a share of 0.2, so a covered item with 50
            // attack adds another 10 on top of what the slot bonus already counts.
            const float share = float(gift.amount) * 0.01f;
            for (const PeerWorn& worn : slot.worn)
            {
                // Items in positions the talent doesn't target add nothing to the talent bonus.
                if (std::find(gift.targets.begin(), gift.targets.end(), int(worn.position)) == gift.targets.end())
                    continue;
                float refine[kCodes], base[kCodes];
                PeerItemParts(t, worn, refine, base);
                for (int k = 0; k < kCodes; ++k)
                    g->values[k] += share * refine[k];
                for (int k = 0; k < kCodes; ++k)
                    g->values[k] += share * base[k];
            }
        }
        // A hero without a slot talent is entered too, with all values zero, so gifts has an entry
        // for each occupied slot.
        gifts.emplace(slot.hero, g);
    }
}

// Holds the inputs and results of both sides. The constructor prepares equal inputs once, as
// managed objects for Ours and as plain structs for Peer; both can then be run repeatedly on the
// same data.
struct AttributeWork
{
    AttributeWork()
    {
        StartGameEngineForBench(1.0f / 30.0f);
        gamelogin::Debuger::EnableLog = false;
        for (const char* table : kTables)
            ConfigsData::ReadConfigText(tavrec::vm::String::New(table),
                                        tavrec::vm::String::New(FileText(std::string(OVRIN_BATTLE_TABLES) + "/" + table + ".csv").c_str()));
        // The peer's rows are taken from the tables just loaded, so both sides compute from the
        // same numbers.
        tables = PeerRows();
        const std::string json = FileText(std::string(OVRIN_BATTLE_TABLES) + "/player.json");
        ListOf<msg::Hero> fixtureHeroes;
        // The bench keeps the returned team; its 500 owned heroes are generated below rather than
        // taken from the fixture.
        team = battletool::ReadPlayer(json, fixtureHeroes, error).Get();
        const uint32_t actors[] = {100101, 100202, 100303, 100404, 100505, 100606, 100707, 100808, 100909, 101010};
        heroes = New<tavrec::vm::corlib::List<Ref<msg::Hero>>>().Get();
        // Actors repeat every ten cids and levels run from 1 to 60. Cid 500 gets actors[0] and
        // level 1 + 500 % 60 = 21. Both sides are given the same three numbers, so a change to one
        // line needs the same change in the other.
        for (uint32_t cid = 1; cid <= kOwnedHeroes; ++cid)
        {
            auto hero = New<msg::Hero>();
            hero->set_Cid(cid);
            hero->set_ActorId(actors[cid % 10]);
            hero->set_Lv(1 + cid % 60);
            Ref<tavrec::vm::corlib::List<Ref<msg::Hero>>>(heroes.Get())->Add(hero);
            peerHeroes.push_back({cid, actors[cid % 10], 1 + cid % 60});
        }
        // The peer's team from the same JSON.
        for (const nlohmann::json& s : nlohmann::json::parse(json)["team"])
        {
            // Fields absent from the JSON read as 0, and for HeroId that means an empty slot.
            PeerSlot slot{s.value("Slot", 0u), s.value("HeroId", 0u), s.value("Leader", 0u), s.value("Lock", 0u),
                          s.value("FightCapability", 0u), {}, {}};
            for (const nlohmann::json& w : s.value("Eq", nlohmann::json::array()))
            {
                PeerWorn worn{w.value("Slot", 0u), w.value("Id", 0u), w.value("Lv", 0u), {}};
                // The three refine lists are flattened into one, which loses nothing because
                // PeerItemParts sums the lines by type.
                for (const char* lines : {"Refine1", "Refine2", "Refine3"})
                    for (const nlohmann::json& line : w.value(lines, nlohmann::json::array()))
                        worn.refines.push_back({line.value("Type", 0u), line.value("Value", 0u)});
                slot.worn.push_back(std::move(worn));
            }
            // These names follow the attribute code order, since position k in this list becomes
            // index k in jewel.
            const char* names[] = {"Con", "Attack", "Phydef", "Magdef", "Hit", "Rat", "Cri", "Criadd", "Res", "Blo", "Pen"};
            const nlohmann::json jewel = s.value("Jewel", nlohmann::json::object());
            for (int k = 0; k < kCodes; ++k)
                slot.jewel[k] = jewel.value(names[k], 0u);
            peerTeam.push_back(std::move(slot));
        }
        cache = New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<HeroProperty>>>().Get();
        slots = New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<SlotProperty>>>().Get();
        gifts = New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<SlotProperty>>>().Get();
    }

    // The slot talents are computed last because they take the hero records that InitHeroProperty
    // has been given to fill. The count is handed to KeepValue so that the result counts as used.
    void Ours()
    {
        ListOf<msg::Hero> list = Ref<tavrec::vm::corlib::List<Ref<msg::Hero>>>(heroes.Get());
        Ref<msg::HeroTeam> held = Ref<msg::HeroTeam>(team.Get());
        Ref<tavrec::vm::corlib::Dictionary<uint32_t, Ref<HeroProperty>>> records = cache.Get();
        CHeroData::InitHeroProperty(list, records);
        CHeroData::InitSlotProperty(held, Ref<tavrec::vm::corlib::Dictionary<uint32_t, Ref<SlotProperty>>>(slots.Get()));
        CHeroData::InitSlotGift(held, records, Ref<tavrec::vm::corlib::Dictionary<uint32_t, Ref<SlotProperty>>>(gifts.Get()));
        KeepValue(records->Count());
    }

    // Builds the new records before freeing those of the run before, so the timed work includes
    // releasing one old set. On the first run the held maps are empty and Release has nothing to
    // delete.
    void Peer()
    {
        PeerMap<PeerRecord*> fresh = PeerHeroRecords(tables, peerHeroes);
        PeerMap<PeerBonus*> freshSlots, freshGifts;
        PeerSlotBonuses(tables, peerTeam, fresh, freshSlots, freshGifts);
        Release();
        // Release has left the held maps full of deleted pointers; the swaps move those into the
        // locals, which discard them without deleting again.
        peerRecords.swap(fresh);
        peerSlots.swap(freshSlots);
        peerGifts.swap(freshGifts);
        KeepValue(peerRecords.size());
    }

    // Deletes the objects but doesn't clear the maps, so the caller must replace their contents or
    // end their life straight after.
    void Release()
    {
        for (auto& [cid, record] : peerRecords)
            delete record;
        for (auto& [slot, bonus] : peerSlots)
            delete bonus;
        for (auto& [cid, bonus] : peerGifts)
            delete bonus;
    }
    ~AttributeWork() { Release(); }

    std::string error;
    PeerTables tables;
    PeerVector<PeerHero> peerHeroes;
    PeerVector<PeerSlot> peerTeam;
    PeerMap<PeerRecord*> peerRecords;
    PeerMap<PeerBonus*> peerSlots, peerGifts;
    // These roots keep the managed inputs and result containers alive between runs, when no local
    // refers to them.
    tavrec::gc::Root<tavrec::vm::corlib::List<Ref<msg::Hero>>> heroes;
    tavrec::gc::Root<msg::HeroTeam> team;
    tavrec::gc::Root<tavrec::vm::corlib::Dictionary<uint32_t, Ref<HeroProperty>>> cache;
    tavrec::gc::Root<tavrec::vm::corlib::Dictionary<uint32_t, Ref<SlotProperty>>> slots, gifts;
};

void BM_HeroRecords500In6Slots_VsPlainLoop(benchmark::State& state)
{
    AttributeWork work;
    PairedSideBySide(state, 20, kOwnedHeroes, 1.5, [&] { work.Ours(); }, [&] { work.Peer(); });
}
BENCHMARK(BM_HeroRecords500In6Slots_VsPlainLoop)->Unit(benchmark::kMicrosecond);

// ---- the turn ring

constexpr int kSteps = 10000;
constexpr int kPerTeam = 9;
constexpr int kDeathEvery = 25;

// Each fighter is a separate heap object, so the peer's walk follows a pointer to read a life,
// much as a ring over hero objects does.
struct PeerFighter : GlibcHeapObject
{
    int life = 100;
};

// A death every 25th step, about a battle's rate (18 heroes, a side fallen in some 250 steps),
// always the same victim order; a fight with nobody left starts again.
inline int Victim(int step)
{
    // Deaths fall on multiples of 25, and 125 % 18 is 17, so the victims run 0, 17, 16, 15 and so
    // on down to 1. All 18 fall once in 18 deaths, from step 0 to step 425, before the order
    // repeats.
    return (step * 5) % (2 * kPerTeam);
}

// Keeps 18 managed heroes and 18 plain fighters under the same indices, 0 to 8 on the left and 9
// to 17 on the right, so that one victim number means the same combatant on both sides.
struct RingWork
{
    RingWork()
    {
        StartGameEngineForBench(1.0f / 30.0f);
        left = New<tavrec::vm::corlib::List<Ref<ZemmoHero>>>().Get();
        right = New<tavrec::vm::corlib::List<Ref<ZemmoHero>>>().Get();
        for (int team = 0; team < 2; ++team)
            for (int cell = 1; cell <= kPerTeam; ++cell)
            {
                auto go = New<engine::GameObject>(tavrec::vm::String::New("hero"));
                objects.push_back(go.Get());
                // ZemmoHero is a component, so it is made by adding it to a game object; the
                // object is kept in objects for the destructor to destroy.
                Ref<ZemmoHero> hero = engine::ComponentAs<ZemmoHero>(go->AddComponent(engine::TypeObjectOf<ZemmoHero>()).Get());
                Ref<tavrec::vm::corlib::List<Ref<ZemmoHero>>>(team == 0 ? left.Get() : right.Get())->Add(hero);
            }
        ring = New<Cringnode>().Get();
        for (int i = 0; i < 2 * kPerTeam; ++i)
            fighters.push_back(new PeerFighter());
    }
    ~RingWork()
    {
        for (engine::Object* object : objects)
            engine::Object::DestroyImmediate(object);
        for (PeerFighter* fighter : fighters)
            delete fighter;
    }

    // Maps a shared index to a hero: 4 is the fifth on the left, and 13 is the fifth on the right.
    Ref<ZemmoHero> Hero(int index)
    {
        return Ref<tavrec::vm::corlib::List<Ref<ZemmoHero>>>(index < kPerTeam ? left.Get() : right.Get())->Get(index % kPerTeam);
    }

    // Lives are restored before Build, so the ring is built from 18 living heroes. The same hero
    // objects are reused for each fight.
    void StartOurs()
    {
        for (int i = 0; i < 2 * kPerTeam; ++i)
            Hero(i)->Cur_lift = 100;
        Ref<Cringnode>(ring.Get())->Build(Ref<tavrec::vm::corlib::List<Ref<ZemmoHero>>>(left.Get()),
                                         Ref<tavrec::vm::corlib::List<Ref<ZemmoHero>>>(right.Get()), gamebattle::WarType::Chapter, 1);
    }

    void Ours()
    {
        Ref<Cringnode> walk = ring.Get();
        StartOurs();
        int acted = 0;
        for (int step = 0; step < kSteps; ++step)
        {
            Ref<Cringnode::Node> node = walk->NextNode();
            // A null node means the fight is over. The restart uses up this step: no one acts and
            // no death is dealt in it.
            if (node.Get() == nullptr)
            {
                StartOurs();
                continue;
            }
            acted += node->id;
            // The victim falls after the current node has been taken, so the ring meets the death
            // at a later NextNode.
            if (step % kDeathEvery == 0)
                Hero(Victim(step))->Cur_lift = 0;
        }
        KeepValue(acted);
    }

    // The same order, alternating from the left team, as indices into the fighters.
    void StartPeer()
    {
        // Dead fighters were erased from order, so it is rebuilt in full: 0, 9, 1, 10 and on to 8,
        // 17.
        order.clear();
        for (int i = 0; i < kPerTeam; ++i)
        {
            fighters[size_t(i)]->life = 100;
            fighters[size_t(kPerTeam + i)]->life = 100;
            order.push_back(fighters[size_t(i)]);
            order.push_back(fighters[size_t(kPerTeam + i)]);
        }
        cursor = 0;
    }

    [[gnu::noinline]] void Peer()
    {
        StartPeer();
        int acted = 0;
        for (int step = 0; step < kSteps; ++step)
        {
            // Finds the next living fighter, dropping the dead at the cursor. After an erase the
            // cursor stays put because the next fighter has slid into its place. The wrap test
            // must come first: erasing index 17 of 18 leaves the cursor equal to the new size, 17,
            // and it goes back to 0.
            while (!order.empty())
            {
                if (cursor >= order.size())
                    cursor = 0;
                if (order[cursor]->life >= 1)
                    break;
                order.erase(order.begin() + long(cursor));
            }
            if (order.empty())
            {
                StartPeer();
                continue;
            }
            acted += int(cursor);
            // May step just past the end; the next step's wrap test brings it back to 0.
            ++cursor;
            if (step % kDeathEvery == 0)
                fighters[size_t(Victim(step))]->life = 0;
        }
        KeepValue(acted);
    }

    tavrec::gc::ScannedVector<engine::Object*> objects;
    tavrec::gc::Root<tavrec::vm::corlib::List<Ref<ZemmoHero>>> left, right;
    tavrec::gc::Root<Cringnode> ring;
    // Owns the fighters, which the destructor deletes; order below merely points at those still in
    // the walk.
    PeerVector<PeerFighter*> fighters;
    PeerVector<PeerFighter*> order;
    size_t cursor = 0;
};

void BM_TurnRing10000StepsWithDeaths_VsVectorWalk(benchmark::State& state)
{
    RingWork work;
    PairedSideBySide(state, 20, kSteps, 1.5, [&] { work.Ours(); }, [&] { work.Peer(); });
}
BENCHMARK(BM_TurnRing10000StepsWithDeaths_VsVectorWalk)->Unit(benchmark::kMicrosecond);
}
