/*
 * Builds and caches the attribute records of heroes and team slots. BuildRecord turns a hero
 * message and its configuration rows into a base record, InitSlotProperty sums equipment and
 * jewels per slot, and InitSlotGift works out the extra share a slot talent gives. GetHeroPro adds
 * the three into a new combined record, which FormatHeros collects for the formation. The hero
 * cache must be filled before InitSlotGift, which looks its heroes up there. The Init methods
 * build into a fresh cache and swap the contents in only when no row was missing.
 */
#include "Game/Battle/CHeroData.tav.h"

#include "Game/Battle/HeroRowColumns.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/HeroLevelFormulas.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/Equiptment.tav.h"
#include "Game/Msg/Classes/FormatSlot.tav.h"
#include "Game/Msg/Classes/Formation.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/Jewel.tav.h"
#include "Game/Msg/Classes/Property.tav.h"
#include "Game/Msg/Classes/Refine.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>

namespace gamebattle
{
namespace
{
using gamedata::ConfigsData;
using HeroCache = corlib::Dictionary<uint32_t, Ref<HeroProperty>>;
using SlotCache = corlib::Dictionary<uint32_t, Ref<SlotProperty>>;
using HeroRow = ConfigsData::Hero;

// Arrays indexed by attribute code have kAttributes + 1 elements, so a code is used as the index
// directly and element 0 stays unused.
constexpr int kAttributes = 11;

// The first table row a rebuild needed and did not find.
struct Missing
{
    // The table name doubles as the flag for a miss, because an id of 0 can itself be the one that
    // was not found.
    const char* table = nullptr;
    int64_t id = 0;
    explicit operator bool() const { return table != nullptr; }
};

// A rebuild stopped by a missing row: logged once per table and id, the old records kept. The
// memory of what was logged is bounded: past kLoggedMisses ids it starts again.
constexpr size_t kLoggedMisses = 256;

void Report(const Missing& miss, const char* operation)
{
    // Held through a pointer that is never deleted, so no destructor runs at program exit and a
    // late call can still use the set.
    static auto* logged = new std::set<std::pair<std::string, int64_t>>();
    if (logged->size() >= kLoggedMisses)
        logged->clear();
    // The operation is not part of the key: a row missed by two different operations is logged for
    // the first one only.
    if (!logged->emplace(miss.table, miss.id).second)
        return;
    const std::string text = std::string("CHeroData.") + operation + ": " + miss.table + " has no row " + std::to_string(miss.id) +
                             "; the previous attribute records are kept";
    ovrinengine::Debug::LogError(tavrec::vm::String::New(text.c_str()));
}

// The row of the id, else null with the miss noted (the first one counts).
template <class Key, class Row>
Ref<Row> RowOf(Ref<corlib::Dictionary<Key, Ref<Row>>> table, Key id, const char* name, Missing& miss)
{
    Ref<Row> row;
    // An entry that exists but holds null counts as missing too, so callers may use a returned row
    // without a further check.
    if (table->TryGetValue(id, &row) && row.Get() != nullptr)
        return row;
    // Callers may look up several rows before they test miss, so a later failure must not replace
    // the first.
    if (!miss)
        miss = Missing{name, int64_t(id)};
    return Ref<Row>();
}

// The attribute of code 1 (con) to 11 (pen); null for any other code.
template <class Record>
float* Attribute(Record& r, int64_t code)
{
    // The same codes number the refine lines, the talents' target attributes and the ItemValue
    // arrays, so changing one case here means changing the tables that follow this order.
    // Strength, dexterity and inte have no code and are handled by name.
    switch (code)
    {
    case 1: return &r.con;
    case 2: return &r.attack;
    case 3: return &r.phydef;
    case 4: return &r.magdef;
    case 5: return &r.hit;
    case 6: return &r.rat;
    case 7: return &r.cri;
    case 8: return &r.criadd;
    case 9: return &r.res;
    case 10: return &r.blo;
    case 11: return &r.pen;
    default: return nullptr;
    }
}

// The UI kit's colour code of a colour grade; "" outside 1 to 5.
const char* ColourCode(uint32_t color)
{
    switch (color)
    {
    case 1: return "[FFFFFF]";
    case 2: return "[00ff66]";
    case 3: return "[4e9cfc]";
    case 4: return "[ff00f6]";
    case 5: return "[ff9000]";
    default: return "";
    }
}

// The level formulas (Game/Data/HeroLevelFormulas.h) over the row and the conversion rows 1 to 3.
bool ApplyLevel(HeroProperty& r, Ref<HeroRow> row, uint32_t level, Missing& miss)
{
    Ref<ConfigsData::Properties> p1 = RowOf(ConfigsData::cfg_properties.Get(), 1u, "cfg_properties", miss);
    Ref<ConfigsData::Properties> p2 = RowOf(ConfigsData::cfg_properties.Get(), 2u, "cfg_properties", miss);
    Ref<ConfigsData::Properties> p3 = RowOf(ConfigsData::cfg_properties.Get(), 3u, "cfg_properties", miss);
    // One test covers the three lookups; past it p1, p2 and p3 are known to be non-null and can be
    // dereferenced.
    if (miss)
        return false;
    const gamedata::HeroLevelAttributes a = gamedata::HeroAtLevel(*row.Get(), *p1.Get(), *p2.Get(), *p3.Get(), level);
    r.str = a.str;
    r.dex = a.dex;
    r.inte = a.inte;
    r.con = a.con;
    r.attack = a.attack;
    r.phydef = a.phydef;
    r.magdef = a.magdef;
    return true;
}

// The unlocked attribute talents: checked whole first, so a missing row changes nothing.
bool ApplyGifts(Ref<HeroProperty> hp, Missing& miss)
{
    // Colour 0 unlocks nothing, so such a hero needs no talent list row and cannot fail here.
    if (hp->color == 0)
        return true;
    Ref<ConfigsData::TxtGiftlist> list = RowOf(ConfigsData::cfg_Giftlist.Get(), uint32_t(hp->GiftID), "cfg_Giftlist", miss);
    if (!list.Get())
        return false;
    ListOf<ConfigsData::GiftTeam> entries = list->Giftteam.Get();
    const int32_t count = entries.Get() != nullptr ? entries->Count() : 0;
    // Pass 0 only looks up the row of each unlocked talent, and pass 1 applies them. If the third
    // talent's row is missing, pass 0 returns before the first two have changed the record.
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t e = 0; e < count; ++e)
        {
            Ref<ConfigsData::GiftTeam> entry = entries->Get(e);
            // A talent is unlocked when its required level is not above the hero's colour: colour
            // 3 takes levels up to 3. A talent id of 0 marks an empty entry.
            if (entry.Get() == nullptr || entry->Juexing_LV > int64_t(hp->color) || entry->Gift_id == 0)
                continue;
            Ref<ConfigsData::TxtGift> gift = RowOf(ConfigsData::cfg_Gift.Get(), int32_t(entry->Gift_id), "cfg_Gift", miss);
            if (!gift.Get())
                return false;
            // Only attribute talents count outside battle; critical damage (8) takes none.
            if (pass == 0 || gift->I_GiftType != 1 || gift->I_ADDType == 8)
                continue;
            float* value = Attribute(*hp.Get(), gift->I_ADDType);
            if (value == nullptr)
                continue;
            // A percentage works on the current value, so talents compound in list order. With
            // attack 200 and n = 10, a flat talent gives 210 and a percentage talent 220; a second
            // percentage talent of 10 then gives 242.
            const float n = float(gift->I_baifangshishu);
            *value += gift->IS_percentage == 1 ? *value * n / 100.0f : n;
        }
    return true;
}

// One hero's base record, or null with the miss noted.
Ref<HeroProperty> BuildRecord(Ref<msg::Hero> h, bool lineFeed, Missing& miss)
{
    Ref<HeroRow> row = RowOf(ConfigsData::cfg_hero.Get(), h->get_ActorId(), "cfg_hero", miss);
    if (!row.Get())
        return Ref<HeroProperty>();
    Ref<ConfigsData::HeroSkill> skill = RowOf(ConfigsData::cfg_HeroSkill.Get(), row->id_Skill, "cfg_HeroSkill", miss);
    if (!skill.Get())
        return Ref<HeroProperty>();
    auto r = New<HeroProperty>();
    r->hero = h;
    if (!ApplyLevel(*r.Get(), row, h->get_Lv(), miss))
        return Ref<HeroProperty>();
    // Has to run before ApplyGifts, which reads the colour and talent list copied here and raises
    // attributes such as hit; in the other order the copy would overwrite the talent bonuses.
    CopyHeroRowColumns(r, row);
    r->needLeader = row->leader;
    r->desc = row->feature;
    r->stype = row->stype;
    r->AttackType = row->AttackType;
    // The [-] ends the colour opened by ColourCode, so only the skill name is coloured. With
    // lineFeed the description starts on its own line.
    r->skillDesc = corlib::Concat(StringRef(tavrec::vm::String::New(ColourCode(row->color))), StringRef(skill->name),
                                  lineFeed ? u"：[-]\n"_managed : u"：[-]"_managed, StringRef(skill->shuoming));
    r->about = row->about;
    r->camp = row->camp;
    r->sex = row->sex;
    if (!ApplyGifts(r, miss))
        return Ref<HeroProperty>();
    return r;
}

void CopyRecord(Ref<HeroProperty> from, Ref<HeroProperty> to)
{
    // The hero message is shared by reference, while the attributes are copied by value. A field
    // added to HeroProperty must be added here as well, or combined records would lack it and
    // Refresh would leave its old value in place.
    to->hero = from->hero;
    to->leader = from->leader;
    to->slot = from->slot;
    to->formatSlot = from->formatSlot;
    to->str = from->str;
    to->dex = from->dex;
    to->inte = from->inte;
    for (int code = 1; code <= kAttributes; ++code)
        *Attribute(*to.Get(), code) = *Attribute(*from.Get(), code);
    to->cardName = from->cardName;
    to->iconName = from->iconName;
    to->desc = from->desc;
    to->name = from->name;
    to->stype = from->stype;
    to->id_Skill = from->id_Skill;
    to->id_Pugong = from->id_Pugong;
    to->AttackType = from->AttackType;
    to->color = from->color;
    to->needLeader = from->needLeader;
    to->skillDesc = from->skillDesc;
    to->shouji_soundname = from->shouji_soundname;
    to->sound_Dead = from->sound_Dead;
    to->about = from->about;
    to->sex = from->sex;
    to->camp = from->camp;
    to->GiftID = from->GiftID;
}

// What one equipped item gives, by attribute code: its refine lines and its base values grown by
// its enhancement level (only the values it has at all).
struct ItemValue
{
    float refine[kAttributes + 1] = {};
    float base[kAttributes + 1] = {};
};

bool EquipmentValue(Ref<msg::Equiptment> item, ItemValue& value, Missing& miss)
{
    Ref<ConfigsData::ItemDateTxt> row = RowOf(ConfigsData::cfg_ItemData.Get(), item->get_Id(), "cfg_ItemData", miss);
    if (!row.Get())
        return false;
    // Refine lines of the same type are summed over the three lists: two lines of type 2 with 5
    // and 7 give merged[2] = 12. The range test on the type also keeps the index inside the array.
    uint32_t merged[kAttributes + 1] = {};
    for (ListOf<msg::Refine> lines : {item->get_Refine1(), item->get_Refine2(), item->get_Refine3()})
        for (int32_t i = 0; lines.Get() != nullptr && i < lines->Count(); ++i)
            if (Ref<msg::Refine> line = lines->Get(i); line.Get() != nullptr && line->get_Type() >= 1 && line->get_Type() <= kAttributes)
                merged[line->get_Type()] += line->get_Value();
    // The columns stand in the order of the codes in Attribute, since the loop below pairs them by
    // index alone.
    const float table[kAttributes + 1] = {0,
                                          float(row->Con),
                                          float(row->Attack),
                                          float(row->Phydef),
                                          row->Magdef,
                                          float(row->Hit),
                                          float(row->Rat),
                                          float(row->Cri),
                                          float(row->Criadd),
                                          float(row->Res),
                                          float(row->Blo),
                                          float(row->Pen)};
    for (int code = 1; code <= kAttributes; ++code)
    {
        value.refine[code] = float(merged[code]);
        // Enhancement grows only what the item already has: a base of 100 with Strent 5 at level 3
        // gives 115, while a base of 0 stays 0 at every level.
        value.base[code] = table[code] != 0 ? table[code] + row->Strent * float(item->get_Lv()) : 0.0f;
    }
    return true;
}

// The items of a slot, each with its equipment position.
template <class F>
bool ForEachItem(Ref<msg::TeamData> t, Missing& miss, F use)
{
    ListOf<msg::EqSlot> slots = t->get_Eq();
    for (int32_t i = 0; slots.Get() != nullptr && i < slots->Count(); ++i)
    {
        Ref<msg::EqSlot> slot = slots->Get(i);
        if (slot.Get() == nullptr || slot->get_Eq().Get() == nullptr)
            continue;
        ItemValue value;
        // Items before the failing one have already been passed to use, so after a false result
        // the caller must discard what it has gathered. Both callers leave their loop before
        // storing the record.
        if (!EquipmentValue(slot->get_Eq(), value, miss))
            return false;
        use(slot->get_Slot(), value);
    }
    return true;
}

// A scale of 1 adds the whole item, as the slot record needs; a slot talent passes its share, so
// at 0.2 an item worth 50 adds 10.
void AddScaled(SlotProperty& record, const ItemValue& value, float scale)
{
    for (int code = 1; code <= kAttributes; ++code)
        *Attribute(record, code) += scale * value.refine[code];
    for (int code = 1; code <= kAttributes; ++code)
        *Attribute(record, code) += scale * value.base[code];
}

template <class V>
void Replace(Ref<corlib::Dictionary<uint32_t, Ref<V>>> target, Ref<corlib::Dictionary<uint32_t, Ref<V>>> fresh)
{
    // The dictionary is refilled, not exchanged, so references to it held elsewhere see the new
    // records. The two arguments must be different objects, because Clear would otherwise empty
    // the source as well.
    target->Clear();
    for (auto entry : *fresh.Get())
        target->Set(entry.Key, entry.Value);
}

ListOf<msg::TeamData> TeamOf(Ref<msg::HeroTeam> ht)
{
    // A null team reads like an empty one, so the slot rebuilds end with an empty cache instead of
    // stopping.
    return ht.Get() != nullptr ? ht->get_Team() : ListOf<msg::TeamData>();
}

// The placed heroes' combined records in the formation's order; the base records learn their cells.
ListOf<HeroProperty> FormatHeros(Ref<msg::HeroTeam> team, Ref<HeroCache> heros, Ref<SlotCache> slots, Ref<SlotCache> gifts)
{
    auto list = New<corlib::List<Ref<HeroProperty>>>();
    Ref<msg::Formation> formation = team.Get() != nullptr ? team->get_Formation() : Ref<msg::Formation>();
    ListOf<msg::FormatSlot> cells = formation.Get() != nullptr ? formation->get_Slot() : ListOf<msg::FormatSlot>();
    for (int32_t i = 0; cells.Get() != nullptr && i < cells->Count(); ++i)
    {
        Ref<msg::FormatSlot> cell = cells->Get(i);
        // Cells without a hero have id 0 and are left out, so positions in the returned list do
        // not match cell numbers; formatSlot carries the cell.
        if (cell.Get() == nullptr || cell->get_Id() == 0)
            continue;
        Ref<HeroProperty> combined = CHeroData::GetHeroPro(cell->get_Id(), heros, slots, gifts);
        if (combined.Get() == nullptr)
        {
            Report(Missing{"the hero cache", int64_t(cell->get_Id())}, "GetFormatHeros");
            // One hero missing from the cache is reported and skipped, and the others are still
            // listed.
            continue;
        }
        combined->formatSlot = cell->get_Slot();
        Ref<HeroProperty> base;
        // This lookup cannot fail: GetHeroPro has just found a non-null record for the same id in
        // the same cache, so base is used unchecked.
        heros->TryGetValue(cell->get_Id(), &base);
        base->formatSlot = cell->get_Slot();
        list->Add(combined);
    }
    return list;
}

// A cached record rebuilt in place from its hero message, its team place kept.
void Refresh(Ref<HeroProperty> property, const char* operation)
{
    if (property.Get() == nullptr || property->hero.Get() == nullptr)
        return;
    Missing miss;
    // Starts again from the message and the tables instead of adjusting the old values, which
    // already contain the talent bonuses and would receive them twice.
    Ref<HeroProperty> fresh = BuildRecord(property->hero.Get(), true, miss);
    if (miss)
    {
        Report(miss, operation);
        return;
    }
    // BuildRecord knows nothing of the team, so the three place fields are carried over first;
    // CopyRecord would otherwise overwrite them with those of the new record.
    fresh->leader = property->leader;
    fresh->slot = property->slot;
    fresh->formatSlot = property->formatSlot;
    // Copying into the existing object keeps its identity, so the cache and other holders of the
    // reference see the new values.
    CopyRecord(fresh, property);
    // The slot talents follow the hero's colour and talent list.
    if (Ref<msg::HeroTeam> team = gameui::UIGlobal::heroTeam.Get(); team.Get() != nullptr)
        CHeroData::InitSlotGift(team, CHeroData::heros.Get(), CHeroData::slotGiftProperty.Get());
}
}

void CopyHeroRowColumns(Ref<HeroProperty> r, Ref<gamedata::ConfigsData::Hero> row)
{
    // These columns are taken as they stand, without the level formulas. The call overwrites hit
    // to pen, so bonuses may only be added afterwards.
    r->hit = row->hit;
    r->rat = row->rat;
    r->cri = row->cri;
    r->criadd = row->criadd;
    r->res = row->res;
    r->blo = row->blo;
    r->pen = row->pen;
    r->name = row->name;
    r->cardName = row->card;
    r->iconName = row->icon;
    r->id_Skill = row->id_Skill;
    r->id_Pugong = row->id_Pugong;
    r->color = row->color;
    r->shouji_soundname = row->shouji_soundname;
    r->sound_Dead = row->sound_Dead;
    r->GiftID = row->Gift;
}

void CHeroData::StaticCtorBody()
{
    // The other methods use these three caches as their defaults, so they must exist before the
    // first call, even while empty.
    heros = New<HeroCache>();
    slotProperty = New<SlotCache>();
    slotGiftProperty = New<SlotCache>();
}

void CHeroData::InitHeroPropertyBody(ListOf<msg::Hero> heroList, Ref<HeroCache> _heros)
{
    // A null list leaves the cache as it is, whereas an empty list goes through Replace and clears
    // it.
    if (heroList.Get() == nullptr || _heros.Get() == nullptr)
        return;
    auto fresh = New<HeroCache>();
    Missing miss;
    for (int32_t i = 0; i < heroList->Count(); ++i)
    {
        Ref<msg::Hero> h = heroList->Get(i);
        if (h.Get() == nullptr)
            continue;
        Ref<HeroProperty> record = BuildRecord(h, true, miss);
        if (miss)
        {
            Report(miss, "InitHeroProperty");
            // Nothing has been written to _heros yet, so one hero with a missing row keeps the
            // whole old set rather than leaving a mix of old and new.
            return;
        }
        fresh->Set(h->get_Cid(), record);
    }
    Replace(_heros, fresh);
}

void CHeroData::AddHeroBody(Ref<msg::Hero> he)
{
    if (he.Get() == nullptr)
        return;
    Missing miss;
    Ref<HeroProperty> record = BuildRecord(he, false, miss);
    if (miss)
    {
        Report(miss, "AddHero");
        return;
    }
    Ref<HeroCache> cache = heros;
    // Only the hero cache changes here; the slot talent records are left to InitSlotGift.
    cache->Set(he->get_Cid(), record);
}

void CHeroData::AddGiftBody(Ref<HeroProperty> hp)
{
    if (hp.Get() == nullptr)
        return;
    Missing miss;
    // The bonuses are added to the values the record holds now. BuildRecord has already applied
    // them to the records it returns, so a call on one of those adds them a second time.
    if (!ApplyGifts(hp, miss))
        Report(miss, "AddGift");
}

void CHeroData::InitSlotPropertyBody(Ref<msg::HeroTeam> ht, Ref<SlotCache> _slotProperty)
{
    gamelogin::Debuger::Log(u"InitSlotProperty"_managed);
    if (_slotProperty.Get() == nullptr)
        return;
    auto fresh = New<SlotCache>();
    Missing miss;
    ListOf<msg::TeamData> team = TeamOf(ht);
    for (int32_t i = 0; team.Get() != nullptr && i < team->Count(); ++i)
    {
        Ref<msg::TeamData> t = team->Get(i);
        if (t.Get() == nullptr)
            continue;
        auto record = New<SlotProperty>();
        record->slot = t->get_Slot();
        record->leader = t->get_Leader();
        record->fightCapability = float(t->get_FightCapability());
        record->heroCid = t->get_HeroId();
        record->Lock = t->get_Lock();
        if (!ForEachItem(t, miss, [&](uint32_t, const ItemValue& value) { AddScaled(*record.Get(), value, 1.0f); }))
        {
            Report(miss, "InitSlotProperty");
            return;
        }
        // A slot without jewels adds nothing.
        Ref<msg::Jewel> jewel = t->get_Jewel();
        if (Ref<msg::Property> p = jewel.Get() != nullptr ? jewel->get_Property() : Ref<msg::Property>(); p.Get() != nullptr)
        {
            // Same order as the codes in Attribute, with an unused first element.
            const uint32_t totals[kAttributes + 1] = {0,
                                                      p->get_Con(),
                                                      p->get_Attack(),
                                                      p->get_Phydef(),
                                                      p->get_Magdef(),
                                                      p->get_Hit(),
                                                      p->get_Rat(),
                                                      p->get_Cri(),
                                                      p->get_Criadd(),
                                                      p->get_Res(),
                                                      p->get_Blo(),
                                                      p->get_Pen()};
            for (int code = 1; code <= kAttributes; ++code)
                *Attribute(*record.Get(), code) += float(totals[code]);
        }
        // This cache is keyed by slot number, while the slot talent cache is keyed by hero id;
        // GetHeroPro therefore has to search the one and can look straight into the other.
        fresh->Set(record->slot, record);
    }
    Replace(_slotProperty, fresh);
}

void CHeroData::InitSlotGiftBody(Ref<msg::HeroTeam> ht, Ref<HeroCache> _heros, Ref<SlotCache> _slotProperty)
{
    if (_heros.Get() == nullptr || _slotProperty.Get() == nullptr)
        return;
    auto fresh = New<SlotCache>();
    Missing miss;
    ListOf<msg::TeamData> team = TeamOf(ht);
    for (int32_t i = 0; team.Get() != nullptr && i < team->Count(); ++i)
    {
        Ref<msg::TeamData> t = team->Get(i);
        if (t.Get() == nullptr || t->get_HeroId() == 0)
            continue;
        auto record = New<SlotProperty>();
        record->heroCid = t->get_HeroId();
        Ref<HeroProperty> h = RowOf(_heros, t->get_HeroId(), "the hero cache", miss);
        // The failing paths leave the loop with break and meet at the test of miss below, where
        // the error is reported and the fresh cache dropped.
        if (!h.Get())
            break;
        // The slot talent is the talent list's second entry; it amplifies the named positions.
        Ref<ConfigsData::TxtGiftlist> list;
        // The slot talent needs colour 2 or higher. A hero below that still gets a record, but one
        // without bonuses.
        if (h->color >= 2)
            list = RowOf(ConfigsData::cfg_Giftlist.Get(), uint32_t(h->GiftID), "cfg_Giftlist", miss);
        // A null list alone does not tell a skipped lookup from a failed one; miss does.
        if (miss)
            break;
        ListOf<ConfigsData::GiftTeam> entries = list.Get() != nullptr ? ListOf<ConfigsData::GiftTeam>(list->Giftteam.Get()) : ListOf<ConfigsData::GiftTeam>();
        Ref<ConfigsData::GiftTeam> entry = entries.Get() != nullptr && entries->Count() > 1 ? Ref<ConfigsData::GiftTeam>(entries->Get(1)) : Ref<ConfigsData::GiftTeam>();
        if (entry.Get() != nullptr && entry->Gift_id != 0)
        {
            Ref<ConfigsData::TxtGift> gift = RowOf(ConfigsData::cfg_Gift.Get(), int32_t(entry->Gift_id), "cfg_Gift", miss);
            if (!gift.Get())
                break;
            // The configured number is a percentage: 15 gives a share of 0.15, so an item worth
            // 200 in a target position adds 30. The slot record already holds the full 200, so
            // only the extra part is stored here.
            const float share = float(gift->I_baifangshishu) * 0.01f;
            ListOf<int32_t> targets = gift->Target.Get();
            const bool done = ForEachItem(t, miss, [&](uint32_t position, const ItemValue& value) {
                // Without a target list no position is amplified.
                if (targets.Get() != nullptr && targets->Contains(int32_t(position)))
                    AddScaled(*record.Get(), value, share);
            });
            if (!done)
                break;
        }
        fresh->Set(record->heroCid, record);
    }
    if (miss)
    {
        Report(miss, "InitSlotGift");
        return;
    }
    Replace(_slotProperty, fresh);
}

Ref<HeroProperty> CHeroData::GetHeroProBody(uint32_t cid)
{
    return GetHeroPro(cid, heros.Get(), slotProperty.Get(), slotGiftProperty.Get());
}

Ref<HeroProperty> CHeroData::GetHeroProBody(uint32_t cid, Ref<HeroCache> _heros, Ref<SlotCache> _slotProperty, Ref<SlotCache> _slotGiftProperty)
{
    Ref<HeroProperty> base;
    if (_heros.Get() == nullptr || !_heros->TryGetValue(cid, &base) || base.Get() == nullptr)
        return Ref<HeroProperty>();
    auto combined = New<HeroProperty>();
    // Works on a copy so that the bonuses never reach the cached base record, where each further
    // call would add them again.
    CopyRecord(base, combined);
    // The team place comes from the slot record found below, so a hero without a slot keeps 0
    // here, whatever the base record says.
    combined->leader = 0;
    combined->slot = 0;
    combined->formatSlot = 0;
    auto add = [&](Ref<SlotProperty> bonus) {
        // Plain addition by attribute code: a base attack of 500 with 120 from the slot and 18
        // from the slot talent gives 638.
        for (int code = 1; code <= kAttributes; ++code)
            *Attribute(*combined.Get(), code) += *Attribute(*bonus.Get(), code);
    };
    if (_slotProperty.Get() != nullptr)
        for (auto entry : *_slotProperty.Get())
        {
            Ref<SlotProperty> slot = entry.Value;
            if (slot.Get() == nullptr || slot->heroCid != cid)
                continue;
            add(slot);
            combined->leader = slot->leader;
            combined->slot = slot->slot;
            // The first slot with this hero decides; a second one with the same hero id would add
            // nothing.
            break;
        }
    Ref<SlotProperty> gift;
    if (_slotGiftProperty.Get() != nullptr && _slotGiftProperty->TryGetValue(cid, &gift) && gift.Get() != nullptr)
        add(gift);
    return combined;
}

ListOf<HeroProperty> CHeroData::GetFormatHerosBody()
{
    return FormatHeros(gameui::UIGlobal::heroTeam.Get(), heros.Get(), slotProperty.Get(), slotGiftProperty.Get());
}

ListOf<HeroProperty> CHeroData::GetFormatHerosBody(ListOf<msg::Hero> hero, Ref<msg::HeroTeam> heroTeam)
{
    // Local caches let another team be worked out without touching the static ones.
    // InitHeroProperty must fill h before InitSlotGift reads it.
    auto h = New<HeroCache>();
    auto s = New<SlotCache>();
    auto g = New<SlotCache>();
    InitHeroProperty(hero, h);
    InitSlotProperty(heroTeam, s);
    InitSlotGift(heroTeam, h, g);
    return FormatHeros(heroTeam, h, s, g);
}

uint32_t CHeroData::AllFightCapabilityBody()
{
    Ref<HeroCache> cache = heros;
    ListOf<msg::TeamData> entries = TeamOf(gameui::UIGlobal::heroTeam.Get());
    uint32_t total = 0;
    for (int32_t i = 0; entries.Get() != nullptr && i < entries->Count(); ++i)
    {
        Ref<HeroProperty> property;
        const uint32_t cid = Ref<msg::TeamData>(entries->Get(i))->get_HeroId();
        // The total uses the figure in each hero's message, not the computed attributes. Empty
        // slots and heroes that are not in the cache count as nothing.
        if (cid != 0 && cache->TryGetValue(cid, &property) && property.Get() != nullptr && property->hero.Get() != nullptr)
            total += Ref<msg::Hero>(property->hero.Get())->get_FightCapability();
    }
    return total;
}

void CHeroData::UpdateLevelStatsBody(Ref<HeroProperty> property)
{
    Refresh(property, "UpdateLevelStats");
}

void CHeroData::UpdateActorStatsBody(Ref<HeroProperty> property)
{
    // Does the same full rebuild as UpdateLevelStats; only the operation name in an error message
    // differs.
    Refresh(property, "UpdateActorStats");
}
}
